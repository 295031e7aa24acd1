#include "platform/http/HostProgram.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/http/CheckReport.h"
#include "platform/http/ClientLimit.h"
#include "platform/http/CommandLine.h"
#include "platform/http/ConfigReload.h"
#include "platform/http/DescriptorLimit.h"
#include "platform/http/ExtensionLibrary.h"
#include "platform/http/HomeFolder.h"
#include "platform/http/HomeLibraries.h"
#include "platform/http/HostConfig.h"
#include "platform/http/HttpServer.h"
#include "platform/http/Limits.h"
#include "platform/http/MetricsHandler.h"
#include "platform/http/ServiceLibraries.h"
#include "platform/http/SignalWatcher.h"
#include "platform/http/Spool.h"
#include "platform/http/StopRequest.h"
#include "platform/http/VersionReport.h"
#include "platform/ini/KoltIniCheck.h"

namespace zr::http {

namespace fs = std::filesystem;

namespace {

void Complain(const std::string& text) {
    std::cerr << kServerName << ": " << text << '\n';
}

// The C callback a library calls when it cannot go on; it must not throw across the interface.
void RequestTerminate(void* context, const char* message) noexcept {
    try {
        Complain(std::string("the service library asks to stop: ") +
                 (message != nullptr && *message != '\0' ? message : "no reason given"));
        // context is the StopRequest whose address RunHost put into KoltHost.
        static_cast<StopRequest*>(context)->Request(kExitLibraryStop);
    } catch (...) {
        // If the message or the request throws, the process still ends with the same code, without
        // running destructors.
        std::_Exit(kExitLibraryStop);
    }
}

// While a person types a credential at a terminal, the terminal does not show it.
class HiddenTerminalInput {
  public:
    HiddenTerminalInput() {
        if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
            // TCSAFLUSH also discards input typed before the change. active_ is set only when the
            // change was accepted, so the destructor restores nothing that was not saved.
            active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
            // Standard error keeps the prompt out of the cipher text on standard output; with
            // piped input there is no prompt.
            std::cerr << "Text to encipher: " << std::flush;
        }
    }
    HiddenTerminalInput(const HiddenTerminalInput&) = delete;
    HiddenTerminalInput& operator=(const HiddenTerminalInput&) = delete;
    ~HiddenTerminalInput() {
        if (active_) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
            std::cerr << '\n';
        }
    }

  private:
    termios saved_{};
    bool active_ = false;
};

// Long answers are spooled in the folder the operator named, which must take files; the default
// folder may be missing on a system without one, and then they are streamed directly.
void UseSpoolFolder(HttpServer& server, const HostConfig& config) {
    if (!config.spoolFolder.empty()) {
        server.SpoolInto(config.spoolFolder);
        return;
    }
    const fs::path folder = DefaultSpoolFolder();
    try {
        server.SpoolInto(folder);
    } catch (const std::exception& e) {
        Complain(std::string("warning: ") + e.what() +
                 "; long answers to slow clients hold their request thread (name a folder in "
                 "[KoltServer] SpoolMap)");
    }
}

// Serves until asked to stop; the libraries are terminated by the caller's scope.
int Serve(const HostConfig& config, ServiceLibraries& services, const ProxyTrustSlot& proxies,
          StopRequest& stop) {
    const MetricsHandler handler(services.Handler(), [&services] { return services.Metrics(); });
    HttpServer server(handler);
    UseSpoolFolder(server, config);
    server.UseProxies(proxies);
    if (!config.accessLog.empty()) server.KeepAccessLog(config.accessLog.string());
    handler.Observe(server);
    const std::string endpoint = server.Listen(config.listenAddress, config.port);
    std::cerr << kServerName << " listening on " << endpoint << std::endl;
    stop.Wait();
    std::cerr << kServerName << ": stopping" << std::endl;
    if (!server.Stop(kStopTimeout)) {
        // Unloading a library under a running call would crash it; leaving is all that is left.
        Complain(
            "calls still running after the stop timeout; ending without unloading the "
            "service libraries");
        std::_Exit(kExitCallsStillRunning);
    }
    return stop.ExitCode();
}

}  // namespace

