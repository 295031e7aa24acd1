#pragma once

#include <string_view>

namespace zr::ini {

// Every key the readers of KOLT.INI take in the sections whose keys are fixed: [KoltServer],
// [Log] and each service section that [WebServices] switches on ([TestData] and [WebServices]
// take any key). This is the one list of them: a reader of a new key adds it here, or the check
// of the file reports the key as unknown.
inline constexpr std::string_view kKoltServerKeys[] = {
    "ListenAddress",  "Port",      "WebServicesMap", "TargetNameSpace",
    "TrustedProxies", "AccessLog", "PublicUrl",      "SpoolMap",
};
inline constexpr std::string_view kLogKeys[] = {"Level", "Bestand"};
inline constexpr std::string_view kServiceKeys[] = {
    "Omschrijving",   "Dll",      "Driver",      "Host",           "Port",
    "Instance",       "Database", "User",        "Password",       "OdbcDriver",
    "OdbcAttributes", "SslMode",  "SslRootCert", "ConnectTimeout", "StatementTimeout",
};

}  // namespace zr::ini
