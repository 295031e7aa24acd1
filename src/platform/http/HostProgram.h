#pragma once

#include <filesystem>
#include <iosfwd>

namespace zr::http {

// Exit codes of koltserver besides 0 (stopped by a signal).
inline constexpr int kExitSetupFailed = 1;        // arguments, KOLT.INI, a library, the listener
inline constexpr int kExitLibraryStop = 3;        // a service library asked the host to stop
inline constexpr int kExitCallsStillRunning = 4;  // a stop gave up waiting for running calls

// The whole koltserver program: arguments, home folder, serving or --encrypt. Messages go to
// standard error; never throws.
int RunKoltServer(int argc, const char* const* argv);

// Serves the kept services of <home>/KOLT.INI until a signal or a library asks to stop.
int RunHost(const std::filesystem::path& home);

// Reads one line from in and writes the library's cipher text for it, upper-case hex, to out.
// The library is the first kept service's, else the first ".so" file in the WebServicesMap
// folder, so that a credential can be enciphered before any service is configured.
int RunEncrypt(const std::filesystem::path& home, std::istream& in, std::ostream& out);

// The library --encrypt uses; throws std::runtime_error when there is none.
std::filesystem::path EncryptLibrary(const std::filesystem::path& home);

}  // namespace zr::http
