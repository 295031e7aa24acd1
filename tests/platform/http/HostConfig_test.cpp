#include "platform/http/HostConfig.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "TempFolder.h"
#include "platform/ini/IniFile.h"

namespace zr::http {
namespace {

using test::TempFolder;

class HostConfigTest : public ::testing::Test {
  protected:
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
    const HostConfig given = Read("[KoltServer]\nListenAddress=0.0.0.0\nPort=0x1F90\n");
    EXPECT_EQ(given.listenAddress, "0.0.0.0");
    EXPECT_EQ(given.port, 8080);
    const HostConfig defaults = Read("[KoltServer]\nPort=eighty\n");
    EXPECT_EQ(defaults.listenAddress, "127.0.0.1");
    EXPECT_EQ(defaults.port, 80);
    EXPECT_EQ(defaults.webServicesMap, home_.Path() / "WebServices");
    EXPECT_THROW(Read("[KoltServer]\nPort=70000\n"), std::runtime_error);
    EXPECT_THROW(Read("[KoltServer]\nPort=-1\n"), std::runtime_error);
}

TEST_F(HostConfigTest, KeepsTheSwitchedOnServicesWithADescriptionAndAnExistingLibrary) {
    for (const char* file : {"A.so", "B.so", "C.so", "D.so", "F.so"}) {
        home_.Write(std::string("WebServices/") + file);
    }
    const HostConfig config = Read(
        "[WebServices]\nF=1\nA=1\nB=0\nC=yes\nD=1\nE=1\nG=1\n"
        "[F]\nOmschrijving=f\nDll=F.so\n"
        "[A]\nOmschrijving=a\nDll=A.so\n"
        "[B]\nOmschrijving=b\nDll=B.so\n"
        "[C]\nOmschrijving=c\nDll=C.so\n"
        "[D]\nOmschrijving=\nDll=D.so\n"
        "[E]\nOmschrijving=e\nDll=E.so\n"
        "[G]\nOmschrijving=g\n");
    EXPECT_EQ(Names(config), (std::vector<std::string>{"F", "A"}));
    EXPECT_EQ(config.services[1].section, "A");
    EXPECT_EQ(config.services[1].description, "a");
    EXPECT_EQ(config.services[1].library, home_.Path() / "WebServices" / "A.so");
}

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

TEST_F(HostConfigTest, ReadsBackslashesInPathsAsSlashes) {
    const auto library = home_.Write("Web/Services/sub/Zr_Publicatie.dll");
    for (const char* map : {"Web\\Services", "Web\\Services\\", "Web/Services/"}) {
        SCOPED_TRACE(map);
        const HostConfig config = Read(std::string("[KoltServer]\nWebServicesMap=") + map +
                                       "\n[WebServices]\nS=1\n[S]\nOmschrijving=s\n"
                                       "Dll=sub\\Zr_Publicatie.dll\n");
        ASSERT_EQ(config.services.size(), 1u);
        EXPECT_TRUE(std::filesystem::equivalent(config.services[0].library, library));
        EXPECT_EQ(config.services[0].name, "Zr_Publicatie");
    }
}

TEST(ServiceName, IsTheFileNameWithoutItsExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/w/Zr_Publicatie.so", "Zr_Publicatie"},
        {"X.dll", "X"},
        {"a.b.so", "a.b"},
        {"/w/noext", "noext"},
        {".hidden", ".hidden"},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(ServiceName(path), name) << path;
    }
}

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
    home_.Write("Nowhere/S.so");
    home_.Write("KOLT.INI",
                "[KoltServer]\nWebServicesMap=Nowhere\n[WebServices]\nS=1\n"
                "[S]\nOmschrijving=s\nDll=S.so\n");
    EXPECT_EQ(Names(LoadHostConfig(home_.Path())), std::vector<std::string>{"S"});
}

}  // namespace
}  // namespace zr::http
