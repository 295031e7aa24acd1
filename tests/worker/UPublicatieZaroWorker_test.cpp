/*
 * Tests the checks that TPublicatieZaroWorker makes before a list or detail operation, and the way
 * it reads its settings. A test stores rows in the database first and then takes a new worker from
 * Worker(), because a worker keeps the settings it has read. The outcome is judged by the check's
 * return value, the Verwerkingscode in the XML document and the lines in the log. A document
 * starts at 999 and a passed check leaves that code alone, so 999 means "not refused" here, while
 * a refusal puts 204, 300, 701 or 711 in its place.
 */
#include "worker/UPublicatieZaroWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "data/UObjPerceeladres.h"
#include "infrastructure/ULog.h"
#include "support/TestWorker.h"

namespace zr {
namespace {

using test::TestDatabase;
using test::TestHome;
using test::ZetInstelling;

const std::string kDeclaratie = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n";

// Today in the form of the envelope's Datum element, for example 2009-01-31.
std::string Vandaag() {
    return FormatDateTime("yyyy-mm-dd", Today());
}

// The Verwerkingscode of the worker's document as written.
std::string Code(TPublicatieZaroWorker& worker) {
    const std::string& xml = worker.Parser()->GetXML();
    const std::size_t begin = xml.find("<Verwerkingscode>");
    const std::size_t einde = xml.find("</Verwerkingscode>");
    if (begin == std::string::npos || einde == std::string::npos) return "<none>";
    // The opening tag is 17 characters long. With the tag at position 0 and the value 999, einde
    // is 20 and the length becomes 20 - 0 - 17 = 3.
    return xml.substr(begin + 17, einde - begin - 17);
}

// Holds one database and one home for each test. Both are built anew per test, so dropped tables
// and changed rows do not reach the next one.
class Checks : public ::testing::TestWithParam<test::Backend> {
  protected:
    // A worker set up on the database with its document started, as the operations begin.
    std::unique_ptr<TPublicatieZaroWorker> Worker() {
        auto worker = test::MaakWorker();
        // An expectation and not an assertion, since a function that returns a value cannot use
        // ASSERT_EQ. The document is started even when the set-up went wrong.
        EXPECT_EQ(worker->FoutStatus(), kFoutGeen);
        worker->StartDocument();
        return worker;
    }
    // Compares whole lines including the class prefix, so a text that is only part of a logged
    // line does not count.
    bool Gelogd(const std::string& tekst) const {
        const auto regels = home_->LogRegels();
        return std::find(regels.begin(), regels.end(), "TPublicatieZaroWorker - " + tekst) !=
               regels.end();
    }
    void Publicatie(const char* item, const char* soort, std::optional<std::string> waarde) {
        ZetInstelling(db_, kPublicatieSectie, item, soort, std::move(waarde));
    }

