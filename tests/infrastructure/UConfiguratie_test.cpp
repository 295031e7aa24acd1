#include "infrastructure/UConfiguratie.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TempMap.h"
#include "infrastructure/UBexLib.h"
#include "platform/ini/KoltIniCases.h"

namespace zr {
namespace {

using test::TempMap;

// Holds the configuration as well as the flag, because a failed load still returns one. References
// and pointers into Services stay valid only while this, or another owner of the configuration,
// exists.
struct Geladen {
    std::shared_ptr<const TkvtConfiguratie> config;
    bool ok = false;
};

// All calls of Laad within one test use the same home folder, so a second call acts as a reload.
// Library files from an earlier call stay in place.
class ConfiguratieLaden : public ::testing::Test {
  protected:
    // Writes KOLT.INI and the given library files under WebServices/, then loads it.
    Geladen Laad(const std::string& ini, const std::vector<std::string>& bibliotheken = {"A.dll"}) {
        home_.Schrijf("KOLT.INI", ini);
        // Made separately so that the folder exists even for an empty library list; Laden stops at
        // a missing folder.
        std::filesystem::create_directories(home_.Path() / "WebServices");
        // The contents are not a real library: a service counts when its file exists, and loading
        // the configuration does not open it as code.
        for (const std::string& naam : bibliotheken) home_.Schrijf("WebServices/" + naam, "elf");
        Geladen result;
        result.config = TkvtConfiguratie::Laden(home_.Path(), kKoltIni, result.ok);
        return result;
    }
    std::string Home() const { return home_.Path().string() + "/"; }

    TempMap home_;
};

// Section B names a library with a different name, so a test can tell Section from Naam. Only B
// gives a Port, which leaves A to show the defaults.
constexpr const char* kTweeServices =
    "[KoltServer]\nWebServicesMap=WebServices\n"
    "[WebServices]\nA=1\nB=1\n"
    "[A]\nOmschrijving=Service A\nDll=A.dll\n"
    "[B]\nOmschrijving=Service B\nDll=Zr_Publicatie.so\nPort=5432\n";

TEST_F(ConfiguratieLaden, OnlySwitchedOnServicesAreRead) {
    // All three libraries exist and all three sections are complete, so only the switch can drop B
    // and C. The value 1 switches a service on; "true" does not.
    const Geladen g = Laad(
        "[WebServices]\nA=1\nB=0\nC=true\n"
        "[A]\nOmschrijving=A\nDll=A.dll\n[B]\nOmschrijving=B\nDll=B.dll\n"
        "[C]\nOmschrijving=C\nDll=C.dll\n",
        {"A.dll", "B.dll", "C.dll"});
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.config->Services.size(), 1u);
    EXPECT_EQ(g.config->Services[0].Section, "A");
}

TEST_F(ConfiguratieLaden, ServiceFieldsAndDefaults) {
    const Geladen g = Laad(kTweeServices, {"A.dll", "Zr_Publicatie.so"});
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.config->TargetNameSpace, "http://tempuri.org/");
    EXPECT_EQ(g.config->ProgrammaMap, Home());
    EXPECT_EQ(g.config->WebServicesMap, Home() + "WebServices/");
    EXPECT_EQ(g.config->LogLevel, 0);
    EXPECT_EQ(g.config->LogBestand, "");
    ASSERT_EQ(g.config->Services.size(), 2u);
    const TWebService& a = g.config->Services[0];
    EXPECT_EQ(a.Omschrijving, "Service A");
    EXPECT_EQ(a.Dll, Home() + "WebServices/A.dll");
    EXPECT_EQ(a.DllBestand, "A.dll");
    EXPECT_EQ(a.Naam, "A");
    EXPECT_EQ(a.Port, 1521);
    // Port has a value even when KOLT.INI gives none, so only this flag tells a default from a
    // port that was written down.
    EXPECT_FALSE(a.PortGegeven);
    EXPECT_EQ(a.User, "");
    EXPECT_EQ(a.Password, "");
    const TWebService& b = g.config->Services[1];
    EXPECT_EQ(b.Naam, "Zr_Publicatie");
    EXPECT_EQ(b.Port, 5432);
    EXPECT_TRUE(b.PortGegeven);
}

