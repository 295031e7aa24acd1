/*
 * Fills a test database, runs the publication list on it and compares the XML it returns, and the
 * lines it logs, with exact expected text. Each test puts its settings and rows in place first and
 * then calls Lijst, which makes a fresh worker for that one run; Gelogd looks in the log
 * afterwards. A request that is refused still gives a document, with a code and an empty
 * Aanvragen, while a database error during the selection comes out as an exception. The parameter
 * of the tests is the database backend.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/DateTime.h"
#include "publication/list/LijstTestDb.h"
#include "publication/list/UPublicatieLijst.h"
#include "support/StatementLog.h"

namespace zr::test {
namespace {

// The CRLF belongs to the expected text: the document is compared as one string, and this is its
// only line break.
constexpr const char* kDeclaratie = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n";

// Leaves Document open, so the caller adds the rest and the closing tag. Datum is the day of the
// run, which is why the expected header is built here and is not a literal.
std::string Kop(const std::string& code) {
    return std::string(kDeclaratie) + "<Document><Versie>3.2</Versie><Datum>" +
           FormatDateTime("yyyy-mm-dd", Today()) + "</Datum><Verwerkingscode>" + code +
           "</Verwerkingscode>";
}

class LijstTest : public ZaakDbTest {
  protected:
    // The dates are passed as text so that a test can also hand in malformed ones. A call without
    // arguments asks for March 2024, the month the rows of TweeZaken are made for.
    std::string Lijst(const std::string& vanaf = "2024-03-01",
                      const std::string& totmet = "2024-03-31") {
        // Called for its effect only, before the worker is made. FailedSetUpLeavesOutTheMetaBlock
        // writes its own ini before it calls Lijst and counts on that ini still being there for
        // the worker.
        Home();
        const auto worker = MaakWorker();
        return TLijstOperatie(*worker).Voer(vanaf, totmet);
    }
    // Matches a whole log line including the prefix, so a longer line that merely contains the
    // text does not count.
    bool Gelogd(const std::string& regel) {
        const std::vector<std::string> regels = Home().LogRegels();
        return std::find(regels.begin(), regels.end(), "TPublicatieZaroWorker - " + regel) !=
               regels.end();
    }

    // A building case received and decided in March 2024, and an environmental-planning case.
    void TweeZaken() {
        // Given as "W B", while the expected document names "BW" and puts the building case first:
        // the order of the setting is not the order of the output.
        Instelling("Modules", "W B");
        Logisch("GeenNummer0", "T");
        Insert("TBSOORTPLAN",
               {{"DNKEY", "1"}, {"DVIPMOMS", Q("Bouwvergunning")}, {"DLPUBLICEREN", Q("T")}});
        // Key 5 is what DNKEYSOORTOMGVERG of the second case refers to; its IPMType text comes
        // from this row.
        Insert("TBSOORTOMGVERG", {{"DNKEY", "5"},
                                  {"DVIPMOMS", Q("Omgevingsvergunning")},
                                  {"DVSOORTPROC", Q("R")},
                                  {"DLPUBLICEREN", Q("T")}});
        Insert("TBBOUWWERKZ", {{"DNKEY", "3"}, {"DVOMSCHRIJVING", Q("Bouwen")}});
        // The building case carries code V, and with DLVERLEEND on T its IPMFase reads "vergunning
        // verleend".
        Insert("TBAARDBESLUIT", {{"DVCODE", Q("V")}, {"DLVERLEEND", Q("T")}});
        // Reached through DNPERCEELKEY 10 of the building case. The second case names no parcel,
        // so its coordinates and polygon stay empty. The angle brackets check that the polygon is
        // escaped in the XML.
        Insert("TBPERCEELADRESSEN", {{"DNKEY", "10"},
                                     {"DNXCOORDINAAT", "155000"},
                                     {"DNYCOORDINAAT", "463000"},
                                     {"DVGMLPOLYGOON", Q("<gml:Polygon/>")}});
        Insert("VWFRMLOKATIES", {{"DNKEYPERCEELADRESSEN", "10"},
                                 {"DVGEMEENTEID", Q("0363")},
                                 {"DVGEMEENTENAAM", Q("Amsterdam")}});
        // Belongs to case 1 of module B. Case 2 has no row here, so its OLOnummer, DMScode, Status
        // and Inrichting are empty and BezwaarBeroep is false. The lower-case t has to be read as
        // true.
        Insert("VWFRMALLEAANVRAGEN", {{"DNKEYMODULE", "1"},
                                      {"DVMODULE", Q("B")},
                                      {"DVOLONUMMER", Q("OLO-1")},
                                      {"DVDMSZAAKCODE", Q("DMS-1")},
                                      {"DVSTATUS", Q("In behandeling")},
                                      {"DVINRICHTINGNAAM", Q("Bakkerij")},
                                      {"DLBEZWAARBEROEP", Q("t")}});
        // The receipt date, 20 February, lies before the period; the publication date of 5 March
        // puts the case in category A and the decision date of 25 March in category V, so one row
        // gives two entries. The postcode is in lower case on purpose, since the list shows it as
        // 1234AB.
        Insert("VWBOUWVERGOBJSTRSP", {{"DNKEY", "1"},
                                      {"DVBOUWNR", Q("B-2024-1")},
                                      {"DNSOORTPLAN", "1"},
                                      {"DVSOORTPLANOMS", Q("Bouwen")},
                                      {"DNKEYBOUWWERKZ", "3"},
                                      {"DVPUBLBOUWWERK", Q("van een garage")},
                                      {"DDONTVANGSTDATUM", D("2024-02-20")},
                                      {"DDPUBLAANVRG", D("2024-03-05")},
                                      {"DDBESLUITDATUM", D("2024-03-25")},
                                      {"DVAARDBESLUIT", Q("Verleend")},
                                      {"DVCODEAARDBESLUIT", Q("V")},
                                      {"DNPERCEELKEY", "10"},
                                      {"DVOBJSTRAAT", Q("Dorpsstraat")},
                                      {"DVOBJHUISNUMMER", Q("0")},
                                      {"DVOBJHUISLETTER", Q("a")},
                                      {"DVOBJHUISNRTOEVOEG", Q("bis")},
                                      {"DVOBJHUISNRINFO", Q("achter")},
                                      {"DVOBJPOSTCODE", Q("1234ab")},
                                      {"DVOBJPLAATS", Q("Amsterdam")},
                                      {"DVSECTIE", Q("K")},
                                      {"DVPERCEELNUMMER", Q("123")},
                                      {"DVIDENTIFICATIECODE", Q("0363010000012345")},
                                      {"DVDEFKADGEM", Q("ASD01")},
                                      {"DVGEMCODE", Q("0363")}});
        Insert("TBSRTTOESTEMMING", {{"DNKEY", "1"}, {"DVIPMACTIVITEIT", Q("Kappen")}});
        // Links case 2 to the activity "Kappen", which becomes IPMActiviteit, an element the
        // building case does not have.
        Insert("TBTOESTEMMINGEN", {{"DNKEYOMGVERGUNNINGEN", "2"}, {"DNKEYSRTTOESTEMMING", "1"}});
        // Published on 2 March and without a decision date, so this case appears once, in category
        // A, in the phase "aanvraag ontvangen".
        Insert("VWOMGVERGOBJSTRAAT", {{"DNKEY", "2"},
                                      {"DVZAAKCODE", Q("W-1")},
                                      {"DNKEYSOORTOMGVERG", "5"},
                                      {"DVSOORTAANVRAAG", Q("Regulier")},
                                      {"DVSOORTPROC", Q("R")},
                                      {"DVAANVRAAGNAAM", Q("Kappen van een boom")},
                                      {"DDAANVRAAG", D("2024-03-01")},
                                      {"DDPUBLAANVRG", D("2024-03-02")},
                                      {"DVOBJSTRAAT", Q("Laan")},
                                      {"DVOBJHUISNUMMER", Q("9999")},
                                      {"DVGEMCODE", Q("0363")}});
    }
};

TEST_P(LijstTest, WholeDocumentOfTwoModules) {
    TweeZaken();
    // Shared by both entries of the building case. House number 0 is expected as an empty element.
    const std::string bouwAdres =
        "<Perceeladresgegevens><LokatieStraat>Dorpsstraat</LokatieStraat><LokatieHuisnummer/>"
        "<LokatieHuisletter>a</LokatieHuisletter>"
        "<LokatieHuisnummertoevoeging>bis</LokatieHuisnummertoevoeging>"
        "<LokatieHuisnrinfo>achter</LokatieHuisnrinfo><LokatiePostcode>1234AB</LokatiePostcode>"
        "<LokatiePlaats>Amsterdam</LokatiePlaats><X_coordinaat>155000</X_coordinaat>"
        "<Y_coordinaat>463000</Y_coordinaat><Identificatienr>0363010000012345</Identificatienr>"
        "<KadGemeente>ASD01</KadGemeente><KadSectie>K</KadSectie><KadPerceelnr>123</KadPerceelnr>"
        "<Polygoon>&lt;gml:Polygon/&gt;</Polygoon><GemeenteCode>0363</GemeenteCode>"
        "<GemeenteNaam>Amsterdam</GemeenteNaam></Perceeladresgegevens>";
    // Also the same in both entries: the category A entry already shows the decision date and the
    // granted phase, because these describe the case and not the category.
    const std::string bouwZaak =
        "<VergunningGegevens><Zaaknummer>1</Zaaknummer><Zaakcode>B-2024-1</Zaakcode>"
        "<Activiteit>Bouwen van een garage</Activiteit><Ontvangstdatum>2024-02-20</Ontvangstdatum>"
        "<Ontwerpbesluitdatum/><Besluitdatum>2024-03-25</Besluitdatum>"
        "<IPMType>Bouwvergunning</IPMType><IPMFase>vergunning verleend</IPMFase>"
        "<OLOnummer>OLO-1</OLOnummer><DMScode>DMS-1</DMScode><Status>In behandeling</Status>"
        "<Inrichting>Bakkerij</Inrichting><BezwaarBeroep>true</BezwaarBeroep></VergunningGegevens>";
    // Shows what missing data looks like: the elements stay, but empty, except the postcode, which
    // becomes a question mark. House number 9999 is kept as it is.
    const std::string omgeving =
        "<Aanvraag><Indeling><Module>W</Module><Categorie>A</Categorie><Soort>Regulier</Soort>"
        "</Indeling><Perceeladresgegevens><LokatieStraat>Laan</LokatieStraat>"
        "<LokatieHuisnummer>9999</LokatieHuisnummer><LokatieHuisletter/>"
        "<LokatieHuisnummertoevoeging/><LokatieHuisnrinfo/><LokatiePostcode>?</LokatiePostcode>"
        "<LokatiePlaats/><X_coordinaat/><Y_coordinaat/><Identificatienr/><KadGemeente/>"
        "<KadSectie/><KadPerceelnr/><Polygoon/><GemeenteCode/><GemeenteNaam/>"
        "</Perceeladresgegevens><VergunningGegevens><Zaaknummer>2</Zaaknummer>"
        "<Zaakcode>W-1</Zaakcode><Activiteit>Kappen van een boom</Activiteit>"
        "<Ontvangstdatum>2024-03-01</Ontvangstdatum><Ontwerpbesluitdatum/><Besluitdatum/>"
        "<IPMType>Omgevingsvergunning</IPMType><IPMActiviteit>Kappen</IPMActiviteit>"
        "<IPMFase>aanvraag ontvangen</IPMFase><OLOnummer/><DMScode/><Status/><Inrichting/>"
        "<BezwaarBeroep>false</BezwaarBeroep></VergunningGegevens></Aanvraag>";
    const std::string verwacht =
        Kop("0") + "<DatumVanaf>2024-03-01</DatumVanaf><DatumTotMet>2024-03-31</DatumTotMet>" +
        Meta("R", "BW", "AVPM") + "<Aanvragen>" +
        "<Aanvraag><Indeling><Module>B</Module><Categorie>A</Categorie><Soort>Bouwen</Soort>"
        "</Indeling>" +
        bouwAdres + bouwZaak + "</Aanvraag>" +
        "<Aanvraag><Indeling><Module>B</Module><Categorie>V</Categorie><Soort>Bouwen</Soort>"
        "</Indeling>" +
        bouwAdres + bouwZaak + "</Aanvraag>" + omgeving + "</Aanvragen></Document>";
    EXPECT_EQ(Lijst(), verwacht);
    EXPECT_TRUE(Gelogd("Er is een publicatielijst"));
    EXPECT_TRUE(Gelogd("klaar : StatusSoort = Verwerkt"));
}

// Over ODBC (Oracle, SQL Server with a case-sensitive collation) every statement the list sends
// has its names in upper case, as the database logged them.
TEST_P(LijstTest, OverOdbcEveryStatementHasItsNamesInUpperCase) {
    if (GetParam() != Backend::Odbc) GTEST_SKIP() << "ODBC only";
    TweeZaken();
    // Made after the rows are inserted and before the run, as it is the statements of the list
    // that are to be checked.
    const StatementLog log(Database());
    Lijst();
    const std::vector<std::string> statements = log.Statements();
    for (const std::string& statement : statements) {
        // Text values may hold lower case, so only what stands outside the literals is tested.
        const std::string namen = OutsideLiterals(statement);
        EXPECT_TRUE(std::none_of(namen.begin(), namen.end(), [](char c) {
            return c >= 'a' && c <= 'z';
        })) << statement;
    }
    // Without this an empty log would pass, as the loop above would then check nothing.
    EXPECT_GE(statements.size(), 10u);
}

// An empty result is not an error: the code stays 0, the Meta block is filled as usual, and only
// the log line differs from that of a filled list.
TEST_P(LijstTest, NothingToPublishIsProcessedWithAnEmptyList) {
    Instelling("Modules", "B");
    EXPECT_EQ(Lijst("2024-03-01", "2024-03-31"),
              Kop("0") +
                  "<DatumVanaf>2024-03-01</DatumVanaf><DatumTotMet>2024-03-31</DatumTotMet>" +
                  Meta("R", "B", "AVPM") + "<Aanvragen/></Document>");
    EXPECT_TRUE(Gelogd("Niets aanwezig : StatusSoort = Verwerkt"));
}

TEST_P(LijstTest, RefusedRequestsKeepTheEchoAndTheMetaBlock) {
    struct Geval {
        std::string naam;
        std::string vanaf;
        std::string totmet;
        std::string code;
        std::string echo;
        std::string meta;
    };
    // A date that cannot be read is echoed as 1899-12-30, the zero date of a Delphi-style date
    // value, while the other date keeps its own value. The last case is one day below the bound of
    // 2024-01-01 set further on; both its dates are readable and are echoed unchanged.
    const std::vector<Geval> gevallen{
        {"short date", "2024-1-5", "2024-03-31", "300",
         "<DatumVanaf>1899-12-30</DatumVanaf><DatumTotMet>2024-03-31</DatumTotMet>",
         Meta("W", "", "")},
        {"bad end date", "2024-03-01", "2024-02-30", "300",
         "<DatumVanaf>2024-03-01</DatumVanaf><DatumTotMet>1899-12-30</DatumTotMet>",
         Meta("W", "", "")},
        {"before the lower bound", "2023-12-31", "2024-01-31", "711",
         "<DatumVanaf>2023-12-31</DatumVanaf><DatumTotMet>2024-01-31</DatumTotMet>",
         Meta("W", "", "")},
    };
    // A valid setting, so the refusal can only come from the dates. The Meta block still names no
    // modules.
    Instelling("Modules", "B");
    // Written in lower case, yet W is expected in the Meta block: letter case does not matter in
    // this setting.
    Insert("TBINITIALISATIE",
           {{"DVSECTIE", Q("Programma")}, {"DVITEM", Q("Coordinaten")}, {"DVSTRING", Q("wgs84")}});
    Insert("TBINITIALISATIE", {{"DVSECTIE", Q("RuVo-Publicatielijst")},
                               {"DVITEM", Q("DatumOndergrens")},
                               {"DDDATUM", D("2024-01-01")}});
    for (const Geval& geval : gevallen) {
        EXPECT_EQ(Lijst(geval.vanaf, geval.totmet),
                  Kop(geval.code) + geval.echo + geval.meta + "<Aanvragen/></Document>")
            << geval.naam;
        EXPECT_TRUE(Gelogd("Foutcode " + geval.code)) << geval.naam;
    }
}

// The dates are valid and are echoed; the setting alone leads to 701. No coordinate system is set
// here, which gives R.
TEST_P(LijstTest, BadModulesSettingIsRefused) {
    Instelling("Modules", "B,O");
    EXPECT_EQ(Lijst(),
              Kop("701") +
                  "<DatumVanaf>2024-03-01</DatumVanaf><DatumTotMet>2024-03-31</DatumTotMet>" +
                  Meta("R", "", "") + "<Aanvragen/></Document>");
}

// The same coordinate setting gives W in RefusedRequestsKeepTheEchoAndTheMetaBlock. R here shows
// that the version check stopped the run while the default was still in place.
TEST_P(LijstTest, OldDatabaseIsRefusedBeforeTheCoordinateSystemIsRead) {
    Instelling("Modules", "B");
    Insert("TBINITIALISATIE",
           {{"DVSECTIE", Q("Programma")}, {"DVITEM", Q("Coordinaten")}, {"DVSTRING", Q("WGS84")}});
    DatabaseVersie("3.1.1");
    const std::string xml = Lijst();
    EXPECT_EQ(Element(xml, "Verwerkingscode"), "<Verwerkingscode>204</Verwerkingscode>");
    EXPECT_EQ(Element(xml, "coordinaatstelsel"), "<coordinaatstelsel>R</coordinaatstelsel>");
}

TEST_P(LijstTest, ARefusedRequestRunsNoCaseQuery) {
    TweeZaken();
    // Module B is on, so a run that got as far as selecting cases would need this table and fail.
    // Getting code 300 for the short end date shows that the dates are checked first.
    Exec("drop table VWBOUWVERGOBJSTRSP");
    EXPECT_EQ(Element(Lijst("2024-03-01", "2024-3-31"), "Verwerkingscode"),
              "<Verwerkingscode>300</Verwerkingscode>");
}

// An exception during the checks does not reach the caller, unlike one during the selection: the
// document is still made, with code 999 and an empty legenda.
TEST_P(LijstTest, AnExceptionInTheChecksKeepsTheOpenCode) {
    Instelling("Modules", "B");
    Exec("drop table VWADM_DATABASE_INFO");
    const std::string xml = Lijst();
    EXPECT_EQ(Element(xml, "Verwerkingscode"), "<Verwerkingscode>999</Verwerkingscode>");
    EXPECT_EQ(Element(xml, "legenda"), "<legenda/>");
    EXPECT_NE(xml.find("</Meta><Aanvragen/></Document>"), std::string::npos);
    // The refusal is logged as any other: the code and an empty line, nothing in between.
    std::vector<std::string> regels;
    for (const std::string& regel : Home().LogRegels()) {
        if (regel.rfind("TPublicatieZaroWorker - ", 0) == 0) regels.push_back(regel);
    }
    // Has to be an ASSERT, because the iterator arithmetic below needs at least three lines.
    ASSERT_GE(regels.size(), 3u);
    // Only the tail is compared, so earlier lines of the worker may change freely. The last entry
    // is the prefix with an empty text after it, trailing space included.
    EXPECT_EQ(std::vector<std::string>(regels.end() - 3, regels.end()),
              (std::vector<std::string>{"TPublicatieZaroWorker - Test parameter",
                                        "TPublicatieZaroWorker - Foutcode 999",
                                        "TPublicatieZaroWorker - "}));
}

TEST_P(LijstTest, FailedSetUpLeavesOutTheMetaBlock) {
    // The same service, pointed at a database that cannot be opened.
    std::string ini = Home().StandaardIni();
    const auto begin = ini.find("Database=");
    // Replaces the key and its value up to, but not including, the line break, so the other ini
    // lines stay as they are.
    ini.replace(begin, ini.find('\n', begin) - begin, "Database=/geen/map/geen_database");
    Home().SchrijfIni(ini);
    // The dates are echoed here too, but the Meta block is left out altogether, where the other
    // refusals keep it with empty values.
    EXPECT_EQ(Lijst(),
              Kop("200") +
                  "<DatumVanaf>2024-03-01</DatumVanaf><DatumTotMet>2024-03-31</DatumTotMet>"
                  "<Aanvragen/></Document>");
    EXPECT_TRUE(Gelogd("Foutcode 200"));
}

// The checks pass here and the failure comes only when the case data is read. It is then not
// turned into a code: the caller gets the DbError and no document.
TEST_P(LijstTest, ADatabaseErrorWhileSelectingLeavesTheOperation) {
    TweeZaken();
    Exec("drop table VWFRMALLEAANVRAGEN");
    EXPECT_THROW(Lijst(), db::DbError);
}

// TEST_P only defines the tests; they run for the backends the suite is instantiated with.
ZR_DB_TEST_SUITE(LijstTest);

}  // namespace
}  // namespace zr::test
