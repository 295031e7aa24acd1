/*
 * Holds the outcome of reading koltserver's arguments, together with the texts that explain them
 * to the user. ParseCommandLine turns argv into a CommandLine or throws, so a caller that gets one
 * back need not look for unknown arguments or clashing modes again. The two texts are plain
 * constants and are not derived from the struct, so a change to the options has to be made in the
 * struct, the parser and both texts.
 */
#pragma once

#include <optional>
#include <string>

namespace zr::http {

// A default-constructed value stands for a start without arguments: no home folder named and no
// other mode asked for, which by the help text means serving.
struct CommandLine {
    // Empty when the option was not given, which differs from an empty folder name; the help text
    // then names KOLT_HOME and, after it, the folder of the program as the fallback.
    std::optional<std::string> home;  // --home DIR or --home=DIR
    // At most one of encrypt, version and check is true after ParseCommandLine, which throws on a
    // combination; help is not part of that rule.
    bool encrypt = false;             // --encrypt
    bool version = false;             // --version or -V
    bool check = false;               // --check
    bool help = false;                // --help or -h
};

// The one-line form, without a line break at its end, so whoever prints it adds one. kHelp opens
// with the same line as a literal of its own, and the two must be kept alike.
inline constexpr const char* kUsage =
    "usage: koltserver [--home DIR] [--encrypt | --check | --version | --help]";

// What --help prints: every option, the environment variables and the exit codes.
inline constexpr const char* kHelp =
    "usage: koltserver [--home DIR] [--encrypt | --check | --version | --help]\n"
    "\n"
    "Serves the SOAP services that KOLT.INI in the home folder configures, until SIGTERM or\n"
    "SIGINT. SIGHUP reads KOLT.INI again: the log, the service sections and their databases\n"
    "apply to the calls that follow; standard error names what needs a restart.\n"
    "\n"
    "Options:\n"
    "  --home DIR   the home folder: KOLT.INI and the WebServicesMap folder (also --home=DIR)\n"
    "  --encrypt    read one line on standard input (at most 4096 bytes; not shown at a\n"
    "               terminal) and print its cipher text for User= or Password= in KOLT.INI\n"
    "  --check      check what a start needs, without serving: KOLT.INI, its unknown keys and\n"
    "               who may read it, the listening address (bound and released), each service\n"
    "               library, the log, TrustedProxies and PublicUrl, logging on to the database\n"
    "               (with the cause when it fails), the tables, views and columns the service\n"
    "               reads, the settings; exits 0 only when no check failed\n"
    "  --version, -V\n"
    "               print the version of koltserver and of each service library, then exit\n"
    "  --help, -h   print this text, then exit\n"
    "\n"
    "Environment:\n"
    "  KOLT_HOME              the home folder when --home is not given; without either, the\n"
    "                         folder of the koltserver program\n"
    "  KOLT_CREDENTIAL_KEY    the credential cipher key, decimal or 0x hex (default: the\n"
    "                         key of existing installations)\n"
    "  MALLOC_ARENA_MAX, MALLOC_MMAP_THRESHOLD_\n"
    "                         override koltserver's malloc tuning (4 arenas, 256 KiB)\n"
    "\n"
    "Exit codes:\n"
    "  0  stopped by a signal; or the option's work was done\n"
    "  1  the start failed (KOLT.INI, a service library, the listening address) or the\n"
    "     arguments are wrong; the reason is on standard error\n"
    "  3  a service library asked to stop (it could not load its configuration)\n"
    "  4  calls were still running 30 s after the stop signal\n";

// Throws std::invalid_argument naming the argument that is unknown or lacks its value, or when
// more than one of --encrypt, --check and --version is given.
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace zr::http
