/*
 * Tests the set-up of a worker and the date and status helpers of its base class. The set-up reads
 * the configuration, looks up the service by library name, connects the data module and records
 * the version in the database. A step that fails sets the status, and the steps after it are not
 * carried out. The configuration is shared by the workers in the process, so one test's outcome
 * can depend on a configuration that an earlier worker published. The TestHome therefore comes
 * before the first worker in these tests.
 */
#include "worker/UZaroWorker2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/TestWorker.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {
namespace {

using test::TestDatabase;
using test::TestHome;

// A date has ten characters: four digits, two and two, with any character at the two separator
// positions. Anything else gives the zero date, and so does a day that is not in the calendar.
// 1900-02-29 is refused and 2000-02-29 is accepted, following the leap year rule for centuries.
TEST(StrToDatum, Table) {
    const struct {
        const char* text;
        // Year 0 can serve as the mark for "no date" because the text 0000-01-01 is refused as
        // well.
        int jaar, maand, dag;  // 0: no date
    } cases[] = {
        {"2009-01-31", 2009, 1, 31},
        {"2009/02/28", 2009, 2, 28},
        {"2008-02-29", 2008, 2, 29},
        {"2009x12.01", 2009, 12, 1},
        {"0001-01-01", 1, 1, 1},
        {"9999-12-31", 9999, 12, 31},
        {"2009-02-29", 0, 0, 0},
        {"2009-2-28", 0, 0, 0},
        {"2009-02-280", 0, 0, 0},
        {"", 0, 0, 0},
        {"2009-13-01", 0, 0, 0},
        {"2009-00-10", 0, 0, 0},
        {"2009-04-31", 0, 0, 0},
        {"0000-01-01", 0, 0, 0},
        {"20a9-01-01", 0, 0, 0},
        {"2009-01- 1", 0, 0, 0},
        {"2009--1-01", 0, 0, 0},
        {"abcdefghij", 0, 0, 0},
        {" 2009-01-0", 0, 0, 0},
        {"1900-02-29", 0, 0, 0},
        {"2000-02-29", 2000, 2, 29},
        // Ten characters, counted as characters: separators outside ASCII are not looked at,
        // digits must be digits.
        {"2009é01é31", 2009, 1, 31},
        {"2009-01-3é", 0, 0, 0},
        {"€009-01-31", 0, 0, 0},
        {"2009-01-31é", 0, 0, 0},
        {"2009-1é31", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The characters are counted, not the bytes. In UTF-8 "2009é01é31" takes twelve bytes but
        // has ten characters and is accepted, while "2009-1é31" takes ten bytes but has nine
        // characters and is refused.
        const DateTime datum = TZaroWorker2::StrToDatum(c.text);
        if (c.jaar == 0) {
            EXPECT_TRUE(datum.IsZero()) << c.text;
        } else {
            EXPECT_EQ(datum, *EncodeDate(c.jaar, c.maand, c.dag)) << c.text;
        }
    }
}

// The format may have blanks around it, which do not come back in the result: " dd-mm-yyyy " gives
// "31-01-2009".
TEST(DatumTekst, ZeroIsEmptyOtherwiseFormatted) {
    EXPECT_EQ(TZaroWorker2::DatumTekst("yyyy-mm-dd", DateTime{}), "");
    EXPECT_EQ(TZaroWorker2::DatumTekst("yyyy-mm-dd", *EncodeDate(2009, 1, 31)), "2009-01-31");
    EXPECT_EQ(TZaroWorker2::DatumTekst(" dd-mm-yyyy ", *EncodeDate(2009, 1, 31)), "31-01-2009");
    // The zero date is "no date"; 1899-12-31 is a date like any other.
    EXPECT_EQ(TZaroWorker2::DatumTekst("yyyy-mm-dd", DateTime{1.0}), "1899-12-31");
}

// Statuses without a code of their own fall back to 999. That holds for 0, which is no error, but
// also for 2, an unknown service, and for numbers not in use, up to the highest value of the type.
TEST(Verwerkingscode, EveryStatus) {
    const struct {
        std::uint8_t status;
        int code;
    } cases[] = {
        {0, 999}, {1, 100}, {2, 999}, {3, 200}, {4, 300},  {5, 700},
        {6, 999}, {7, 204}, {8, 701}, {9, 711}, {10, 999}, {255, 999},
    };
    for (const auto& c : cases) {
        TPublicatieZaroWorker worker("x.dll");
        // No document has been started here, so SetFout must also work without one.
        worker.SetFout(c.status);
        EXPECT_EQ(worker.FoutStatus(), c.status);
        EXPECT_EQ(worker.HeeftFout(), c.status != 0);
        // The cast makes a failure show a number. A std::uint8_t would be printed as a character.
        EXPECT_EQ(worker.Verwerkingscode(), c.code) << int(c.status);
    }
}

// The library version is also the text that the set-up stores in the version row, so the two tests
// change together.
TEST(ZaroWorker, VersionAndModuleName) {
    EXPECT_EQ(TZaroWorker2::GetDllVersie(), "3.1.2.1");
    // Linked statically, the worker's module is this test program.
    EXPECT_EQ(TZaroWorker::GetDllNaam(),
              std::filesystem::read_symlink("/proc/self/exe").filename().string());
    // Without an argument the worker takes the name of its own module.
    EXPECT_EQ(TPublicatieZaroWorker().DllNaam(), TZaroWorker::GetDllNaam());
}

// The lines of `regels` that contain each of `gezocht`, in this order (others may lie between).
bool BevatOpVolgorde(const std::vector<std::string>& regels,
                     const std::vector<std::string>& gezocht) {
    auto it = regels.begin();
    for (const std::string& g : gezocht) {
        it = std::find(it, regels.end(), g);
        if (it == regels.end()) return false;
        // Moves past the line that was found, so one log line cannot answer for two entries in
        // gezocht.
        ++it;
    }
    return true;
}

std::string VersieRij(const TestDatabase& db, const std::string& kolom) {
    // Declared before ds, so that the dataset, which is given a bare pointer to it, is destroyed
    // first.
    auto connection = db.Connect();
    db::Dataset ds("check");
    ds.Attach(connection.get());
    ds.Open("select " + kolom +
            " from TBINITIALISATIE where DVSECTIE = 'RuVo-Publicatielijst'"
            " and DVITEM = 'Versienummer'");
    return ds.IsEmpty() ? "<none>" : ds.Fields(0).AsString();
}

class WorkerInit : public ::testing::TestWithParam<test::Backend> {
  protected:
    TestDatabase db_{GetParam()};
};

// Follows a successful set-up by its log lines, then repeats it with the configuration already in
// place.
TEST_P(WorkerInit, ReadyWorkerLogsItsStepsAndRecordsItsVersion) {
    TestHome home(db_, 1);
    const auto worker = test::MaakWorker();
    EXPECT_EQ(worker->FoutStatus(), kFoutGeen);
    ASSERT_NE(worker->Datamodule(), nullptr);
    EXPECT_TRUE(worker->Datamodule()->Connected());
    ASSERT_NE(worker->Service(), nullptr);
    EXPECT_EQ(worker->Service()->Naam, "Zr_Publicatie");
    EXPECT_NE(zr::Configuratie::Huidige(), nullptr);
    // Only the order is fixed: other lines may stand between these.
    EXPECT_TRUE(BevatOpVolgorde(home.LogRegels(), {
                                                      "Created New Log File",
                                                      "TktvLog - ",
                                                      "TPublicatieZaroWorker - kolt.ini inlezen",
                                                      "TPublicatieZaroWorker - bepaal dll-naam",
                                                      "TPublicatieZaroWorker - ok",
                                                      "TPublicatieZaroWorker - maak datamodule",
                                                      "TdmZaro - init datamodule",
                                                      "TPublicatieZaroWorker - ok datamodule "
                                                      "aangemaakt en connection aanwezig",
                                                  }));
    EXPECT_EQ(VersieRij(db_, "DVSTRING"), "3.1.2.1");
    EXPECT_EQ(VersieRij(db_, "count(*)"), "1");

    // A second call reuses the configuration, logs from its first step and updates the row.
    db_.Exec("UPDATE TBINITIALISATIE SET DVSTRING = 'oud', DVINFO = NULL");
    const auto tweede = test::MaakWorker();
    EXPECT_EQ(tweede->FoutStatus(), kFoutGeen);
    // The parser is made before the configuration is looked at. These steps can be seen now
    // because the log already exists from the first call.
    EXPECT_TRUE(
        BevatOpVolgorde(home.LogRegels(), {
                                              "TPublicatieZaroWorker - maak parser",
                                              "TPublicatieZaroWorker - ok parser aangemaakt",
                                              "TPublicatieZaroWorker - kolt.ini inlezen",
                                          }));
    EXPECT_EQ(VersieRij(db_, "count(*)"), "1");
    EXPECT_EQ(VersieRij(db_, "DVSTRING"), "3.1.2.1");
    EXPECT_EQ(VersieRij(db_, "DVINFO").size(), 8u);  // hh:mm:ss
}

// The set-up stops at the service lookup, before a data module is made. Status 2 has no code of
// its own, so the document shows 999.
TEST_P(WorkerInit, UnknownLibraryNameGivesStatus2) {
    TestHome home(db_, 1);
    const auto worker = test::MaakWorker("Ander.dll");
    EXPECT_EQ(worker->FoutStatus(), kFoutService);
    EXPECT_EQ(worker->Datamodule(), nullptr);
    const auto regels = home.LogRegels();
    const auto it =
        std::find(regels.begin(), regels.end(), "TPublicatieZaroWorker - bepaal dll-naam");
    ASSERT_NE(it, regels.end());
    // Both assertions are needed before the next line is read through it + 1. The failure must
    // follow directly after the lookup step.
    ASSERT_NE(it + 1, regels.end());
    EXPECT_EQ(*(it + 1), "TPublicatieZaroWorker - fout");
    EXPECT_EQ(VersieRij(db_, "count(*)"), "0");  // no version row after a failed set-up
    // The document can be started after a failed set-up, which is how the caller gets an answer
    // with a code in it.
    worker->StartDocument();
    EXPECT_FALSE(worker->ControleerInit());
    EXPECT_NE(worker->Parser()->GetXML().find("<Verwerkingscode>999</Verwerkingscode>"),
              std::string::npos);
}

TEST_P(WorkerInit, UnreachableDatabaseGivesStatus3) {
    // Two causes with the same result: a server that cannot be reached and a driver name that is
    // not known.
    for (const char* verbinding : {"Driver=PGS\nHost=127.0.0.1\nPort=1\nDatabase=zr\nUser=zr\n",
                                   "Driver=Onbekend\nDatabase=zr\n"}) {
        SCOPED_TRACE(verbinding);
        TestHome home(db_, 1);
        // The connection settings are added last, so that they fall in the [Zr] section. That
        // section also names the library, so the service is found and the failure comes at the
        // connection.
        home.SchrijfIni("[KoltServer]\nWebServicesMap=WebServices\n[Log]\nLevel=1\nBestand=" +
                        home.LogBestand().string() +
                        "\n[WebServices]\nZr=1\n[Zr]\nOmschrijving=x\nDll=Zr_Publicatie.dll\n" +
                        verbinding);
        const auto worker = test::MaakWorker();
        EXPECT_EQ(worker->FoutStatus(), kFoutDatabase);
        // Unlike with an unknown service, the data module exists here but is not connected. Code
        // that uses it has to test Connected() too.
        ASSERT_NE(worker->Datamodule(), nullptr);
        EXPECT_FALSE(worker->Datamodule()->Connected());
        const auto regels = home.LogRegels();
        EXPECT_TRUE(BevatOpVolgorde(
            regels, {"TPublicatieZaroWorker - maak datamodule", "TPublicatieZaroWorker - fout"}));
        EXPECT_EQ(std::count(regels.begin(), regels.end(),
                             "TPublicatieZaroWorker - ok datamodule aangemaakt en connection "
                             "aanwezig"),
                  0);
        worker->StartDocument();
        EXPECT_FALSE(worker->ControleerDetailInvoer("", "B"));  // the set-up wins over the input
        // An empty key would give status 4 and code 300. The earlier status 3 stays, and the key
        // is not even reported in the log.
        EXPECT_EQ(worker->FoutStatus(), kFoutDatabase);
        EXPECT_NE(worker->Parser()->GetXML().find("<Verwerkingscode>200</Verwerkingscode>"),
                  std::string::npos);
        const auto daarna = home.LogRegels();
        EXPECT_EQ(std::count(daarna.begin(), daarna.end(),
                             "TPublicatieZaroWorker - Foute invoer: sleutel is leeg"),
                  0);
    }
}

// A failed read is not repeated by later workers. The first gets status 1, the next finds the
// published configuration without services and gets status 2. Only after SchrijfIni does a new
// worker succeed.
TEST_P(WorkerInit, MissingIniGivesStatus1ThenStatus2) {
    TestHome home(db_, 1);
    // The home has already written the file, so it is removed before the first worker looks for
    // it.
    std::filesystem::remove(home.Folder() / kKoltIni);
    const auto eerste = test::MaakWorker();
    EXPECT_EQ(eerste->FoutStatus(), kFoutConfiguratie);
    EXPECT_EQ(eerste->Datamodule(), nullptr);
    ASSERT_NE(eerste->Parser(), nullptr);
    eerste->StartDocument();
    // The dates are valid, so the refusal comes from the set-up alone.
    EXPECT_FALSE(eerste->ControleerLijstInvoer("2009-01-01", "2009-01-31"));
    EXPECT_NE(eerste->Parser()->GetXML().find("<Verwerkingscode>100</Verwerkingscode>"),
              std::string::npos);
    EXPECT_EQ(eerste->FoutStatus(), kFoutConfiguratie);
    // The failed configuration stays published: later workers find no service in it.
    ASSERT_NE(zr::Configuratie::Huidige(), nullptr);
    EXPECT_EQ(test::MaakWorker()->FoutStatus(), kFoutService);
    home.SchrijfIni(home.StandaardIni());  // also releases the failed configuration
    EXPECT_EQ(test::MaakWorker()->FoutStatus(), kFoutGeen);
}

TEST_P(WorkerInit, PublishedConfigurationIsUsedUnchanged) {
    TestHome home(db_, 0);
    EXPECT_EQ(test::MaakWorker()->FoutStatus(), kFoutGeen);
    // If the second worker read the file again, it would get status 1, as in the test above.
    std::filesystem::remove(home.Folder() / kKoltIni);  // not read again
    EXPECT_EQ(test::MaakWorker()->FoutStatus(), kFoutGeen);
}

// Six threads make three workers each, so 18 set-ups must succeed. The log is created once, which
// shows that the threads do not each load a configuration of their own.
TEST_P(WorkerInit, ConcurrentSetUpsShareOneConfiguration) {
    TestHome home(db_, 1);
    constexpr int kThreads = 6;
    std::vector<std::thread> threads;
    // Atomic because the threads raise it at the same time. The outcome is compared after they
    // have ended.
    std::atomic<int> klaar{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i) {
                if (test::MaakWorker()->FoutStatus() == kFoutGeen) ++klaar;
            }
        });
    }
    // The threads use variables of this function by reference, so they must have ended before the
    // counter and the log are read and before the function returns.
    for (auto& t : threads) t.join();
    EXPECT_EQ(klaar, kThreads * 3);
    const auto regels = home.LogRegels();
    EXPECT_EQ(std::count(regels.begin(), regels.end(), "Created New Log File"), 1);
    EXPECT_EQ(std::count(regels.begin(), regels.end(),
                         "TPublicatieZaroWorker - ok datamodule aangemaakt en connection aanwezig"),
              kThreads * 3);
}

// Repeats the set-up tests for each available backend. The plain TEST cases above run once, as
// they use no database.
INSTANTIATE_TEST_SUITE_P(Backends, WorkerInit, ::testing::ValuesIn(test::AvailableBackends()),
                         test::BackendParamName);

}  // namespace
}  // namespace zr
