/*
 * Checks how KOLT.INI becomes the configuration of the host. ReadHostConfig takes a parsed file
 * and a home folder and fills in defaults; LoadHostConfig finds the file in the home folder,
 * checks it first and either throws with the reasons or returns the configuration and writes
 * warnings to a stream. The tests lay out temporary home folders, because a service counts only
 * when its library file exists. Error and warning texts are compared with their file and line
 * numbers, so they are part of what is kept stable here.
 */
#include "platform/http/HostConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "TempFolder.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/KoltIniCases.h"

namespace zr::http {
namespace {

using test::TempFolder;

class HostConfigTest : public ::testing::Test {
  protected:
    // Parses the text directly, without a KOLT.INI on disk and without the checks of
    // LoadHostConfig. The home folder is still needed to resolve relative paths.
    HostConfig Read(std::string_view ini) const {
        return ReadHostConfig(ini::IniFile::Parse(ini), home_.Path());
    }
    std::vector<std::string> Names(const HostConfig& config) const {
        std::vector<std::string> names;
        for (const auto& service : config.services) {
            names.push_back(service.name);
        }
        return names;
    }

    TempFolder home_;
};

TEST_F(HostConfigTest, ReadsTheListenerSettingsWithTheirDefaults) {
    // Hexadecimal is accepted: 0x1F90 is 4096 + 3840 + 144 = 8080.
    const HostConfig given = Read("[KoltServer]\nListenAddress=0.0.0.0\nPort=0x1F90\n");
    EXPECT_EQ(given.listenAddress, "0.0.0.0");
    EXPECT_EQ(given.port, 8080);
    // Text that is not a number falls back to port 80 here, while a number outside the port range
    // throws. LoadHostConfig is stricter and refuses such text as well.
    const HostConfig defaults = Read("[KoltServer]\nPort=eighty\n");
    EXPECT_EQ(defaults.listenAddress, "127.0.0.1");
    EXPECT_EQ(defaults.port, 80);
    EXPECT_EQ(defaults.webServicesMap, home_.Path() / "WebServices");
    EXPECT_THROW(Read("[KoltServer]\nPort=70000\n"), std::runtime_error);
    EXPECT_THROW(Read("[KoltServer]\nPort=-1\n"), std::runtime_error);
}

// Runs the shared table of cases, each in a home folder of its own so that files of one case
// cannot make a service of another count. The services must come out in the order of the table.
TEST(HostConfigRulesTest, KeepsTheServicesTheKoltIniRulesLetCount) {
    for (const auto& c : test::KoltIniCases()) {
        SCOPED_TRACE(c.name);
        const TempFolder home;
        test::LayOut(c, home.Path());
        const HostConfig config =
            ReadHostConfig(ini::IniFile::Load(home.Path() / kIniFileName), home.Path());
        EXPECT_EQ(config.webServicesMap, home.Path() / c.webServicesMap);
        // An ASSERT, because the loop indexes services by the length of the expected list.
        ASSERT_EQ(config.services.size(), c.kept.size());
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(config.services[i].section, c.kept[i].section);
            EXPECT_EQ(config.services[i].name, c.kept[i].name);
            EXPECT_EQ(config.services[i].library, home.Path() / c.kept[i].library);
            EXPECT_FALSE(config.services[i].description.empty());
        }
    }
}

// The name is the file name without folder and extension, compared without regard to letter case,
// so A.so and sub/a.dll clash. The first switched-on section wins, here First.
TEST_F(HostConfigTest, KeepsOneServicePerLibraryName) {
    home_.Write("WebServices/A.so");
    home_.Write("WebServices/sub/a.dll");
    const HostConfig config = Read(
        "[WebServices]\nFirst=1\nSecond=1\nThird=1\n"
        "[First]\nOmschrijving=1\nDll=A.so\n"
        "[Second]\nOmschrijving=2\nDll=A.so\n"
        "[Third]\nOmschrijving=3\nDll=sub/a.dll\n");
    ASSERT_EQ(Names(config), std::vector<std::string>{"A"});
    EXPECT_EQ(config.services[0].section, "First");
}

// Goes through three states of one folder: no file, a file whose [WebServices] names a section
// that is absent, and a complete one. The messages must name the missing file and the configured
// folder, so that an operator can see where the host looked.
TEST_F(HostConfigTest, LoadingExplainsAMissingFileAndAMissingService) {
    try {
        LoadHostConfig(home_.Path());
        FAIL() << "no KOLT.INI was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("KOLT.INI"), std::string::npos) << e.what();
    }
    home_.Write("KOLT.INI", "[KoltServer]\nWebServicesMap=Nowhere\n[WebServices]\nS=1\n");
    try {
        LoadHostConfig(home_.Path());
        FAIL() << "a KOLT.INI without a usable service was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Nowhere"), std::string::npos) << e.what();
    }
    // With the library file and the section both added, the same home folder loads.
    home_.Write("Nowhere/S.so");
    home_.Write("KOLT.INI",
                "[KoltServer]\nWebServicesMap=Nowhere\n[WebServices]\nS=1\n"
                "[S]\nOmschrijving=s\nDll=S.so\n");
    EXPECT_EQ(Names(LoadHostConfig(home_.Path())), std::vector<std::string>{"S"});
}