    // Declared before home_, because home_ is built from it and must be destroyed first.
    TestDatabase db_{GetParam()};
    // A pointer, so that ListInput can replace the home halfway through a test.
    std::unique_ptr<TestHome> home_ = std::make_unique<TestHome>(db_, 4);
};

// The envelope starts with code 999, so an operation that stops halfway does not look like a
// success.
TEST_P(Checks, StartDocumentWritesTheEnvelope) {
    auto worker = Worker();
    EXPECT_EQ(worker->Parser()->GetXML(),
              kDeclaratie + "<Document><Versie>3.2</Versie><Datum>" + Vandaag() +
                  "</Datum><Verwerkingscode>999</Verwerkingscode></Document>");
    // The second status replaces the first: 300 is gone and 701 remains. The code is rewritten
    // where it stands, so it still comes before Na, which was added between the two calls.
    worker->SetFout(kFoutInvoer);
    worker->Parser()->AddValue(nullptr, "Na", "x");
    worker->SetFout(kFoutModules);
    EXPECT_EQ(worker->Parser()->GetXML(),
              kDeclaratie + "<Document><Versie>3.2</Versie><Datum>" + Vandaag() +
                  "</Datum><Verwerkingscode>701</Verwerkingscode><Na>x</Na></Document>");
}

// The lowest version accepted here is 3.1.2. Parts are compared as numbers: 3.1.10 passes because
// 10 is more than 2, where a text comparison would refuse it. The two-part 3.10 and an empty
// version are refused.
TEST_P(Checks, DatabaseVersion) {
    const struct {
        const char* versie;
        bool ok;
    } cases[] = {{"3.1.2", true},  {"3.2.0", true}, {"3.1.10", true}, {"3.1.1", false},
                 {"3.0.9", false}, {"3.10", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.versie);
        db_.Exec(std::string("UPDATE VWADM_DATABASE_INFO SET DATABASEVERSIE = '") + c.versie + "'");
        // The worker is made after the update, so that it meets the version of this case.
        auto worker = Worker();
        EXPECT_EQ(worker->ControleerInit(), c.ok);
        EXPECT_EQ(Code(*worker), c.ok ? "999" : "204");
        EXPECT_EQ(worker->FoutStatus(), c.ok ? kFoutGeen : kFoutVersie);
    }
}

// A database error is thrown to the caller and is not turned into a status. The code keeps the 999
// that StartDocument wrote. Worker() still expects kFoutGeen, so the set-up itself must survive
// the missing settings table.
TEST_P(Checks, FailingSettingsQueryLeaves999) {
    db_.Exec("DROP TABLE TBINITIALISATIE");
    auto worker = Worker();
    EXPECT_THROW(worker->ControleerLijstInvoer("2009-01-01", "2009-01-31"), db::DbError);
    EXPECT_EQ(Code(*worker), "999");
    EXPECT_FALSE(worker->HeeftFout());
}

// The arguments are valid, so the exception can only come from the version query. This shows that
// the detail check looks at the database version too.
TEST_P(Checks, FailingVersionQueryLeaves999) {
    db_.Exec("DROP TABLE VWADM_DATABASE_INFO");
    auto worker = Worker();
    EXPECT_THROW(worker->ControleerDetailInvoer("1", "B"), db::DbError);
    EXPECT_EQ(Code(*worker), "999");
}

struct LijstCase {
    const char* naam;
    const char* vanaf;
    const char* totmet;
    const char* ondergrens;  // nullptr: no DatumOndergrens row
    const char* code;        // "999": passed (the operation writes "0" itself)
    const char* logregel;    // expected input log line, or nullptr
};

// The rows fix the order of the checks: both dates must be readable before the lower bound is
// looked at. In the last row the start of 1800 lies before the bound of 2009, yet month 13 in the
// end date decides and gives 300. With two bad dates only the first is reported. An end before the
// start is accepted, and so is a start exactly on the bound.
const LijstCase kLijstCases[] = {
    {"valid period", "2009-01-01", "2009-01-31", nullptr, "999", nullptr},
    {"end before start", "2009-01-01", "2008-12-31", nullptr, "999", nullptr},
    {"short start", "2009-1-1", "2009-01-31", nullptr, "300", "Foute invoer : 2009-1-1"},
    {"no such end", "2009-01-01", "2009-02-30", nullptr, "300", "Foute invoer : 2009-02-30"},
    {"both wrong", "x", "y", nullptr, "300", "Foute invoer : x"},
    {"start on bound", "2009-01-01", "2009-01-31", "2009-01-01", "999", nullptr},
    {"day before bound", "2008-12-31", "2009-01-31", "2009-01-01", "711",
     "Ondergrens opgevraagde periode: 01-01-2009"},
    {"default bound passes", "1900-01-01", "1900-01-02", nullptr, "999", nullptr},
    {"before default bound", "1899-12-31", "1900-01-02", nullptr, "711",
     "Ondergrens opgevraagde periode: 01-01-1900"},
    {"bad input before bound", "1800-01-01", "1800-13-01", "2009-01-01", "300",
     "Foute invoer : 1800-13-01"},
};

TEST_P(Checks, ListInput) {
    for (const LijstCase& c : kLijstCases) {
        SCOPED_TRACE(c.naam);
        db_.Exec("DELETE FROM TBINITIALISATIE");
        // Destroys the old home before the new one is built. A plain assignment would build the
        // new one while the old one still exists.
        home_.reset();
        home_ = std::make_unique<TestHome>(db_, 4);
        // The test for null is needed, because a std::string may not be made from a null pointer.
        if (c.ondergrens != nullptr) Publicatie("DatumOndergrens", "D", c.ondergrens);
        auto worker = Worker();
        const bool ok = worker->ControleerLijstInvoer(c.vanaf, c.totmet);
        // A passed check returns true and leaves 999, so the expected code also gives the expected
        // result.
        EXPECT_EQ(ok, std::string(c.code) == "999");
        EXPECT_EQ(Code(*worker), c.code);
        EXPECT_TRUE(Gelogd("Invoerbericht_zr_getpublicatie_lijst"));
        EXPECT_TRUE(Gelogd(std::string(c.vanaf) + " " + c.totmet));
        // The null test comes first because Gelogd takes a std::string. The text after << is used
        // only on failure, and then logregel is not null.
        EXPECT_TRUE(c.logregel == nullptr || Gelogd(c.logregel)) << c.logregel;
        // The dates are kept after a refusal as well. For an unreadable text such as "x" this is
        // the zero date.
        EXPECT_EQ(worker->DatumVanaf(), TZaroWorker2::StrToDatum(c.vanaf));
        EXPECT_EQ(worker->DatumTotMet(), TZaroWorker2::StrToDatum(c.totmet));
    }
}

// A passed check closes with a line that holds the class prefix and an empty message. Code that
// reads the last log line has to expect this.
TEST_P(Checks, ListInputLogsAnEmptyLineWhenPassed) {
    auto worker = Worker();
    ASSERT_TRUE(worker->ControleerLijstInvoer("2009-01-01", "2009-01-31"));
    const auto regels = home_->LogRegels();
    ASSERT_FALSE(regels.empty());
    EXPECT_EQ(regels.back(), "TPublicatieZaroWorker - ");
}

// The key is checked before the module, so an empty key with module "x" reports only the key. A
// key of blanks or a tab counts as empty. The module must be exactly one of B, H, M, O and W:
// lower case, a leading blank or two letters are refused.
TEST_P(Checks, DetailInput) {
    const struct {
        const char* sleutel;
        const char* module;
        const char* logregel;  // nullptr: passes
    } cases[] = {
        {"12", "B", nullptr},
        {"12", "H", nullptr},
        {"12", "M", nullptr},
        {"12", "O", nullptr},
        {"12", "W", nullptr},
        {"abc", "B", nullptr},  // the key is read as a number by the operation itself
        {"", "B", "Foute invoer: sleutel is leeg"},
        {"   ", "B", "Foute invoer: sleutel is leeg"},
        {"\t", "B", "Foute invoer: sleutel is leeg"},
        {"12", "b", "Foute invoer: module voldoet niet"},
        {"12", "BO", "Foute invoer: module voldoet niet"},
        {"12", " B", "Foute invoer: module voldoet niet"},
        {"12", "", "Foute invoer: module voldoet niet"},
        {"12", "X", "Foute invoer: module voldoet niet"},
        {"", "x", "Foute invoer: sleutel is leeg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sleutel) + "/" + c.module);
        auto worker = Worker();
        EXPECT_EQ(worker->ControleerDetailInvoer(c.sleutel, c.module), c.logregel == nullptr);
        EXPECT_EQ(Code(*worker), c.logregel == nullptr ? "999" : "300");
        EXPECT_TRUE(Gelogd("Invoerbericht_zr_getpublicatie_detail"));
        // One of the keys is a tab, so the input is looked for in the form EscapeLogData gives it.
        EXPECT_TRUE(Gelogd(EscapeLogData(std::string(c.sleutel) + " " + c.module)));
        EXPECT_TRUE(c.logregel == nullptr || Gelogd(c.logregel));
    }
}

// The value is put in upper case, blanks are skipped, duplicates dropped and the letters set in
// the fixed order B, O, M, H, W. "WHMOB" thus becomes "BOMHW" and "  hh  " becomes "H". One other
// character, even a comma, refuses the whole value. There is no default, so a missing, null or
// blank setting gives 701.
TEST_P(Checks, ModulesSetting) {
    const struct {
        std::optional<std::string> waarde;  // nullopt: no row
        // Decides whether a row is stored. With rij true and a nullopt waarde the row is there but
        // has no value.
        bool rij;
        const char* modules;  // nullptr: refused with 701
    } cases[] = {
        {"b o m", true, "BOM"}, {"WHMOB", true, "BOMHW"},      {"  hh  ", true, "H"},
        {"BBW", true, "BW"},    {"B,O", true, nullptr},        {"BX", true, nullptr},
        {"   ", true, nullptr}, {std::nullopt, true, nullptr}, {std::nullopt, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waarde.value_or("<null>") + (c.rij ? "" : " (no row)"));
        db_.Exec("DELETE FROM TBINITIALISATIE WHERE upper(DVITEM) = 'MODULES'");
        // The section is stored in lower case and the item in upper case. The passing cases show
        // that the lookup finds them in this form.
        if (c.rij) ZetInstelling(db_, "ruvo-publicatielijst", "MODULES", "S", c.waarde);
        auto worker = Worker();
        EXPECT_EQ(worker->ControleerModules(), c.modules != nullptr);
        // A refusal leaves no part of the value behind: "BX" gives an empty text and not "B".
        EXPECT_EQ(worker->Modules(), c.modules != nullptr ? c.modules : "");
        EXPECT_EQ(Code(*worker), c.modules != nullptr ? "999" : "701");
        EXPECT_TRUE(Gelogd("Controle modules"));
    }
}

// More lenient than the modules: unknown characters are dropped and do not refuse the value, so
// "PX" gives "P" and "M,A" gives "AM". A missing, null or blank setting means all four, AVPM. A
// value with only unknown characters, such as "x", gives an empty text and not that default.
TEST_P(Checks, CategoriesSetting) {
    const struct {
        std::optional<std::string> waarde;
        bool rij;
        const char* categorieen;
    } cases[] = {
        {std::nullopt, false, "AVPM"}, {std::nullopt, true, "AVPM"},
        {"  ", true, "AVPM"},          {"PX", true, "P"},
        {"mapv", true, "AVPM"},        {"x", true, ""},
        {"M,A", true, "AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waarde.value_or("<null>"));
        db_.Exec("DELETE FROM TBINITIALISATIE WHERE DVITEM = 'Categorieen'");
        if (c.rij) Publicatie("Categorieen", "S", c.waarde);
        auto worker = Worker();
        // The check passes for each of these values, also when no category is left.
        EXPECT_TRUE(worker->ControleerCategorieen());
        EXPECT_EQ(worker->Categorieen(), c.categorieen);
        EXPECT_EQ(Code(*worker), "999");
    }
    EXPECT_TRUE(Gelogd("Controle categorieen"));
}

TEST_P(Checks, SettingReaders) {
    auto worker = Worker();
    // No settings have been stored yet, so these three are the defaults.
    EXPECT_EQ(worker->DatumOndergrens(), *EncodeDate(1900, 1, 1));
    EXPECT_TRUE(worker->AanvragerPubliceren());
    EXPECT_EQ(worker->CoordinatenSysteem(), "R");

    const struct {
        std::optional<std::string> logic;
        bool publiceren;
    } aanvrager[] = {{"F", false}, {"f", true}, {"T", true}, {"", true}, {std::nullopt, true}};
    // Only a capital F switches publication off. A lower-case f, an empty value and null all leave
    // it on.
    for (const auto& c : aanvrager) {
        db_.Exec("DELETE FROM TBINITIALISATIE WHERE DVITEM = 'AanvragerPubliceren'");
        Publicatie("AanvragerPubliceren", "L", c.logic);
        // Takes a new worker for each value, since the outer one has already read this section.
        EXPECT_EQ(Worker()->AanvragerPubliceren(), c.publiceren) << c.logic.value_or("<null>");
    }

    const struct {
        const char* waarde;
        const char* stelsel;
    } stelsels[] = {{"WGS84", "W"}, {"wgs84", "W"}, {"RD", "R"}, {" WGS84", "R"}, {"", "R"}};
    // WGS84 is recognised in upper and lower case, but not with a blank in front. Other values
    // fall back to "R".
    for (const auto& c : stelsels) {
        db_.Exec("DELETE FROM TBINITIALISATIE WHERE DVSECTIE = 'Programma'");
        ZetInstelling(db_, "Programma", "Coordinaten", "S", c.waarde);
        EXPECT_EQ(Worker()->CoordinatenSysteem(), c.stelsel) << c.waarde;
    }
    // The last case left an empty Coordinaten value, so the list check settles on "R". Stelsel()
    // is asked only after that check has run.
    worker = Worker();
    ASSERT_TRUE(worker->ControleerLijstInvoer("2009-01-01", "2009-01-31"));
    EXPECT_EQ(worker->Stelsel(), "R");
    db_.Exec("DELETE FROM TBINITIALISATIE WHERE DVSECTIE = 'Programma'");
    // Section, item and value all differ in case from the rows above and still give "W".
    ZetInstelling(db_, "PROGRAMMA", "coordinaten", "S", "Wgs84");
    auto tweede = Worker();
    ASSERT_TRUE(tweede->ControleerLijstInvoer("2009-01-01", "2009-01-31"));
    EXPECT_EQ(tweede->Stelsel(), "W");

    Publicatie("DatumOndergrens", "D", "2005-06-07");
    EXPECT_EQ(Worker()->DatumOndergrens(), *EncodeDate(2005, 6, 7));
}

// A worker serves one call: it reads each settings section once and keeps what it read, so a
// change made meanwhile reaches the next call, not the rest of this one. The version row it
// writes itself is not missed.
TEST_P(Checks, OneCallReadsItsSettingsOnce) {
    auto worker = Worker();
    EXPECT_TRUE(worker->AanvragerPubliceren());
    Publicatie("AanvragerPubliceren", "L", "F");
    // This item has not been asked for yet, but it lies in the section that was read for
    // AanvragerPubliceren. The worker therefore still answers with the default of 1900.
    Publicatie("DatumOndergrens", "D", "2005-06-07");
    EXPECT_TRUE(worker->AanvragerPubliceren());
    EXPECT_EQ(worker->DatumOndergrens(), *EncodeDate(1900, 1, 1));
    EXPECT_FALSE(Worker()->AanvragerPubliceren());

    // Writing the version row makes the worker read the section again, so the F stored earlier now
    // takes effect too.
    ASSERT_TRUE(worker->Verbonden().SchrijfVersieRij(kPublicatieSectie, "9.9"));
    EXPECT_FALSE(worker->AanvragerPubliceren());
    EXPECT_EQ(worker->Verbonden().LeesTekst(kPublicatieSectie, "Versienummer"), "9.9");
}

// T in either case hides the number, while X, an empty value and null do not. This differs from
// AanvragerPubliceren, where a lower-case f is not accepted. The two settings work separately:
// with "t" and "F", 0 becomes empty and 9999 stays.
TEST_P(Checks, HouseNumberSettings) {
    const struct {
        std::optional<std::string> nul, negens;
        const char* na0;
        const char* na9999;
    } cases[] = {
        {"T", "T", "", ""},
        {"t", "F", "", "9999"},
        {"F", "t", "0", ""},
        {"X", "", "0", "9999"},
        {std::nullopt, std::nullopt, "0", "9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nul.value_or("<null>") + "/" + c.negens.value_or("<null>"));
        db_.Exec("DELETE FROM TBINITIALISATIE WHERE DVITEM LIKE 'GeenNummer%'");
        Publicatie("GeenNummer0", "L", c.nul);
        Publicatie("GeenNummer9999", "L", c.negens);
        auto worker = Worker();
        ASSERT_TRUE(worker->ControleerInit());
        EXPECT_EQ(worker->HuisnummerTekst("0"), c.na0);
        EXPECT_EQ(worker->HuisnummerTekst("9999"), c.na9999);
        // The whole text is compared, not its numeric value, so "00" is kept even when 0 is
        // hidden.
        EXPECT_EQ(worker->HuisnummerTekst("00"), "00");
        EXPECT_EQ(worker->HuisnummerTekst("12"), "12");
        EXPECT_EQ(worker->HuisnummerTekst(""), "");
    }
}

TEST_P(Checks, InitAndVersionRowAfterFailedSetUp) {
    home_->SchrijfIni(home_->StandaardIni());
    // Calls MaakWorker directly because Worker() expects a set-up without errors. The getters must
    // still answer with "R" and empty texts.
    auto worker = test::MaakWorker("Ander.so");
    EXPECT_EQ(worker->Stelsel(), "R");
    EXPECT_EQ(worker->Modules(), "");
    EXPECT_EQ(worker->Categorieen(), "");
    // The parser must exist after a failed set-up as well, because the error answer is written
    // with it.
    ASSERT_NE(worker->Parser(), nullptr);
}

// Runs each test above once for each backend that AvailableBackends() returns.
INSTANTIATE_TEST_SUITE_P(Backends, Checks, ::testing::ValuesIn(test::AvailableBackends()),
                         test::BackendParamName);

}  // namespace
}  // namespace zr
