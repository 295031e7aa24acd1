#include "infrastructure/UConfiguratie.h"

#include <limits>
#include <mutex>
#include <optional>
#include <system_error>

#include "infrastructure/UBexLib.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/KoltIni.h"
#include "platform/text/AsciiCase.h"

namespace zr {
namespace {

namespace fs = std::filesystem;

// Laden appends a file name directly to the result, so it must end in a slash. An empty folder
// becomes the current directory, where a bare "/" would mean the root.
std::string WithTrailingSeparator(std::string folder) {
    if (folder.empty()) return "./";
    if (folder.back() != '/') folder.push_back('/');
    return folder;
}

int LeesInt(const ini::IniFile& ini, std::string_view section, std::string_view key,
            int standaard) {
    const long long value = ini.ReadInteger(section, key, standaard);
    // Checked before the cast, which would change the value silently: 4294968817 would turn into
    // port 1521. A value outside the range of int gives the default instead.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return standaard;
    }
    return static_cast<int>(value);
}

TWebService LeesService(const ini::IniFile& ini, const ini::ServiceSection& gelezen,
                        std::uint16_t key) {
    const std::string& section = gelezen.section;
    TWebService service;
    service.Section = section;
    service.Omschrijving = gelezen.description;
    service.Dll = gelezen.library;
    service.DllBestand = fs::path(service.Dll).filename().string();
    service.Naam = gelezen.name;
    service.Driver = ini.ReadString(section, "Driver", "");
    service.Host = ini.ReadString(section, "Host", "");
    service.Port = LeesInt(ini, section, "Port", 1521);
    // A Port that is no integer counts as none, as it gives the default.
    service.PortGegeven = ini::ParseIniInteger(ini.ReadString(section, "Port", "")).has_value();
    service.Instance = ini.ReadString(section, "Instance", "");
    service.Database = ini.ReadString(section, "Database", "");
    service.UserRaw = ini.ReadString(section, "User", "");
    service.User = Decrypt(service.UserRaw, key);
    service.Password = Decrypt(ini.ReadString(section, "Password", ""), key);
    service.OdbcDriver = ini.ReadString(section, "OdbcDriver", "");
    service.OdbcAttributes = ini.ReadString(section, "OdbcAttributes", "");
    service.SslMode = ini.ReadString(section, "SslMode", "");
    service.SslRootCert = ini::PortablePath(ini.ReadString(section, "SslRootCert", ""));
    service.ConnectTimeout = ini.ReadString(section, "ConnectTimeout", "");
    service.StatementTimeout = ini.ReadString(section, "StatementTimeout", "");
    service.Aanmelding = std::make_shared<AanmeldGeheugen>();
    service.VersieRij = SchrijfGeheugenVoor(DatabaseSleutel(service));
    return service;
}

void Lees(const ini::IniFile& ini, TkvtConfiguratie& config, bool& ok) {
    const fs::path folder = ini::WebServicesFolder(ini, config.ProgrammaMap);
    config.WebServicesMap = WithTrailingSeparator(folder.string());
    std::error_code ec;
    // Returning here leaves ok false, as Laden set it. The error_code form makes a folder that
    // cannot be reached count as no folder instead of throwing.
    if (!fs::is_directory(folder, ec)) return;

    config.TargetNameSpace =
        ini.ReadString("KoltServer", "TargetNameSpace", config.TargetNameSpace);
    config.TrustedProxies = ini.ReadString("KoltServer", "TrustedProxies", "");
    config.PublicUrl = ini.ReadString("KoltServer", "PublicUrl", "");
    config.LogLevel = LeesInt(ini, "Log", "Level", 0);
    config.LogBestand = ini::PortablePath(ini.ReadString("Log", "Bestand", ""));

    // Read once, so that one load deciphers all its services with the same key.
    const std::uint16_t credentialKey = CredentialKey();
    for (const ini::ServiceSection& section : ini::ServiceSections(ini, folder)) {
        // A refused section is skipped without failing the load; ok turns false only when no
        // service is left.
        if (section.refusal.empty()) {
            config.Services.push_back(LeesService(ini, section, credentialKey));
        }
    }
    ok = !config.Services.empty();
}

}  // namespace

