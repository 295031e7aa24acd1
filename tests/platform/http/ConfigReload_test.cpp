/*
 * Checks what happens when KOLT.INI is read again while the host runs. RestartKeys compares the
 * running configuration with the newly read one and answers a line for each difference that only a
 * restart can apply. ReloadConfiguration is tried with the real service library: the fixture lays
 * out a home folder, loads the configuration and the library from it, and the tests then rewrite
 * the file and reload. Each outcome is read in two places, the text for the operator and the
 * library's own log.
 */
#include "platform/http/ConfigReload.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "platform/http/ServiceLibraries.h"

namespace zr::http {
namespace {

using test::TempFolder;
using ::testing::HasSubstr;
using ::testing::Not;

// The configuration the comparisons start from, built in memory. Each call gives a fresh copy, so
// a change made for one case does not reach the next.
HostConfig Running() {
    HostConfig config;
    config.listenAddress = "127.0.0.1";
    config.port = 8080;
    config.webServicesMap = "/h/WebServices";
    config.services.push_back(HostService{"Publicatie", "Publicatie van vergunningen",
                                          "Zr_Publicatie", "/h/WebServices/Zr_Publicatie.so"});
    return config;
}

// Each case changes one setting of a copy and expects either one exact line or none. None is right
// for what a reload can apply, such as the description or the trusted proxies, and for a service
// name that differs only in letter case. Values that are not set are named in words, "none" or
// "the default folder", rather than left blank.
TEST(RestartKeys, NamesEveryKeyTheHostReadsOnlyAtStartWithBothValues) {
    const struct {
        const char* name;
        std::function<void(HostConfig&)> change;
        std::string line;  // empty: nothing waits for a restart
    } cases[] = {
        {"nothing", [](HostConfig&) {}, ""},
        {"what the libraries read", [](HostConfig& c) { c.services[0].description = "Anders"; },
         ""},
        {"the letter case of a name", [](HostConfig& c) { c.services[0].name = "ZR_PUBLICATIE"; },
         ""},
        {"the port", [](HostConfig& c) { c.port = 9090; },
         "[KoltServer] Port changed from 8080 to 9090: it needs a restart, until then 8080 stays"},
        {"the address", [](HostConfig& c) { c.listenAddress = "0.0.0.0"; },
         "[KoltServer] ListenAddress changed from 127.0.0.1 to 0.0.0.0: it needs a restart, "
         "until then 127.0.0.1 stays"},
        {"the access log", [](HostConfig& c) { c.accessLog = "/h/access.log"; },
         "[KoltServer] AccessLog changed from none to /h/access.log: it needs a restart, until "
         "then none stays"},
        {"the spool folder", [](HostConfig& c) { c.spoolFolder = "/h/spool"; },
         "[KoltServer] SpoolMap changed from the default folder to /h/spool: it needs a restart, "
         "until then the default folder stays"},
        {"the trusted proxies", [](HostConfig& c) { c.trustedProxies = "10.0.0.1"; }, ""},
        {"another library", [](HostConfig& c) { c.services[0].library = "/h/WebServices/B.so"; },
         "[WebServices] the services' libraries changed from Zr_Publicatie "
         "(/h/WebServices/Zr_Publicatie.so) to Zr_Publicatie (/h/WebServices/B.so): they are "
         "loaded only at a restart, until then the running ones stay"},
        {"one more service",
         [](HostConfig& c) {
             // An added service changes the list as a whole, so the line shows both complete
             // lists, each library with its path.
             c.services.push_back(HostService{"B", "B", "B", "/h/B.so"});
         },
         "[WebServices] the services' libraries changed from Zr_Publicatie "
         "(/h/WebServices/Zr_Publicatie.so) to Zr_Publicatie (/h/WebServices/Zr_Publicatie.so), "
         "B (/h/B.so): they are loaded only at a restart, until then the running ones stay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostConfig read = Running();
        c.change(read);
        const std::vector<std::string> lines = RestartKeys(Running(), read);
        // The message is evaluated only when the check fails, that is with at least one line
        // present, so front() is not called on an empty vector.
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{c.line});
        }
    }
    // Two changed keys give two lines. The map counts as a change by itself, although the paths of
    // the services stay the same.
    HostConfig moved = Running();
    moved.webServicesMap = "/elders";
    moved.port = 81;
    EXPECT_EQ(RestartKeys(Running(), moved).size(), 2u);
}

// The file the fixture starts from. IniWith puts a path in the temporary folder in place of %LOG%.
// The tests replace texts such as "Port=0" and "Level=1" literally, so changing one here means
// changing it in the tests as well.
constexpr const char* kIni =
    "[KoltServer]\nListenAddress=127.0.0.1\nPort=0\nWebServicesMap=WebServices\n"
    "[Log]\nLevel=1\nBestand=%LOG%\n"
    "[WebServices]\nPublicatie=1\n"
    "[Publicatie]\nOmschrijving=Publicatie\nDll=Zr_Publicatie.so\nDriver=SQLite\n"
    "Database=none.db\n";

// Does nothing; it fills the function slot of the KoltHost that the fixture hands to the
// libraries.
void NoStop(void*, const char*) {}

// The service library itself, loaded by the host's code, reading the files the tests write.
class ReloadTest : public ::testing::Test {
  protected:
    // The order matters: LoadHostConfig refuses a missing KOLT.INI and one without a usable
    // service, so the library and the file must be in place before it runs. The libraries are then
    // loaded from the configuration it returns.
    void SetUp() override {
        std::filesystem::create_directories(home_.Path() / "WebServices");
        std::filesystem::copy_file(ZR_SERVICE_LIBRARY,
                                   home_.Path() / "WebServices" / "Zr_Publicatie.so");
        Write(Ini());
        running_ = LoadHostConfig(home_.Path());
        services_ = std::make_unique<ServiceLibraries>(running_, home_.Path(), host_);
    }