// A reload that keeps the database keeps what is known of its version row (a standby refused
// it); one that names another database, or logs on as another user, starts from nothing. The
// login memory stays one per snapshot.
TEST_F(ConfiguratieLaden, TheVersionRowMemoryFollowsTheDatabaseEntry) {
    // Varies only the driver and the database keys, so a difference in memory can come from
    // nothing else.
    const auto ini = [](const std::string& driver, const std::string& rest) {
        return "[KoltServer]\nWebServicesMap=WebServices\n[WebServices]\nA=1\n"
               "[A]\nOmschrijving=A\nDll=A.dll\nDriver=" +
               driver + "\n" + rest;
    };
    const std::string standby = "Host=replica\nPort=5433\nDatabase=zaro\nUser=lezer\n";
    // Has to stay in scope for the whole test: a refers into it, and it keeps alive the memory
    // that every later load is compared with.
    const Geladen eerst = Laad(ini("PGS", standby));
    const Geladen weer = Laad(ini("PGS", standby));
    ASSERT_TRUE(eerst.ok && weer.ok);
    const TWebService& a = eerst.config->Services[0];
    ASSERT_NE(a.VersieRij, nullptr);
    EXPECT_EQ(weer.config->Services[0].VersieRij, a.VersieRij);
    EXPECT_NE(weer.config->Services[0].Aanmelding, a.Aanmelding);
    // Letter case of the driver does not make another database.
    EXPECT_EQ(Laad(ini("pgs", standby)).config->Services[0].VersieRij, a.VersieRij);
    // Each entry differs from standby in one respect: host, port, no port at all, database, user.
    // Leaving out Port must count as a change from 5433 too.
    for (const std::string ander : {"Host=primary\nPort=5433\nDatabase=zaro\nUser=lezer\n",
                                    "Host=replica\nPort=5432\nDatabase=zaro\nUser=lezer\n",
                                    "Host=replica\nDatabase=zaro\nUser=lezer\n",
                                    "Host=replica\nPort=5433\nDatabase=zaro2\nUser=lezer\n",
                                    "Host=replica\nPort=5433\nDatabase=zaro\nUser=schrijver\n"}) {
        SCOPED_TRACE(ander);
        const Geladen g = Laad(ini("PGS", ander));
        ASSERT_TRUE(g.ok);
        EXPECT_NE(g.config->Services[0].VersieRij, a.VersieRij);
    }
    EXPECT_NE(Laad(ini("PGR", standby)).config->Services[0].VersieRij, a.VersieRij);
}

TEST_F(ConfiguratieLaden, KiesWebServiceByLibraryFileName) {
    const Geladen g = Laad(kTweeServices, {"A.dll", "Zr_Publicatie.so"});
    ASSERT_TRUE(g.ok);
    // The search goes by library name, not by section, and ignores letter case and extension:
    // "ZR_PUBLICATIE.DLL" finds the service whose Dll is Zr_Publicatie.so. An empty name finds
    // nothing.
    const struct {
        const char* naam;
        const char* section;  // nullptr: no service
    } cases[] = {
        {"Zr_Publicatie.so", "B"},
        {"ZR_PUBLICATIE.DLL", "B"},
        {"zr_publicatie.dll", "B"},
        {"a.dll", "A"},
        {"A.so", "A"},
        {"Zr_Publicatie", "B"},
        {"Other.dll", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const TWebService* service = g.config->KiesWebService(c.naam);
        if (c.section == nullptr) {
            EXPECT_EQ(service, nullptr) << c.naam;
        } else {
            ASSERT_NE(service, nullptr) << c.naam;
            EXPECT_EQ(service->Section, c.section) << c.naam;
        }
    }
}

TEST_F(ConfiguratieLaden, ServicesSkippedWithoutDescriptionOrLibrary) {
    // One service for each reason to skip: Leeg has a library but no description, Weg names a file
    // that does not exist, GeenDll has no Dll key. Goed shows that the others do not make the
    // whole load fail.
    const Geladen g = Laad(
        "[WebServices]\nLeeg=1\nWeg=1\nGeenDll=1\nGoed=1\n"
        "[Leeg]\nDll=A.dll\n[Weg]\nOmschrijving=x\nDll=Weg.dll\n"
        "[GeenDll]\nOmschrijving=x\n[Goed]\nOmschrijving=x\nDll=A.dll\n");
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.config->Services.size(), 1u);
    EXPECT_EQ(g.config->Services[0].Section, "Goed");
}