std::string DatabaseSleutel(const TWebService& service) {
    // Each value ends at a line feed, which no KOLT.INI value holds, so no two entries run
    // together; the driver's text ignores letter case, as its kinds do.
    std::string sleutel = AsciiUpperCase(service.Driver) + '\n';
    for (const std::string* waarde :
         {&service.Host, &service.Instance, &service.Database, &service.UserRaw,
          &service.OdbcDriver, &service.OdbcAttributes}) {
        sleutel += *waarde;
        sleutel.push_back('\n');
    }
    if (service.PortGegeven) sleutel += std::to_string(service.Port);
    return sleutel;
}

std::shared_ptr<const TkvtConfiguratie> TkvtConfiguratie::Laden(const fs::path& programmaMap,
                                                                const std::string& fileName,
                                                                bool& ok) {
    // Set first, so that the early returns report failure. The returned pointer is not null even
    // then, so callers must go by ok.
    ok = false;
    auto config = std::make_shared<TkvtConfiguratie>();
    config->ProgrammaMap = WithTrailingSeparator(ini::PortablePath(programmaMap.string()));
    const std::string path = config->ProgrammaMap + fileName;
    if (!ini::IsRegularFile(path)) return config;
    std::optional<ini::IniFile> ini;
    // Only the loading is guarded: an exception from Lees goes on to the caller.
    try {
        ini = ini::IniFile::Load(path);
    } catch (const std::exception&) {
        // An unreadable file counts as a missing one: the callers report the failed load.
        return config;
    }
    Lees(*ini, *config, ok);
    return config;
}

// The first service with a matching name wins. The result points into Services, so the caller must
// hold on to the configuration while using it.
const TWebService* TkvtConfiguratie::KiesWebService(std::string_view fileName) const {
    const std::string naam = ini::ServiceName(fileName);
    for (const TWebService& service : Services) {
        if (EqualsIgnoringCase(service.Naam, naam)) return &service;
    }
    return nullptr;
}

namespace Configuratie {
namespace {

// A shared_ptr published to every thread: each reader takes its own reference, so a reload or
// release never pulls a configuration from under a running call. The lock covers only the
// pointer copy; libstdc++ 12's std::atomic<std::shared_ptr> unlocks a load with relaxed order,
// which ThreadSanitizer rightly reports as a race against the next store.
template <typename T>
class LockedSharedPtr {
  public:
    std::shared_ptr<const T> Load() const {
        const std::lock_guard guard(lock_);
        return value_;
    }
    void Store(std::shared_ptr<const T> value) {
        {
            const std::lock_guard guard(lock_);
            value_.swap(value);
        }
        // The previous value, released outside the lock when this was its last reference.
    }

  private:
    mutable std::mutex lock_;
    std::shared_ptr<const T> value_;
};

LockedSharedPtr<TkvtConfiguratie>& Snapshot() {
    static LockedSharedPtr<TkvtConfiguratie> snapshot;
    return snapshot;
}

LockedSharedPtr<fs::path>& Programma() {
    static LockedSharedPtr<fs::path> folder;
    return folder;
}

}  // namespace

void SetProgrammaMap(const fs::path& folder) {
    Programma().Store(std::make_shared<const fs::path>(folder));
}

fs::path ProgrammaMap() {
    const std::shared_ptr<const fs::path> folder = Programma().Load();
    if (folder) return *folder;
    // Without a host that names its home, the running executable's folder is the home.
    std::error_code ec;
    // On Linux this link names the running executable; when it cannot be read, the current
    // directory serves as home.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : self.parent_path();
}

// Null before the first Publiceer and after Vrijgeven. Two calls may return different
// configurations, so work that needs consistent settings should take one reference and keep it.
std::shared_ptr<const TkvtConfiguratie> Huidige() {
    return Snapshot().Load();
}

void Publiceer(std::shared_ptr<const TkvtConfiguratie> configuratie) {
    Snapshot().Store(std::move(configuratie));
}

void Vrijgeven() {
    // Drops only the published reference; calls still holding the configuration keep it until they
    // finish.
    Snapshot().Store(nullptr);
}

}  // namespace Configuratie
}  // namespace zr
