/*
 * Turns <home>/KOLT.INI into the HostConfig the server starts with, or throws a std::runtime_error
 * that explains the refusal. LoadHostConfig checks the credential key and the file itself before
 * parsing, then hands warnings to the sink, throws the findings' errors as one message, and only
 * then lets ReadHostConfig pick the values. ReadHostConfig accepts a file without usable services;
 * LoadHostConfig is what refuses it. The shorter overloads differ only in where warnings go.
 */
#include "platform/http/HostConfig.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "platform/http/Limits.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/KoltIniCheck.h"
#include "platform/text/AsciiCase.h"

namespace zr::http {

namespace {

// The newline is put in front of a line once there is text, so the result does not end in one.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// Why a file names no usable service: each switched-on section with what kept it out.
std::string NoUsableService(const ini::IniFile& ini, const std::string& file,
                            const std::filesystem::path& webServicesMap) {
    // The sections are worked out a second time because ReadHostConfig dropped the refused ones
    // together with their reasons.
    std::string why;
    for (const ini::ServiceSection& s : ini::ServiceSections(ini, webServicesMap)) {
        why += (why.empty() ? "" : "; ") + ("[" + s.section + "] does not count: " + s.refusal);
    }
    if (why.empty()) why = "[WebServices] switches on no section (a key = 1 names a section)";
    // With an error_code a failing lookup does not throw, which would replace the message being
    // built.
    std::error_code ec;
    if (!std::filesystem::is_directory(webServicesMap, ec)) {
        why += " (the folder " + webServicesMap.string() + " does not exist)";
    }
    return file + " names no usable service: " + why;
}

// Who the program runs as, for a file it may not read: "koltserver runs as user koltserver,
// uid 998".
std::string RunningAs() {
    const uid_t uid = ::geteuid();
    // The strings of entry point into this buffer, so it must live until pw_name is copied. A
    // failed lookup or a uid without an account leaves just the number in the text.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    const bool named =
        ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr;
    return std::string(kServerName) + " runs as " +
           (named ? "user " + std::string(found->pw_name) + ", " : std::string()) + "uid " +
           std::to_string(uid);
}

}  // namespace

HostConfig ReadHostConfig(const ini::IniFile& ini, const std::filesystem::path& home) {
    HostConfig config;
    config.listenAddress = ini.ReadString("KoltServer", "ListenAddress", "127.0.0.1");
    // Kept as long long until the range is checked: cast straight to unsigned short, 70000 would
    // quietly become port 4464.
    const long long port = ini.ReadInteger("KoltServer", "Port", 80);
    if (port < 0 || port > 65535) {
        throw std::runtime_error("KOLT.INI: [KoltServer] Port " + std::to_string(port) +
                                 " is not a TCP port");
    }
    config.port = static_cast<unsigned short>(port);
    config.webServicesMap = ini::WebServicesFolder(ini, home);
    // Relative to the home folder, as every path of KOLT.INI; "\\" read as "/".
    std::string accessLog = ini.ReadString("KoltServer", "AccessLog", "");
    std::replace(accessLog.begin(), accessLog.end(), '\\', '/');
    // An empty value must stay empty, since joining it to home would look like a configured path.
    // With home /srv/kolt, "logs\access.log" gives /srv/kolt/logs/access.log; an absolute path
    // replaces home altogether.
    if (!accessLog.empty()) config.accessLog = (home / accessLog).lexically_normal();
    std::string spool = ini.ReadString("KoltServer", "SpoolMap", "");
    std::replace(spool.begin(), spool.end(), '\\', '/');
    if (!spool.empty()) config.spoolFolder = (home / spool).lexically_normal();
    config.trustedProxies = ini.ReadString("KoltServer", "TrustedProxies", "");

    for (ini::ServiceSection& section : ini::ServiceSections(ini, config.webServicesMap)) {
        if (!section.refusal.empty()) continue;
        // A library is loaded and initialised once; the first section naming it serves it, as the
        // library itself picks the first entry under its name.
        const bool known = std::any_of(
            config.services.begin(), config.services.end(),
            [&](const HostService& kept) { return EqualsIgnoringCase(kept.name, section.name); });
        // Letter case does not tell services apart: after Orders, a section naming ORDERS is
        // dropped without a message.
        if (!known) {
            config.services.push_back(HostService{std::move(section.section),
                                                  std::move(section.description),
                                                  std::move(section.name), section.library});
        }
    }
    return config;
}

HostConfig LoadHostConfig(const std::filesystem::path& home, const WarningSink& warn) {
    if (const auto refusal = ini::CheckCredentialKey(std::getenv("KOLT_CREDENTIAL_KEY"))) {
        throw std::runtime_error(*refusal);
    }
    const auto file = home / kIniFileName;
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        // Saved at once, because building the message may change errno.
        const int reason = errno;
        if (reason == ENOENT || reason == ENOTDIR) {
            throw std::runtime_error("no " + std::string(kIniFileName) + " in " + home.string());
        }
        throw std::runtime_error("cannot open " + file.string() + ": " +
                                 std::generic_category().message(reason) + " (" + RunningAs() +
                                 ")");
    }
    // stat follows symbolic links, so a link to a regular file passes, while a directory or a FIFO
    // is turned away before Load opens it.
    if (!S_ISREG(status.st_mode)) {
        throw std::runtime_error(file.string() + " is not a regular file");
    }
    ini::IniFile ini;
    // stat succeeds without read permission on the file, so a lack of it first shows here; hence
    // the user is named again.
    try {
        ini = ini::IniFile::Load(file);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(e.what()) + " (" + RunningAs() + ")");
    }
    const ini::KoltIniFindings findings = ini::CheckKoltIni(ini, file.string());
    // Warnings go out before the errors are thrown, so a refused start still reports both.
    for (const std::string& warning : findings.warnings) warn(warning);
    if (!findings.errors.empty()) throw std::runtime_error(Joined(findings.errors));
    HostConfig config = ReadHostConfig(ini, home);
    if (config.services.empty()) {
        throw std::runtime_error(NoUsableService(ini, file.string(), config.webServicesMap));
    }
    return config;
}

HostConfig LoadHostConfig(const std::filesystem::path& home, std::ostream& warnings) {
    return LoadHostConfig(home, [&warnings](const std::string& warning) {
        warnings << kServerName << ": warning: " << warning << '\n';
    });
}

HostConfig LoadHostConfig(const std::filesystem::path& home) {
    return LoadHostConfig(home, std::cerr);
}

}  // namespace zr::http
