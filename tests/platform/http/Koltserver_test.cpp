// The koltserver program as an operator starts it: a home folder laid out with KOLT.INI and the
// service library in WebServices, found through --home or KOLT_HOME.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ChildProcess.h"
#include "RawHttpClient.h"
#include "TempFolder.h"

namespace zr::http {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::RawHttpClient;
using test::TempFolder;

// Port=0 lets the system pick a free port, so tests can run side by side; ListeningPort then reads
// the real one from the start line. Three tests lean on the exact text: one skips the 13
// characters of the first line, one replaces "Level=0", and one counts on the text having 13
// lines.
constexpr const char* kIni =
    "[KoltServer]\nListenAddress=127.0.0.1\nPort=0\nWebServicesMap=WebServices\\\n"
    "[Log]\nLevel=0\n"
    "[WebServices]\nPublicatie=1\n"
    "[Publicatie]\nOmschrijving=Publicatie\nDll=Zr_Publicatie.so\nDriver=SQLite\n"
    "Database=none.db\n";

class KoltserverTest : public ::testing::Test {
  protected:
    // The home has to be complete before a test starts its ChildProcess, since the program reads
    // KOLT.INI from there as it starts. gtest builds a new fixture for each test, so a test that
    // rewrites or removes KOLT.INI leaves the others alone.
    void SetUp() override {
        std::filesystem::create_directories(home_.Path() / "WebServices");
        std::filesystem::copy_file(ZR_SERVICE_LIBRARY,
                                   home_.Path() / "WebServices" / "Zr_Publicatie.so");
        home_.Write("KOLT.INI", kIni);
    }

    // The port from the start line, 0 when the line did not come.
    static unsigned short ListeningPort(ChildProcess& server) {
        constexpr std::string_view kStart = "koltserver listening on 127.0.0.1:";
        // Messages about the configuration may come first.
        if (!server.WaitForError(kStart, 20s) ||
            !server.WaitForError("\n", 20s, server.Error().find(kStart))) {
            return 0;
        }
        const std::string& error = server.Error();
        const std::size_t at = error.find(kStart);
        const std::size_t digits = at == std::string::npos ? at : at + kStart.size();
        const std::size_t end = digits == std::string::npos ? digits : error.find('\n', digits);
        // npos is carried from at to digits to end, so the first check covers a missing start line
        // as well as a missing newline. An empty number, or anything but digits before the
        // newline, also gives 0, so that std::stoi sees digits alone.
        if (end == std::string::npos || end == digits ||
            error.find_first_not_of("0123456789", digits) != end) {
            return 0;
        }
        return static_cast<unsigned short>(std::stoi(error.substr(digits, end - digits)));
    }