TEST_F(ConfiguratieLaden, FailedLoads) {
    const struct {
        const char* naam;
        const char* ini;  // nullptr: no KOLT.INI
    } cases[] = {
        {"no file", nullptr},
        {"only service missing", "[WebServices]\nA=1\n[A]\nOmschrijving=A\nDll=Weg.dll\n"},
        {"no services", "[KoltServer]\nPort=81\n"},
        {"missing folder",
         "[KoltServer]\nWebServicesMap=Elders\n[Log]\nLevel=3\n"
         "[WebServices]\nA=1\n[A]\nOmschrijving=A\nDll=A.dll\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.naam);
        // A new folder for each case, since a KOLT.INI left by another case would spoil "no file".
        TempMap home;
        if (c.ini != nullptr) home.Schrijf("KOLT.INI", c.ini);
        // Present in every case, so that "missing folder" fails on the folder Elders and not on an
        // absent library.
        home.Schrijf("WebServices/A.dll", "elf");
        // Starts as true, so a Laden that returned without setting it would be noticed.
        bool ok = true;
        const auto config = TkvtConfiguratie::Laden(home.Path(), kKoltIni, ok);
        EXPECT_FALSE(ok);
        ASSERT_NE(config, nullptr);
        EXPECT_TRUE(config->Services.empty());
        EXPECT_EQ(config->LogLevel, 0);  // nothing read past the folder check
    }
}

TEST_F(ConfiguratieLaden, WebServicesMapSpellings) {
    // With or without a closing slash or backslash, the result must end in exactly one slash;
    // "sub\\lib" and "sub\\lib\\" both become sub/lib/ below the home folder.
    for (const char* map :
         {"WebServices", "WebServices\\", "WebServices/", "sub\\lib", "sub\\lib\\"}) {
        SCOPED_TRACE(map);
        TempMap home;
        home.Schrijf("KOLT.INI", std::string("[KoltServer]\nWebServicesMap=") + map +
                                     "\n[WebServices]\nA=1\n[A]\nOmschrijving=A\nDll=A.dll\n");
        const std::string folder =
            std::string(map).starts_with("sub") ? "sub/lib/" : "WebServices/";
        home.Schrijf(folder + "A.dll", "elf");
        bool ok = false;
        const auto config = TkvtConfiguratie::Laden(home.Path(), kKoltIni, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(config->WebServicesMap, home.Path().string() + "/" + folder);
    }
}

TEST_F(ConfiguratieLaden, AbsoluteAndBackslashPaths) {
    TempMap elders;
    elders.Schrijf("lib/X.dll", "elf");
    // An absolute WebServicesMap is used as it is, not placed below the home folder, and Dll is
    // joined to it. The relative log path only has its backslash turned and stays relative, and
    // the level 0x4 is read as hexadecimal 4.
    home_.Schrijf("KOLT.INI", "[KoltServer]\nWebServicesMap=" + elders.Path().string() +
                                  "\n[Log]\nBestand=logs\\zr.log\nLevel=0x4\n"
                                  "[WebServices]\nX=1\n[X]\nOmschrijving=X\nDll=lib\\X.dll\n");
    bool ok = false;
    const auto config = TkvtConfiguratie::Laden(home_.Path(), kKoltIni, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(config->WebServicesMap, elders.Path().string() + "/");
    EXPECT_EQ(config->Services[0].Dll, elders.Path().string() + "/lib/X.dll");
    EXPECT_EQ(config->Services[0].DllBestand, "X.dll");
    EXPECT_EQ(config->Services[0].Naam, "X");
    EXPECT_EQ(config->LogBestand, "logs/zr.log");
    EXPECT_EQ(config->LogLevel, 4);
}

TEST_F(ConfiguratieLaden, LogKeysAndServiceKeys) {
    const Geladen g = Laad(
        "[KoltServer]\nListenAddress=0.0.0.0\nPort=8080\nTargetNameSpace=urn:zr\n"
        "[Log]\nLevel=7\nBestand=/var/log/zr.log\n"
        "[TestData]\nEen=1\nNul=0\nWoord=true\nHex=0x2\n"
        "[WebServices]\nA=1\n[A]\nOmschrijving=A\nDll=A.dll\nPort=geen\n"
        "Driver=PGS\nHost=db\nInstance=i\nDatabase=zr\nOdbcDriver=PostgreSQL Unicode\n");
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.config->TargetNameSpace, "urn:zr");
    EXPECT_EQ(g.config->LogLevel, 7);
    EXPECT_EQ(g.config->LogBestand, "/var/log/zr.log");
    const TWebService& a = g.config->Services[0];
    // The 8080 under [KoltServer] belongs to another section and must not end up here; an
    // unreadable Port falls back to the same value as a missing one.
    EXPECT_EQ(a.Port, 1521);
    EXPECT_FALSE(a.PortGegeven);  // no integer: PostgreSQL's default port, as when missing
    EXPECT_EQ(a.Driver, "PGS");
    EXPECT_EQ(a.Host, "db");
    EXPECT_EQ(a.Instance, "i");
    EXPECT_EQ(a.Database, "zr");
    EXPECT_EQ(a.OdbcDriver, "PostgreSQL Unicode");
}

TEST_F(ConfiguratieLaden, CredentialsDeciphered) {
    // Encrypting with the key that loading uses lets the second service make a full round trip
    // without fixed cipher text in the test.
    const std::uint16_t key = CredentialKey();
    const Geladen g = Laad(
        "[WebServices]\nClear=1\nCiphered=1\n"
        "[Clear]\nOmschrijving=x\nDll=A.dll\nUser=zr_user\nPassword=geheim\n"
        "[Ciphered]\nOmschrijving=x\nDll=A.dll\nUser=" +
        Encrypt("zr", key) + "\nPassword=" + Encrypt("s3cr3t", key) + "\n");
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.config->Services.size(), 2u);
    // UserRaw keeps the text as it stands in KOLT.INI, while User holds the deciphered form. For a
    // name written in clear, deciphering yields an error text, yet the service is kept, so a logon
    // can still use the raw form.
    EXPECT_EQ(g.config->Services[0].UserRaw, "zr_user");
    EXPECT_EQ(g.config->Services[0].User, "Decryption-Error");
    EXPECT_EQ(g.config->Services[0].Password, "Decryption-Error");
    EXPECT_EQ(g.config->Services[1].UserRaw, Encrypt("zr", key));
    EXPECT_EQ(g.config->Services[1].User, "zr");
    EXPECT_EQ(g.config->Services[1].Password, "s3cr3t");
}

TEST(ConfiguratieRegels, KeepsTheServicesTheKoltIniRulesLetCount) {
    for (const auto& c : test::KoltIniCases()) {
        SCOPED_TRACE(c.name);
        TempMap home;
        test::LayOut(c, home.Path());
        bool ok = false;
        const auto config = TkvtConfiguratie::Laden(home.Path(), kKoltIni, ok);
        EXPECT_EQ(config->WebServicesMap, (home.Path() / c.webServicesMap).string() + "/");
        // A load succeeds exactly when at least one service is kept.
        EXPECT_EQ(ok, !c.kept.empty());
        // Stops here on a different count, because the loop below indexes both lists; it also
        // requires the services in the order of the case.
        ASSERT_EQ(config->Services.size(), c.kept.size());
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            const TWebService& service = config->Services[i];
            EXPECT_EQ(service.Section, c.kept[i].section);
            EXPECT_EQ(service.Naam, c.kept[i].name);
            EXPECT_EQ(service.Dll, (home.Path() / c.kept[i].library).string());
            EXPECT_EQ(service.DllBestand, std::filesystem::path(c.kept[i].library).filename());
            // Compares addresses: the search must return this very element of Services, not an
            // equal copy or another service with the same library name.
            EXPECT_EQ(config->KiesWebService(service.DllBestand), &service);
        }
    }
}