// Settings that would give a wrong start are refused; lines that are merely ignored give a warning
// and the load goes on. A refusal carries its findings together, one per line, so in the second
// case the bad Level and the bad Port are reported in one go.
TEST_F(HostConfigTest, LoadingRefusesWhatTheStartCheckFindsAndWarnsOfTheRest) {
    home_.Write("WebServices/S.so");
    const std::string file = (home_.Path() / "KOLT.INI").string();
    const std::string services = "[WebServices]\nS=1\n[S]\nOmschrijving=s\nDll=S.so\n";
    const struct {
        std::string ini;
        std::string refusal;  // empty: the load succeeds
        std::string warnings;
    } cases[] = {
        {"[KoltServer]\nPort=8o80\n" + services,
         file + ":2: [KoltServer] Port = \"8o80\": not an integer", ""},
        {services + "Port=5432x\n[Log]\nLevel=hoog\n",
         file + ":8: [Log] Level = \"hoog\": not an integer\n" + file +
             ":6: [S] Port = \"5432x\": not an integer",
         ""},
        {"[WebServices]\nS=1\nT=aan\n[S]\nOmschrijving=s\nDll=S.so\nzomaar\n", "",
         "koltserver: warning: " + file +
             ":3: [WebServices] T = \"aan\": not an integer, so the switch is off\n"
             "koltserver: warning: " +
             file + ":7: neither [section] nor key=value; the line is ignored\n"},
        {"[WebServices]\nS=1\nU=1\nV=0\n[S]\nOmschrijving=\nDll=S.so\n"
         "[U]\nOmschrijving=u\nDll=sub\\U.so\n",
         file +
             " names no usable service: [S] does not count: its Omschrijving is empty; [U] "
             "does not count: " +
             (home_.Path() / "WebServices/sub/U.so").string() + " does not exist",
         ""},
        // A mistyped key is ignored, so the start goes on and says which key was likely meant.
        {"[KoltServer]\nProt=18090\n" + services + "Hots=db\n", "",
         "koltserver: warning: " + file +
             ":2: [KoltServer] Prot = \"18090\": unknown key, ignored; did you mean Port?\n"
             "koltserver: warning: " +
             file + ":8: [S] Hots = \"db\": unknown key, ignored; did you mean Host?\n"},
        {"[WebServices]\nS=0\n",
         file + " names no usable service: [WebServices] switches on no section (a key = 1 "
                "names a section)",
         ""},
    };
    // The cases share one home folder and each overwrites KOLT.INI. S.so stays in place
    // throughout, while sub/U.so is never created, which the fourth case relies on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        home_.Write("KOLT.INI", c.ini);
        std::ostringstream warnings;
        try {
            // A load that succeeds must belong to a case without a refusal and must keep just
            // service S. A load that throws must match the refusal exactly.
            const HostConfig config = LoadHostConfig(home_.Path(), warnings);
            EXPECT_EQ(c.refusal, "") << "loaded";
            EXPECT_EQ(Names(config), std::vector<std::string>{"S"});
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.refusal);
        }
        // Compared after both outcomes, so a refused file must not have written warnings either.
        EXPECT_EQ(warnings.str(), c.warnings);
    }
}

// A folder with the right name does exist, so the message must say that it is no regular file
// instead of calling it missing.
TEST_F(HostConfigTest, LoadingNamesAKoltIniThatIsNoFile) {
    std::filesystem::create_directory(home_.Path() / "KOLT.INI");
    try {
        LoadHostConfig(home_.Path());
        FAIL() << "a folder was read as KOLT.INI";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  (home_.Path() / "KOLT.INI").string() + " is not a regular file");
    }
}

TEST_F(HostConfigTest, LoadingRefusesACredentialKeyThatIsNoKey) {
    home_.Write("WebServices/S.so");
    home_.Write("KOLT.INI", "[WebServices]\nS=1\n[S]\nOmschrijving=s\nDll=S.so\n");
    const char* saved = std::getenv("KOLT_CREDENTIAL_KEY");
    // Copied into a string before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable is changed.
    const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("KOLT_CREDENTIAL_KEY", "geen-sleutel", 1);
    std::ostringstream warnings;
    EXPECT_THROW(
        {
            try {
                LoadHostConfig(home_.Path(), warnings);
            } catch (const std::runtime_error& e) {
                // A search from the end that may only match at position 0 is a test for a prefix:
                // the message must begin with the name of the variable. The exception is then
                // thrown again for EXPECT_THROW around the block to see.
                EXPECT_EQ(std::string(e.what()).rfind("KOLT_CREDENTIAL_KEY ", 0), 0u) << e.what();
                throw;
            }
        },
        std::runtime_error);
    // The same home folder loads once the variable holds a value of the accepted form, so the
    // refusal came from the variable and not from the file.
    setenv("KOLT_CREDENTIAL_KEY", "0x1234", 1);
    EXPECT_EQ(Names(LoadHostConfig(home_.Path(), warnings)), std::vector<std::string>{"S"});
    // The environment belongs to the whole process. Without this step the tests that run later in
    // it would see the value set here; a variable that was not set before is removed, not left
    // empty.
    if (old) {
        setenv("KOLT_CREDENTIAL_KEY", old->c_str(), 1);
    } else {
        unsetenv("KOLT_CREDENTIAL_KEY");
    }
}

}  // namespace
}  // namespace zr::http
