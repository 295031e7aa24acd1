/*
 * Tries out what a start of the service needs and prints one marked line per finding. RunCheck
 * loads the configuration first and gives up if that fails, as the other checks depend on it.
 * After that a failed check does not stop the later ones, so one run shows as many problems as it
 * can. The result is an exit code, 0 or 1; a warning alone leaves it at 0.
 */
#include "platform/http/CheckReport.h"

#include <sys/stat.h>

#include <chrono>
#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "platform/http/ExtensionLibrary.h"
#include "platform/http/HostConfig.h"
#include "platform/http/HttpServer.h"
#include "platform/http/Spool.h"

namespace zr::http {

namespace {

enum class Mark { Ok, Warn, Fail };

// The marks are padded to five characters each, so the texts line up in one column.
void Line(std::ostream& out, Mark mark, std::string_view text) {
    out << (mark == Mark::Ok ? "ok   " : mark == Mark::Warn ? "WARN " : "FAIL ") << text << '\n';
}

void Line(std::ostream& out, bool ok, std::string_view text) {
    Line(out, ok ? Mark::Ok : Mark::Fail, text);
}

// Answers whatever reaches the probe's port in the moment it is bound.
class CheckingHandler : public RequestHandler {
  public:
    bool Handle(const IncomingRequest&, ResponseWriter& writer) const override {
        return WriteWhole(
            writer, OutgoingResponse{
                        503, "text/plain; charset=utf-8", "koltserver --check is running\n", {}});
    }
};

// Binds the address and port through the server the start uses, so that the check meets what
// the start would meet, and releases them at once. Throws std::runtime_error as Listen does.
std::string ProbeListen(const std::string& address, unsigned short port) {
    // Declared before the probe and so destroyed after it: the server never outlives the handler
    // it was given.
    const CheckingHandler handler;
    ServerLimits limits;
    limits.requestThreads = 1;
    limits.heavyThreads = 1;
    limits.ioThreads = 1;
    HttpServer probe(handler, limits);
    const std::string bound = probe.Listen(address, port);
    probe.Stop(std::chrono::seconds(1));
    return bound;
}

bool CheckListening(const HostConfig& config, std::ostream& out) {
    try {
        const std::string bound = ProbeListen(config.listenAddress, config.port);
        // With port 0 the system picks a free port at each bind, so the number the probe got says
        // nothing about the next start and is left out of the text.
        Line(out, true,
             "can listen on " +
                 (config.port == 0 ? config.listenAddress + " at a free port (Port=0)" : bound));
        return true;
    } catch (const std::exception& e) {
        Line(out, false,
             std::string(e.what()) +
                 ": give [KoltServer] ListenAddress an address of this machine and Port a port "
                 "no other program holds (a running koltserver holds its own; below 1024 only "
                 "with CAP_NET_BIND_SERVICE)");
        return false;
    }
}

// The folder long answers are spooled in takes a file, as at the start. The default folder only
// warns: without it the service still runs, streaming its answers directly.
bool CheckSpoolFolder(const HostConfig& config, std::ostream& out) {
    const bool named = !config.spoolFolder.empty();
    const std::filesystem::path folder = named ? config.spoolFolder : DefaultSpoolFolder();
    try {
        // Constructing the object is the whole test: a folder that cannot be used is reported by
        // an exception.
        const SpoolFolder probe(folder);
        Line(out, true, "spools long answers in " + folder.string());
        return true;
    } catch (const std::exception& e) {
        Line(out, named ? Mark::Fail : Mark::Warn,
             std::string(e.what()) + (named ? ": name a folder the service may write in "
                                              "[KoltServer] SpoolMap"
                                            : ": long answers to slow clients will hold their "
                                              "request thread; name a folder in [KoltServer] "
                                              "SpoolMap"));
        // Only a folder the configuration names can fail the check; trouble with the default one
        // is a warning and still counts as passed.
        return !named;
    }
}

}  // namespace

int RunCheck(const std::filesystem::path& home, std::ostream& out) {
    const auto file = home / kIniFileName;
    // Warnings come first: an unknown key may be why the file names no usable service.
    std::vector<std::string> warnings;
    HostConfig config;
    try {
        // The warnings are collected instead of printed at once, because their place in the report
        // depends on whether loading succeeds: before the error if it throws, after the line with
        // the number of services if not.
        config = LoadHostConfig(home, [&](const std::string& w) { warnings.push_back(w); });
    } catch (const std::exception& e) {
        for (const std::string& warning : warnings) Line(out, Mark::Warn, warning);
        Line(out, false, e.what());
        return 1;
    }
    bool alles = true;
    Line(out, true, file.string() + ": " + std::to_string(config.services.size()) + " service(s)");
    for (const std::string& warning : warnings) Line(out, Mark::Warn, warning);
    // The call stands to the left of &&, so it runs even when alles is already false; the other
    // way round, a port in use would keep the spool folder from being checked.
    alles = CheckListening(config, out) && alles;
    alles = CheckSpoolFolder(config, out) && alles;

    struct stat info {};
    // Looks at the read bit for others alone: mode 0644 fails, 0640 passes. When stat itself
    // fails, nothing is reported here.
    if (stat(file.c_str(), &info) == 0 && (info.st_mode & S_IROTH) != 0) {
        alles = false;
        Line(out, false,
             file.string() +
                 " is readable by every user; its User and Password are only obfuscated, not "
                 "protected: chmod o-rwx, and give the service's group read access");
    }

    // Each service has its own try block, so a library that does not load fails its own section
    // and the next service is still checked.
    for (const HostService& service : config.services) {
        const std::string prefix = "[" + service.section + "] ";
        try {
            const auto library = ExtensionLibrary::Load(service.library);
            Line(out, true, prefix + service.library.string() + " " + library->Version());
            // The library reports its findings through the callback, line by line, but the exit
            // code follows the value it returns. That has three outcomes: empty when it has no
            // checks, which counts as passed, false for a failure, and true, which adds no further
            // line.
            const auto passed = library->Check(home, [&](bool ok, std::string_view text) {
                Line(out, ok, prefix + std::string(text));
            });
            if (!passed) {
                Line(out, true, prefix + "the library has no checks of its own");
            } else if (!*passed) {
                alles = false;
            }
        } catch (const std::exception& e) {
            alles = false;
            Line(out, false, prefix + e.what());
        }
    }
    return alles ? 0 : 1;
}

}  // namespace zr::http
