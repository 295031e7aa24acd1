/*
 * Checks what the server program does around serving: choosing the home folder, reading the
 * command line, picking the library for encryption, loading extension libraries and turning a
 * failed setup into an exit code. The choices are tested with tables of inputs. The tests that
 * need files build up one temporary home step by step, so the order of their writes is part of
 * what they check.
 */
#include "platform/http/HostProgram.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <vector>

#include "TempFolder.h"
#include "platform/http/CommandLine.h"
#include "platform/http/ExtensionLibrary.h"
#include "platform/http/HomeFolder.h"

namespace zr::http {
namespace {

using test::TempFolder;

// The first value that is present and not empty wins. An empty argument gives way to /env, and an
// empty variable gives way to /exe just as an unset one does.
TEST(HomeFolder, PrefersTheArgumentThenTheVariableThenTheProgramsFolder) {
    struct Case {
        std::optional<std::string> argument;
        // A plain pointer, null for an unset variable, which is the form getenv returns.
        const char* variable;
        const char* expected;
    };
    const Case cases[] = {
        {"/arg", "/env", "/arg"},   {std::nullopt, "/env", "/env"},  {"", "/env", "/env"},
        {std::nullopt, "", "/exe"}, {std::nullopt, nullptr, "/exe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveHome(c.argument, c.variable, "/exe"), c.expected)
            << c.argument.value_or("(none)") << " " << (c.variable ? c.variable : "(unset)");
    }
    EXPECT_TRUE(std::filesystem::is_directory(ExecutableFolder()));
}

TEST(CommandLine, ReadsHomeAndEachModeAndRefusesTheRest) {
    struct Case {
        std::vector<const char*> arguments;
        std::optional<std::string> home;
        bool encrypt;
        bool version;
        // Has a default so that rows without --check can leave it out.
        bool check = false;
    };
    const Case accepted[] = {
        {{}, std::nullopt, false, false},
        {{"--home", "/h"}, "/h", false, false},
        {{"--home=/h", "--encrypt"}, "/h", true, false},
        {{"--encrypt", "--home", "rel"}, "rel", true, false},
        {{"--version"}, std::nullopt, false, true},
        {{"-V", "--home", "/h"}, "/h", false, true},
        {{"--check", "--home", "/h"}, "/h", false, false, true},
    };
    for (const Case& c : accepted) {
        // The program's name takes the first place, as it does in main, so the arguments under
        // test start at index 1.
        std::vector<const char*> argv{"koltserver"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.home, c.home);
        EXPECT_EQ(line.encrypt, c.encrypt);
        EXPECT_EQ(line.version, c.version);
        EXPECT_EQ(line.check, c.check);
    }
    // In turn: a missing value, an empty value, an unknown option, a stray word, and two pairs of
    // modes that exclude each other.
    const std::vector<std::vector<const char*>> refused = {{"koltserver", "--home"},
                                                           {"koltserver", "--home="},
                                                           {"koltserver", "--port", "80"},
                                                           {"koltserver", "extra"},
                                                           {"koltserver", "--encrypt", "--version"},
                                                           {"koltserver", "--check", "--version"}};
    for (const auto& argv : refused) {
        EXPECT_THROW(ParseCommandLine(static_cast<int>(argv.size()), argv.data()),
                     std::invalid_argument)
            << argv.back();
    }
}

TEST(CommandLine, TheHelpNamesEveryOptionVariableAndExitCode) {
    // The exit codes are searched with their line break and indent, so a digit elsewhere in the
    // help, such as in a port number, does not satisfy the check.
    for (const char* word :
         {"--home", "--encrypt", "--version", "--help", "KOLT_HOME", "KOLT_CREDENTIAL_KEY",
          "MALLOC_ARENA_MAX", "\n  0 ", "\n  1 ", "\n  3 ", "\n  4 "}) {
        EXPECT_NE(std::string_view(kHelp).find(word), std::string_view::npos) << word;
    }
}

TEST(EncryptLibrary, TakesTheFirstKeptServiceElseTheFirstLibraryInTheFolder) {
    TempFolder home;
    // The home is still empty, so there is neither a service nor a library to take.
    EXPECT_THROW(EncryptLibrary(home.Path()), std::runtime_error);
    home.Write("WebServices/readme.txt");
    // Written before a.so, so the answer a.so shows that names decide and not the order of
    // creation; readme.txt is passed over because it is no library.
    home.Write("WebServices/b.so");
    home.Write("WebServices/a.so");
    EXPECT_EQ(EncryptLibrary(home.Path()), home.Path() / "WebServices" / "a.so");
    // Without a kept service the search follows WebServicesMap to the other folder.
    home.Write("Libs/z.so");
    home.Write("KOLT.INI", "[KoltServer]\nWebServicesMap=Libs\n");
    EXPECT_EQ(EncryptLibrary(home.Path()), home.Path() / "Libs" / "z.so");
    // Sorts before z.so, so the z.so expected below can only come from the kept service.
    home.Write("Libs/y.so");
    home.Write("KOLT.INI",
               "[KoltServer]\nWebServicesMap=Libs\n[WebServices]\nZ=1\n[Z]\nOmschrijving=z\n"
               "Dll=z.so\n");
    EXPECT_EQ(EncryptLibrary(home.Path()), home.Path() / "Libs" / "z.so");
}

TEST(HostProgram, FailsWithExitCodeOneWhenItCannotStart) {
    TempFolder home;
    // There is no KOLT.INI yet.
    EXPECT_EQ(RunHost(home.Path()), kExitSetupFailed);
    // A kept service whose file is no library.
    home.Write("WebServices/S.so", "not a library");
    // Port 0 lets the system choose a free port, so a port in use cannot be the cause of the
    // failure.
    home.Write("KOLT.INI",
               "[KoltServer]\nPort=0\n[WebServices]\nS=1\n[S]\nOmschrijving=s\nDll=S.so\n");
    EXPECT_EQ(RunHost(home.Path()), kExitSetupFailed);
    std::istringstream in("secret\n");
    std::ostringstream out;
    EXPECT_EQ(RunEncrypt(home.Path(), in, out), kExitSetupFailed);
    // A failed run must leave the output empty, so a caller never takes part of a message for a
    // result.
    EXPECT_EQ(out.str(), "");
}

TEST(ExtensionLibrary, NamesTheFileItCannotLoad) {
    TempFolder home;
    // The file exists and can be read, so the failure comes from its content.
    const auto file = home.Write("broken.so", "not a library");
    try {
        ExtensionLibrary::Load(file);
        FAIL() << "a text file loaded as a library";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

// ZR_OLD_EXTENSION has to be the path of a library that reports interface version 1. The message
// is compared with both numbers in it, so raising the host's version means changing the text here
// as well.
TEST(ExtensionLibrary, RefusesALibraryOfAnotherInterfaceVersionNamingBoth) {
    try {
        ExtensionLibrary::Load(ZR_OLD_EXTENSION);
        FAIL() << "a library of version 1 was accepted";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(ZR_OLD_EXTENSION), std::string::npos) << message;
        EXPECT_NE(message.find("speaks extension interface version 1, this host speaks 2"),
                  std::string::npos)
            << message;
    }
}

}  // namespace
}  // namespace zr::http