    // Opens a new connection for each request, so no call depends on what an earlier one left
    // behind. Callers that need only the status leave body null.
    static int Get(unsigned short port, const std::string& path, std::string* body = nullptr) {
        RawHttpClient client(port);
        client.Send("GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
        const auto response = client.Read();
        if (body != nullptr) {
            *body = response.body;
        }
        return response.status;
    }

    TempFolder home_;
};

TEST_F(KoltserverTest, ServesTheLibraryUnderEveryPrefixAndStopsCleanlyOnSigterm) {
    ChildProcess server({ZR_KOLTSERVER, "--home", home_.Path().string()});
    const unsigned short port = ListeningPort(server);
    ASSERT_NE(port, 0) << server.Error();
    // The library lies on disk as Zr_Publicatie.so, but the paths name it without an extension, or
    // in lower case with ".DLL". All three have to reach the same service, which the interface
    // name in the body shows.
    for (const char* path : {"/", "/Zr_Publicatie/", "/zr_publicatie.DLL/"}) {
        std::string body;
        EXPECT_EQ(Get(port, path, &body), 200) << path;
        EXPECT_NE(body.find("IPublicatieZaroService"), std::string::npos) << path << ": " << body;
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(20s), 0) << server.Error();
    EXPECT_NE(server.Error().find("koltserver stopped"), std::string::npos) << server.Error();
}

TEST_F(KoltserverTest, FindsItsHomeThroughKoltHome) {
    // No --home here, so the environment variable is the only pointer to the folder. The stop goes
    // by SIGINT, which must end in exit code 0 just as SIGTERM does in the other tests.
    ChildProcess server({ZR_KOLTSERVER}, {"KOLT_HOME=" + home_.Path().string()});
    const unsigned short port = ListeningPort(server);
    ASSERT_NE(port, 0) << server.Error();
    EXPECT_EQ(Get(port, "/"), 200);
    server.Signal(SIGINT);
    EXPECT_EQ(server.Wait(20s), 0) << server.Error();
}

TEST_F(KoltserverTest, AHangupSignalReloadsAndLeavesItServing) {
    ChildProcess server({ZR_KOLTSERVER, "--home", home_.Path().string()});
    const unsigned short port = ListeningPort(server);
    ASSERT_NE(port, 0) << server.Error();
    constexpr std::string_view kReloaded = "KOLT.INI reloaded";
    // Where the search of the error text begins. It moves past each "KOLT.INI reloaded", because
    // otherwise the second and third rounds would be satisfied by the messages of the first.
    std::size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        // The next signal goes out only after the reload of the last one was reported: a SIGHUP
        // that arrives while another is pending is merged with it, and a round would then wait in
        // vain. The request afterwards uses the port from before the reload.
        server.Signal(SIGHUP);
        ASSERT_TRUE(server.WaitForError("hangup signal", 20s, from)) << server.Error();
        ASSERT_TRUE(server.WaitForError(kReloaded, 20s, from)) << server.Error();
        from = server.Error().find(kReloaded, from) + kReloaded.size();
        EXPECT_EQ(Get(port, "/"), 200);
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(20s), 0) << server.Error();
}

TEST_F(KoltserverTest, ALogThatCannotBeWrittenIsToldAtStartAndNeverFailsACall) {
    const std::string folder = (home_.Path() / "no-such-folder").string();
    std::string ini = kIni;
    // The replacement spans two lines, so that Bestand lands in the [Log] section right below
    // Level. The folder in its path is never created, which makes opening the log fail.
    ini.replace(ini.find("Level=0"), 7, "Level=7\nBestand=" + folder + "/zr.log");
    home_.Write("KOLT.INI", ini);
    ChildProcess server({ZR_KOLTSERVER, "--home", home_.Path().string()});
    const unsigned short port = ListeningPort(server);
    ASSERT_NE(port, 0) << server.Error();
    // ListeningPort returned once the start line was complete, so both the path and the system's
    // reason have to be there by about that time, before any request is made.
    EXPECT_NE(server.Error().find(folder), std::string::npos) << server.Error();
    EXPECT_NE(server.Error().find("No such file or directory"), std::string::npos)
        << server.Error();
    std::string body;
    EXPECT_EQ(Get(port, "/", &body), 200) << body;
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(20s), 0) << server.Error();
}

TEST_F(KoltserverTest, AStopAskedForByTheLibraryEndsWithExitCodeThree) {
    ChildProcess server({ZR_KOLTSERVER, "--home", home_.Path().string()});
    const unsigned short port = ListeningPort(server);
    ASSERT_NE(port, 0) << server.Error();
    // The library reads KOLT.INI again when it sets up for its first request, and cannot.
    std::filesystem::remove(home_.Path() / "KOLT.INI");
    // The status is ignored, as only the end of the process counts here. No signal is sent: the
    // request alone has to bring about exit code 3.
    Get(port, "/");
    EXPECT_EQ(server.Wait(20s), 3) << server.Error();
    EXPECT_NE(server.Error().find("the service library asks to stop"), std::string::npos)
        << server.Error();
    EXPECT_NE(server.Error().find("koltserver stopped"), std::string::npos) << server.Error();
}

// The reading side of the credential cipher, as the service applies it to KOLT.INI values.
std::string Decipher(const std::string& hex, std::uint16_t key) {
    std::string plain;
    std::uint16_t state = key;
    // Takes two hex digits at a time. The bound i + 1 < size leaves out an odd last digit, and an
    // empty text gives an empty result.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const auto c = static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16));
        plain.push_back(static_cast<char>(c ^ (state >> 8)));
        // The state is fed with the cipher byte, not the plain one, and keeps 16 bits. With key
        // 0x1234 the byte 0x75 gives 0x75 ^ 0x12 = 'g'; the next state is (0x75 + 0x1234) * 52845
        // + 22719, cut to 0x48B4, so 0x48 is applied to the second byte.
        state = static_cast<std::uint16_t>((c + state) * 52845u + 22719u);
    }
    return plain;
}