int RunHost(const fs::path& home) {
    try {
        const HostConfig config = LoadHostConfig(home);
        const std::size_t descriptors = RaiseDescriptorLimit();
        std::cerr << kServerName << ": file descriptor limit " << descriptors << ", at most "
                  << ConnectionsFor(descriptors) << " connections" << std::endl;
        StopRequest stop;
        const SignalWatcher signals(stop);
        const KoltHost host{&stop, &RequestTerminate};
        int exitCode = 0;
        ProxyTrustSlot proxies;
        proxies.Set(std::make_shared<const ProxyTrust>(config.trustedProxies));
        {
            ServiceLibraries services(config, home, host);
            // KOLT.INI is read again at a hangup for as long as the libraries are loaded; the
            // trusted proxies change for the host as they do for the libraries.
            const SignalWatcher::Hangup reload(signals, [&home, &config, &services, &proxies] {
                ReloadConfiguration(
                    home, config, services, std::cerr, [&proxies](const HostConfig& read) {
                        proxies.Set(std::make_shared<const ProxyTrust>(read.trustedProxies));
                    });
            });
            // A library that could not set itself up asks to stop during its initialisation.
            exitCode = stop.Requested() ? stop.ExitCode() : Serve(config, services, proxies, stop);
        }
        std::cerr << kServerName << " stopped" << std::endl;
        return exitCode;
    } catch (const std::exception& e) {
        Complain(e.what());
        return kExitSetupFailed;
    }
}

fs::path EncryptLibrary(const fs::path& home) {
    const std::vector<fs::path> libraries = HomeLibraries(home);
    if (libraries.empty()) {
        throw std::runtime_error("no service library to encipher with in " +
                                 (home / "WebServices").string() + " or KOLT.INI's WebServicesMap");
    }
    // The first kept section's library, or the first file by name when the folder was scanned.
    return libraries.front();
}

int RunEncrypt(const fs::path& home, std::istream& in, std::ostream& out) {
    try {
        // A cipher made with a key the host would refuse is of no use to it.
        if (const auto refusal = ini::CheckCredentialKey(std::getenv("KOLT_CREDENTIAL_KEY"))) {
            throw std::runtime_error(*refusal);
        }
        // Loaded before any input is read, so a missing library fails without waiting for text.
        // Init is not called, so no Terminate is due.
        const auto library = ExtensionLibrary::Load(EncryptLibrary(home));
        std::string line;
        // With the limit reserved, push_back never reallocates, so the loop leaves no partial
        // copies of the text in freed memory.
        line.reserve(kEncryptInputLimit);
        char c = 0;
        while (in.get(c) && c != '\n') {
            // Exactly kEncryptInputLimit bytes pass; a carriage return before the newline counts
            // among them, as it is removed only after the loop. End of input ends the line too.
            if (line.size() >= kEncryptInputLimit) {
                throw std::runtime_error("the text to encipher is longer than " +
                                         std::to_string(kEncryptInputLimit) + " bytes");
            }
            line.push_back(c);
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out << library->Encrypt(line) << std::endl;
        return 0;
    } catch (const std::exception& e) {
        Complain(e.what());
        return kExitSetupFailed;
    }
}

int RunKoltServer(int argc, const char* const* argv) {
    try {
        const CommandLine line = ParseCommandLine(argc, argv);
        if (line.help) {
            std::cout << kHelp;
            return 0;
        }
        const char* variable = std::getenv("KOLT_HOME");
        fs::path home =
            fs::absolute(ResolveHome(line.home, variable, ExecutableFolder())).lexically_normal();
        // A trailing slash survives lexically_normal: "/srv/kolt/" has no filename, and its
        // parent_path is "/srv/kolt". The root has no shorter form and is kept.
        if (!home.has_filename() && home.has_parent_path() && home != home.root_path()) {
            home = home.parent_path();
        }
        if (line.version) {
            return RunVersion(home, std::cout);
        }
        if (line.check) {
            return RunCheck(home, std::cout);
        }
        if (line.encrypt) {
            // Must live until RunEncrypt has returned; its destructor then switches the echo back
            // on.
            const HiddenTerminalInput hidden;
            return RunEncrypt(home, std::cin, std::cout);
        }
        // A client or a closed standard error must not end the server through SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        return RunHost(home);
    } catch (const std::invalid_argument& e) {
        // invalid_argument is caught ahead of its base std::exception, so that it alone gets the
        // usage text added.
        Complain(std::string(e.what()) + "\n" + kUsage);
        return kExitSetupFailed;
    } catch (const std::exception& e) {
        Complain(e.what());
        return kExitSetupFailed;
    }
}

}  // namespace zr::http