    std::string Ini() const { return IniWith({}); }
    // kIni with each text replaced once.
    std::string IniWith(const std::vector<std::pair<std::string, std::string>>& changes) const {
        // Each pair replaces the first occurrence, in the order given. A text that is not found
        // makes replace throw std::out_of_range, so a test with an outdated text fails instead of
        // running on the unchanged file.
        std::string ini = kIni;
        ini.replace(ini.find("%LOG%"), 5, (home_.Path() / "zr.log").string());
        for (const auto& [from, to] : changes) ini.replace(ini.find(from), from.size(), to);
        return ini;
    }
    void Write(const std::string& ini) const { home_.Write("KOLT.INI", ini); }
    // Reads the whole log from the start at every call; a log that does not exist yet gives an
    // empty string.
    std::string Log() const {
        std::ifstream in(home_.Path() / "zr.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Reloads; answers what the operator is told.
    std::string Reload(bool expected) {
        // A wrong outcome is recorded without ending the test, so the caller still gets the text
        // to check.
        std::ostringstream out;
        EXPECT_EQ(ReloadConfiguration(home_.Path(), running_, *services_, out), expected);
        return out.str();
    }

    // Members are destroyed in reverse order, so services_ goes first, while the host, the
    // configuration and the folder it was built from still exist.
    TempFolder home_;
    KoltHost host_{nullptr, &NoStop};
    HostConfig running_;
    std::unique_ptr<ServiceLibraries> services_;
};

TEST_F(ReloadTest, TheLibraryTakesTheFileAndTheHostNamesWhatWaitsForARestart) {
    // One changed key needs a restart and the other does not. The reload still succeeds: the
    // operator gets the line about the port together with the message that the file is in use.
    Write(IniWith({{"Port=0", "Port=9090"}, {"Level=1", "Level=2"}}));
    const std::string told = Reload(true);
    EXPECT_THAT(
        told,
        HasSubstr("koltserver: [KoltServer] Port changed from 0 to 9090: it needs a restart"));
    EXPECT_THAT(told, HasSubstr("koltserver: KOLT.INI reloaded: requests from now on use it\n"));
    EXPECT_THAT(Log(), HasSubstr("TWebModulePool - KOLT.INI reloaded"));
}

TEST_F(ReloadTest, AFileAStartWouldRefuseIsKeptOutAndTheLibraryLogsWhy) {
    // Without a request yet, the first reload publishes the file, as that request would.
    EXPECT_THAT(Reload(true), HasSubstr("KOLT.INI reloaded"));
    // "abc" is not an integer, which makes the library refuse the file. The operator and the log
    // must both get the reason, and the message of a successful reload must not appear beside it.
    Write(IniWith({{"Level=1", "Level=abc"}}));
    const std::string told = Reload(false);
    EXPECT_THAT(told,
                HasSubstr("koltserver: KOLT.INI not reloaded, the running configuration stays: "));
    EXPECT_THAT(told, HasSubstr("Level"));
    EXPECT_THAT(told, Not(HasSubstr("reloaded: requests")));
    EXPECT_THAT(
        Log(),
        HasSubstr("TWebModulePool - KOLT.INI not reloaded, the running configuration stays: "));

    // A file that has disappeared is refused in the same way as a bad one.
    std::filesystem::remove(home_.Path() / "KOLT.INI");
    EXPECT_THAT(Reload(false), HasSubstr("not reloaded"));
}

}  // namespace
}  // namespace zr::http