TEST_F(KoltserverTest, EnciphersALineFromStandardInputWithTheConfiguredKey) {
    ChildProcess encrypt({ZR_KOLTSERVER, "--home", home_.Path().string(), "--encrypt"},
                         {"KOLT_CREDENTIAL_KEY=0x1234"});
    encrypt.WriteInput("geheim\r\n");
    ASSERT_EQ(encrypt.Wait(20s), 0) << encrypt.Error();
    const std::string& output = encrypt.Output();
    // Six letters make 12 hex digits, and the newline makes 13. Had the carriage return been
    // enciphered too, there would be 15 characters.
    ASSERT_EQ(output.size(), 13u) << output;
    EXPECT_EQ(output.find_first_not_of("0123456789ABCDEF"), 12u) << output;
    EXPECT_EQ(output.back(), '\n');
    EXPECT_EQ(Decipher(output.substr(0, 12), 0x1234), "geheim");
}

TEST_F(KoltserverTest, RefusesToEncipherAnOverlongLine) {
    ChildProcess encrypt({ZR_KOLTSERVER, "--home", home_.Path().string(), "--encrypt"});
    encrypt.WriteInput(std::string(5000, 'x') + "\n");
    EXPECT_EQ(encrypt.Wait(20s), 1);
    EXPECT_EQ(encrypt.Output(), "");
    EXPECT_NE(encrypt.Error().find("longer than"), std::string::npos) << encrypt.Error();
}

TEST_F(KoltserverTest, ExplainsAMissingConfigurationAndExitsWithOne) {
    // SetUp has written the file, so it must go before the program starts. Wait needs no signal,
    // since the program has to end by itself.
    std::filesystem::remove(home_.Path() / "KOLT.INI");
    ChildProcess server({ZR_KOLTSERVER, "--home", home_.Path().string()});
    EXPECT_EQ(server.Wait(20s), 1);
    EXPECT_NE(server.Error().find("KOLT.INI"), std::string::npos) << server.Error();
}

TEST_F(KoltserverTest, RefusesToStartOnANumberThatIsNoIntegerOrAKeyThatIsNoKey) {
    // The first case puts its Port line directly under the section header, hence ":2:" in the
    // message; kIni + 13 skips the header that kIni brings itself. The text after the semicolon
    // counts as part of the value. In the last case 0x10000 is one more than 16 bits can hold, and
    // it must be refused with --encrypt as well.
    const std::string ini = (home_.Path() / "KOLT.INI").string();
    const struct {
        std::string iniText;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string expected;
    } cases[] = {
        {std::string("[KoltServer]\nPort=18090 ; luisterpoort\n") + (kIni + 13),
         {},
         {},
         ini + ":2: [KoltServer] Port = \"18090 ; luisterpoort\": not an integer"},
        {kIni, {}, {"KOLT_CREDENTIAL_KEY=abc"}, "koltserver: KOLT_CREDENTIAL_KEY is not a key"},
        {kIni,
         {"--encrypt"},
         {"KOLT_CREDENTIAL_KEY=0x10000"},
         "koltserver: KOLT_CREDENTIAL_KEY is not a key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Written anew for each case, so that the bad Port of the first does not reach the cases
        // about the key.
        home_.Write("KOLT.INI", c.iniText);
        std::vector<std::string> arguments{ZR_KOLTSERVER, "--home", home_.Path().string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess server(arguments, c.environment);
        EXPECT_EQ(server.Wait(20s), 1) << server.Error();
        EXPECT_NE(server.Error().find(c.expected), std::string::npos) << server.Error();
        EXPECT_EQ(server.Output(), "");
    }
}

TEST_F(KoltserverTest, WarnsOfALineThatIsNoIniSyntaxAndStartsAllTheSame) {
    home_.Write("KOLT.INI", std::string(kIni) + "Omschrijving Publicatie\n");
    ChildProcess server({ZR_KOLTSERVER, "--home", home_.Path().string()});
    ASSERT_TRUE(server.WaitForError("koltserver listening on", 20s)) << server.Error();
    EXPECT_NE(server.Error().find("koltserver: warning: " + (home_.Path() / "KOLT.INI").string() +
                                  ":14: neither [section] nor key=value; the line is ignored"),
              std::string::npos)
        << server.Error();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(20s), 0) << server.Error();
}

}  // namespace
}  // namespace zr::http