TEST(ConfiguratieSnapshot, PublishReadRelease) {
    // Another test in the same process may have published something, so the test starts by
    // clearing it.
    zr::Configuratie::Vrijgeven();
    EXPECT_EQ(zr::Configuratie::Huidige(), nullptr);
    auto eerste = std::make_shared<TkvtConfiguratie>();
    eerste->LogLevel = 3;
    zr::Configuratie::Publiceer(eerste);
    const auto snapshot = zr::Configuratie::Huidige();
    EXPECT_EQ(snapshot, eerste);
    zr::Configuratie::Vrijgeven();
    EXPECT_EQ(zr::Configuratie::Huidige(), nullptr);
    EXPECT_EQ(snapshot->LogLevel, 3);  // a reader keeps its snapshot
}

// Four threads keep reading while 2000 configurations are published. Each one gets its two
// services before Publiceer, so a reader that sees any other number has caught an unfinished one.
TEST(ConfiguratieSnapshot, ReadersNeverSeeAHalfBuiltConfiguration) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> lezers;
    std::atomic<int> fouten{0};
    for (int t = 0; t < 4; ++t) {
        lezers.emplace_back([&] {
            while (!stop) {
                const auto config = zr::Configuratie::Huidige();
                // No configuration is a valid answer, since the loop below releases it at every
                // third step (i = 0, 3, 6 and so on); only a present one with the wrong size
                // counts as an error.
                if (config && config->Services.size() != 2) ++fouten;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        auto config = std::make_shared<TkvtConfiguratie>();
        config->Services.resize(2);
        zr::Configuratie::Publiceer(std::move(config));
        if (i % 3 == 0) zr::Configuratie::Vrijgeven();
    }
    // Has to come before the joins: the readers loop until they see it, so joining first would
    // wait forever.
    stop = true;
    for (auto& t : lezers) t.join();
    EXPECT_EQ(fouten, 0);
    zr::Configuratie::Vrijgeven();
}

TEST(ConfiguratieSnapshot, ProgrammaMap) {
    // The program folder is set without publishing a configuration and comes back as given, with
    // no slash added, unlike the folder texts inside a configuration.
    zr::Configuratie::SetProgrammaMap("/opt/kolt");
    EXPECT_EQ(zr::Configuratie::ProgrammaMap(), std::filesystem::path("/opt/kolt"));
}

}  // namespace
}  // namespace zr
