// A permit database that has exactly the tables, views and columns of the catalogue, nothing
// else: `--check` accepts it, and the list and the detail of every module answer on it. The
// fixture schema of the other tests holds the same columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "data/UCatalogus.h"
#include "data/UModule.h"
#include "service/PublicatieZaroServiceImpl.h"
#include "service/ServiceHome.h"
#include "service/UControle.h"

namespace zr {
namespace {

using Waarden = std::vector<std::pair<std::string, std::string>>;

// Writes a text as an SQL literal. Quotes inside it are not doubled, so tekst must not contain a
// single quote.
std::string Q(const std::string& tekst) {
    return "'" + tekst + "'";
}
// Midnight of a day given as year-month-day: "2024-03-01" becomes '2024-03-01 00:00:00', quotes
// included.
std::string D(const std::string& dag) {
    return Q(dag + " 00:00:00");
}

// The column type the permit database gives a column of this name (its prefix says it).
std::string Type(const std::string& kolom) {
    // The order of these tests matters: the decimal columns must be caught before the DN prefix,
    // or DNXCOORDINAAT would become an INTEGER.
    if (kolom.starts_with("DD")) return "DATE";
    if (kolom == "DFNUMBER2" || kolom == "DNXCOORDINAAT" || kolom == "DNYCOORDINAAT")
        return "NUMERIC";
    if (kolom.starts_with("DN") || kolom == "DFNUMBER1") return "INTEGER";
    // Everything else is text, including the DL flags, which hold 'T' or 'F', and DATABASEVERSIE,
    // whose name has neither of the prefixes above.
    return "VARCHAR(2000)";
}

// Reads the table names out of the fixture's own statements, in their order, so that a table added
// to the schema is picked up here without a second list. A statement that does not match the
// pattern is skipped.
std::vector<std::string> FixtureTabellen() {
    std::vector<std::string> tabellen;
    // The pattern is exact about case and blanks: capitals, single spaces, and a one-word name
    // before the bracket.
    static const std::regex kCreate("CREATE TABLE (\\w+) \\(");
    for (const std::string& statement : test::SchemaStatements()) {
        std::smatch match;
        if (std::regex_search(statement, match, kCreate)) tabellen.push_back(match[1]);
    }
    return tabellen;
}

// Replaces the fixture's tables by the catalogue's, each with exactly its columns.
void AlleenDeCatalogus(const test::TestDatabase& db) {
    // All tables go before the first new one is made, since both sets use the same names and a
    // CREATE would otherwise meet a table that still exists.
    for (const std::string& tabel : FixtureTabellen()) db.Exec("DROP TABLE " + tabel);
    for (const TCatalogusObject& object : Catalogus()) {
        std::string kolommen;
        // The comma goes before a column and only once something is in the list, so none is left
        // at the end.
        for (const std::string& kolom : object.kolommen)
            kolommen += (kolommen.empty() ? "" : ", ") + kolom + " " + Type(kolom);
        db.Exec("CREATE TABLE " + object.naam + " (" + kolommen + ")");
    }
}

// Adds one row. Values are pasted in as SQL, so a number goes in bare while a text needs Q and a
// day needs D. A column that is left out becomes null, because the tables are made without
// defaults.
void Insert(const test::TestDatabase& db, std::string_view tabel, const Waarden& waarden) {
    std::string kolommen;
    std::string lijst;
    for (const auto& [kolom, waarde] : waarden) {
        kolommen += (kolommen.empty() ? "" : ", ") + kolom;
        lijst += (lijst.empty() ? "" : ", ") + waarde;
    }
    db.Exec("INSERT INTO " + std::string(tabel) + " (" + kolommen + ") VALUES (" + lijst + ")");
}

// The key of the one case of a module in VulZaken.
int ZaakSleutel(char module) {
    // These numbers must equal the DNKEY values that VulZaken inserts. The default serves W, but
    // any unknown letter gets 501 as well.
    switch (module) {
        case 'B':
            return 101;
        case 'O':
            return 201;
        case 'H':
            return 301;
        case 'M':
            return 401;
        default:
            return 501;
    }
}

// One case of every module in March 2024, each with an applicant, an architect, a completed
// step and an advice; the building case also with a published procedure, the environment case
// with its decision and draft-decision steps, the planning case with a consent and an
// objection.
void VulZaken(const test::TestDatabase& db) {
    db.Exec("INSERT INTO VWADM_VIEWS (DVNAAM) VALUES ('VWADM_DATABASE_INFO')");
    db.Exec("INSERT INTO VWADM_DATABASE_INFO (DATABASEVERSIE) VALUES ('3.1.2')");
    const std::string sectie(kPublicatieSectie);
    test::ZetInstelling(db, sectie, "Modules", "S", "BOMHW");
    test::ZetInstelling(db, sectie, "Categorieen", "S", "AVPM");
    // The two step names must equal the DVTERMIJNOMSCHRIJVING of the steps given to case 401
    // below; these are the names under which its decision and its draft decision are found.
    test::ZetInstelling(db, sectie, "Stap Milieu Besluit", "S", "Besluit");
    test::ZetInstelling(db, sectie, "Stap Milieu Ontwerpbesluit", "S", "Ontwerp");
    test::ZetInstelling(db, sectie, "BezwaarBeroepPubliceren", "L", "T");
    // Both history sections start in mode 2. The end of the test sets other modes, so the details
    // of all modules are read in this one.
    test::ZetInstelling(db, "RUVO-STATUSINFO", "Procedurestappen", "N2", "2");
    test::ZetInstelling(db, "RUVO-STATUSINFO", "Adviezen", "N2", "2");

    // The rows from here to the contact are what the cases refer to: address 1, kind 1 or KAP,
    // work 1, decision VL, procedure 7 and contact 900. A key changed here must change in the
    // cases too.
    Insert(db, "TB33GEMEENTE", {{"DVGEMEENTECODE", Q("1901")}, {"DVOMSCHRIJVING", Q("Haven")}});
    Insert(db, "TBPERCEELADRESSEN",
           {{"DNKEY", "1"}, {"DNXCOORDINAAT", "155000"}, {"DNYCOORDINAAT", "463000"}});
    Insert(db, "VWFRMLOKATIES",
           {{"DNKEYPERCEELADRESSEN", "1"},
            {"DVGEMEENTEID", Q("1901")},
            {"DVGEMEENTENAAM", Q("Haven")}});
    // Each kind of permit is marked with DLPUBLICEREN 'T', as is the procedure further down.
    Insert(db, "TBSOORTPLAN",
           {{"DNKEY", "1"}, {"DVIPMOMS", Q("Bouwen")}, {"DLPUBLICEREN", Q("T")}});
    Insert(db, "TBSOORTOVVERG", {{"DVCODE", Q("KAP")}, {"DLPUBLICEREN", Q("T")}});
    Insert(db, "TBSOORTHORVERG", {{"DNKEY", "1"}, {"DLPUBLICEREN", Q("T")}});
    Insert(db, "TBSOORTMILVERG",
           {{"DNKEY", "1"}, {"DVOMSCHRIJVING", Q("Vergunning")}, {"DLPUBLICEREN", Q("T")}});
    Insert(db, "TBSOORTOMGVERG",
           {{"DNKEY", "1"}, {"DVSOORTPROC", Q("R")}, {"DLPUBLICEREN", Q("T")}});
    Insert(db, "TBBOUWWERKZ", {{"DNKEY", "1"}, {"DVOMSCHRIJVING", Q("Aanbouw")}});
    Insert(db, "TBOVWERKZ", {{"DNKEY", "1"}, {"DVOMSCHRIJVING", Q("Kappen")}});
    Insert(db, "TBHORSRTONDERNEMING", {{"DNKEY", "1"}, {"DVOMSCHRIJVING", Q("café")}});
    Insert(db, "TBAARDBESLUIT", {{"DVCODE", Q("VL")}, {"DLVERLEEND", Q("T")}});
    Insert(db, "TBPROCEDURES",
           {{"DNKEY", "7"},
            {"DNVOLGNR", "10"},
            {"DVPROCNAAM", Q("Regulier")},
            {"DLPUBLICEREN", Q("T")},
            {"DVVANTOEPOP", Q("B")}});
    // The architect that all modules share: the loop at the end links this contact to each case
    // under the address kind ARC.
    Insert(db, "TBCONTACTADRESSEN", {{"DNKEY", "900"}, {"DVACHTERNAAM", Q("Ontwerper")}});

    // Carries dates for the application, the decision and the procedure, so the list shows this
    // one case three times: BA 101, BV 101 and BP 101.
    Insert(db, "VWBOUWVERGOBJSTRSP",
           {{"DNKEY", "101"},
            {"DVBOUWNR", Q("B-101")},
            {"DNSOORTPLAN", "1"},
            {"DNKEYBOUWWERKZ", "1"},
            {"DDONTVANGSTDATUM", D("2024-03-01")},
            {"DDPUBLAANVRG", D("2024-03-02")},
            {"DDBESLUITDATUM", D("2024-03-20")},
            {"DVCODEAARDBESLUIT", Q("VL")},
            {"DDPUBLPROC", D("2024-03-10")},
            {"DNPERCEELKEY", "1"},
            {"DVOBJSTRAAT", Q("Kerkstraat")}});
    // An open step: it is in use and has a deadline but no DDAFGEHANDELD, unlike the step of case
    // 102 below.
    Insert(db, "TBTERMIJNBEWSTAPPEN",
           {{"DNKEYBOUWVERGUNNINGEN", "101"},
            {"DNKEYORGPROCEDURE", "7"},
            {"DNVOLGNR", "1"},
            {"DDDEADLINE", D("2024-04-01")},
            {"DLINGEBRUIK", Q("T")},
            {"DVVOORWAARDEJN", Q("N")}});
    // A second building case whose current procedure comes from a handled step.
    Insert(db, "VWBOUWVERGOBJSTRSP",
           {{"DNKEY", "102"},
            {"DVBOUWNR", Q("B-102")},
            {"DNSOORTPLAN", "1"},
            {"DDPUBLPROC", D("2024-03-11")},
            {"DNPERCEELKEY", "1"}});
    // This step has a handled date and no deadline. Case 102 itself has only a procedure date, so
    // it appears once in the list, as BP 102, and ZaakSleutel does not give its key.
    Insert(db, "TBTERMIJNBEWSTAPPEN",
           {{"DNKEYBOUWVERGUNNINGEN", "102"},
            {"DNKEYORGPROCEDURE", "7"},
            {"DNVOLGNR", "2"},
            {"DDAFGEHANDELD", D("2024-03-09")}});
    // Only the application has a date, so this case gives a single entry, OA 201.
    Insert(db, "VWOVVERGSTRAAT",
           {{"DNKEY", "201"},
            {"DVVERGUNNINGSNR", Q("O-201")},
            {"DVCODESOORTOVVERG", Q("KAP")},
            {"DNKEYOVWERKZ", "1"},
            {"DDPUBLAANVRG", D("2024-03-03")},
            {"DNPERCEELKEY", "1"}});
    // This case has no DDPUBLAANVRG; its one date is DDAANVRAAGDATUM, and that is enough for the
    // entry HA 301.
    Insert(db, "VWHORECAVERGSTRAAT",
           {{"DNKEY", "301"},
            {"DVVERGNUMMER", Q("H-301")},
            {"DNKEYSOORTVERG", "1"},
            {"DNKEYSOORTONDERNEMING", "1"},
            {"DDAANVRAAGDATUM", D("2024-03-04")},
            {"DNKEYPERCEELADRESSEN", "1"}});
    Insert(db, "VWMILVERGOBJSTRAAT",
           {{"DNKEY", "401"},
            {"DVVERGNUMMER", Q("M-401")},
            {"DNKEYSOORTMILVERG", "1"},
            {"DVSOORTVERGOMS", Q("Vergunning")},
            {"DDPUBLAANVRG", D("2024-03-05")},
            {"DNKEYPERCEELADRESSEN", "1"}});
    // The first element is written out as std::pair so that the list has a type to which the
    // second can convert. Case 401 has no decision date of its own: these steps give the entries
    // MV 401 and MP 401.
    for (const auto& [stap, dag] : {std::pair{"Besluit", "2024-03-15"}, {"Ontwerp", "2024-03-12"}})
        Insert(db, "TBTERMIJNBEWSTAPPEN",
               {{"DNKEYMILVERGUNNINGEN", "401"},
                {"DVTERMIJNOMSCHRIJVING", Q(stap)},
                {"DDAFGEHANDELD", D(dag)}});
    // Has no decision date, so no WV entry is expected. The objection code 'O' is what the detail
    // shows as Ongegrond.
    Insert(db, "VWOMGVERGOBJSTRAAT",
           {{"DNKEY", "501"},
            {"DVZAAKCODE", Q("W-501")},
            {"DNKEYSOORTOMGVERG", "1"},
            {"DVSOORTPROC", Q("R")},
            {"DDAANVRAAG", D("2024-03-01")},
            {"DDPUBLAANVRG", D("2024-03-06")},
            {"DDINDIENINGBEZWAAR", D("2024-03-07")},
            {"DVBEZWAARDBESL", Q("O")},
            {"DNKEYPERCEELADRESSEN", "1"}});
    // The procedure date sits on the consent, as the row of case 501 has none; it accounts for the
    // entry WP 501.
    Insert(db, "VWTOESTEMMINGEN",
           {{"DNKEYOMGVERGUNNINGEN", "501"},
            {"DVTOESTEMMINGNAAM", Q("Kappen")},
            {"DVWERKZAAMHEDEN", Q("een boom")},
            {"DDPUBLPROC", D("2024-03-08")}});
    Insert(db, "TBSRTTOESTEMMING", {{"DNKEY", "1"}, {"DVIPMACTIVITEIT", Q("Kappen")}});
    Insert(db, "TBTOESTEMMINGEN", {{"DNKEYOMGVERGUNNINGEN", "501"}, {"DNKEYSRTTOESTEMMING", "1"}});

    // The same rows for each module. The tables for steps and advices are shared, and a row
    // belongs to the module whose key column is filled, so kolom decides whose case it is.
    for (const TModule& module : Modules()) {
        const std::string sleutel = std::to_string(ZaakSleutel(module.letter));
        const std::string kolom(module.moduleSleutel);
        // The module's letter is part of the name, so a detail that picked up another module's
        // applicant would fail the test.
        Insert(db, module.aanvragerView,
               {{kolom, sleutel}, {"DVAVRNAAM", Q(std::string("Aanvrager ") + module.letter)}});
        Insert(db, module.contactTabel,
               {{kolom, sleutel}, {"DNKEYCONTACTADRESSEN", "900"}, {"DVCODEADRESSOORT", Q("ARC")}});
        Insert(db, "VWFRMTERMIJNBEWSTAPPEN",
               {{kolom, sleutel},
                {"DNTRMVOLGNR", "1"},
                {"DVTRMPROCEDURENAAM", Q("Regulier")},
                {"DVTRMOMSCHRIJVING", Q("Ontvangst")},
                {"DDTRMAFGEHANDELD", D("2024-03-02")},
                {"DLINGEBRUIK", Q("T")},
                {"DVTRMVOORWJN", Q("N")},
                {"DLFATAAL", Q("T")}});
        Insert(db, "VWADVIES_INSTANTIE",
               {{kolom, sleutel},
                {"DVOMSCHRADVIESINSTANTIE", Q("Welstand")},
                {"DLADVIESPOSITIEF", Q("T")},
                {"DDADVIESDATUM", D("2024-03-05")}});
        // This table has one key column for all modules, so the module's code has to go with the
        // key to tell the cases apart.
        Insert(db, "VWFRMALLEAANVRAGEN",
               {{"DNKEYMODULE", sleutel},
                {"DVMODULE", Q(std::string(module.aanvraagModule))},
                {"DVSTATUS", Q("Lopend")},
                {"DLBEZWAARBEROEP", Q("F")}});
    }
}

// Compares in both directions: a table or column too many in the fixture fails just as a missing
// one does. Only the fixture's side is sorted, so the catalogue itself must list its tables and
// columns in sorted order and its columns in capitals.
TEST(CatalogusFixture, HoldsExactlyTheCataloguesTablesAndColumns) {
    test::TestDatabase db(test::Backend::Sqlite);
    std::vector<std::string> tabellen = FixtureTabellen();
    std::sort(tabellen.begin(), tabellen.end());
    std::vector<std::string> namen;
    for (const TCatalogusObject& object : Catalogus()) namen.push_back(object.naam);
    EXPECT_EQ(tabellen, namen);
    const auto connectie = db.Connect();
    for (const TCatalogusObject& object : Catalogus()) {
        db::Dataset dataset("TblTemp");
        dataset.Attach(connectie.get());
        // The condition is never true, so no row is read, but the result still tells the names of
        // its columns.
        dataset.Open("select * from " + object.naam + " where 1 = 0");
        std::vector<std::string> kolommen = dataset.FieldNames();
        // Capitals first, then the sort, so that case cannot affect the order. The character goes
        // through unsigned char because toupper is undefined for negative values.
        for (std::string& kolom : kolommen)
            std::transform(kolom.begin(), kolom.end(), kolom.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        std::sort(kolommen.begin(), kolommen.end());
        EXPECT_EQ(kolommen, object.kolommen) << object.naam;
    }
}

// Runs once for each database backend that is available, with the backend as its parameter.
class CatalogusDatabase : public ::testing::TestWithParam<test::Backend> {};

TEST_P(CatalogusDatabase, PassesTheCheckAndAnswersTheListAndADetailOfEveryModule) {
    const test::TestDatabase db(GetParam());
    // The tables must be replaced before the cases go in: the drop takes any rows of the fixture
    // with it, and VulZaken fills the new tables.
    AlleenDeCatalogus(db);
    VulZaken(db);
    const test::ServiceHome home(db, 0);

    std::vector<std::string> fouten;
    // Keeps only the messages of failed checks, so the comparison with an empty list below prints
    // what went wrong instead of a bare false.
    EXPECT_TRUE(Controleer(home.Folder(), test::kServiceDll, [&](bool ok, const std::string& t) {
        if (!ok) fouten.push_back(t);
    }));
    EXPECT_EQ(fouten, std::vector<std::string>{});

    // The period is the whole of March 2024, the month in which the dates that put the cases in
    // the list fall.
    const std::string lijst = TPublicatieZaroService(test::kServiceDll)
                                  .zr_getpublicatie_lijst("2024-03-01", "2024-03-31");
    // Stops here on any other code, with the answer as message; comparing the entries of a failed
    // call would say nothing.
    ASSERT_NE(lijst.find("<Verwerkingscode>0<"), std::string::npos) << lijst;
    std::vector<std::string> entries;
    // The lazy .*? joins a category to the first case number after it and not to that of a later
    // entry. A dot matches no line break, so an entry has to stand on one line.
    static const std::regex kEntry(
        "<Module>(\\w)</Module><Categorie>(\\w)</Categorie>.*?<Zaaknummer>(\\d+)</Zaaknummer>");
    for (auto it = std::sregex_iterator(lijst.begin(), lijst.end(), kEntry);
         it != std::sregex_iterator(); ++it)
        entries.push_back((*it)[1].str() + (*it)[2].str() + " " + (*it)[3].str());
    // Modules follow the order of the letters in BOMHW and, within one, categories that of AVPM. A
    // case stands once under each category it has, so 101 comes three times before 102.
    EXPECT_EQ(entries,
              (std::vector<std::string>{"BA 101", "BV 101", "BP 101", "BP 102", "OA 201", "MA 401",
                                        "MV 401", "MP 401", "HA 301", "WA 501", "WP 501"}));

    // Each module's case is read through a new service object, by the key and letter that belong
    // together in ZaakSleutel.
    for (const TModule& module : Modules()) {
        SCOPED_TRACE(module.letter);
        const std::string detail =
            TPublicatieZaroService(test::kServiceDll)
                .zr_getpublicatie_detail(std::to_string(ZaakSleutel(module.letter)),
                                         std::string(1, module.letter));
        EXPECT_NE(detail.find("<Verwerkingscode>0<"), std::string::npos) << detail;
        EXPECT_NE(detail.find(std::string("<AvrAchternaam>Aanvrager ") + module.letter + "<"),
                  std::string::npos)
            << detail;
        // The architect, the handled step and the advice come from the rows that VulZaken gives
        // each module alike, so every detail must show all three.
        for (const char* deel : {"<ArcAchternaam>Ontwerper<", "<DatumAfgehandeld>2024-03-02<",
                                 "<Adviesinstantie>Welstand<"})
            EXPECT_NE(detail.find(deel), std::string::npos) << deel << "\n" << detail;
        // Comparing two bools checks both sides: the consent and the objection must be in the
        // detail of W and must be absent from the others.
        const bool omgeving = module.letter == 'W';
        EXPECT_EQ(detail.find("<Toestemmingsnaam>Kappen<") != std::string::npos, omgeving);
        EXPECT_EQ(detail.find("<BezwaarUitspraak>Ongegrond<") != std::string::npos, omgeving);
    }
    // The other modes of the history sections read their own conditions and orders.
    db.Exec("UPDATE TBINITIALISATIE SET DFNUMBER2 = 1 WHERE DVSECTIE = 'RUVO-STATUSINFO'");
    // Mode 2 was covered by the loop above. The update before this loop puts both sections on 1,
    // so the advices stay in mode 1 while the steps run in 1 and then 3.
    for (const char* procedurestappen : {"1", "3"}) {
        SCOPED_TRACE(procedurestappen);
        db.Exec(std::string("UPDATE TBINITIALISATIE SET DFNUMBER2 = ") + procedurestappen +
                " WHERE DVITEM = 'Procedurestappen'");
        const std::string detail =
            TPublicatieZaroService(test::kServiceDll).zr_getpublicatie_detail("101", "B");
        // Case 101's handled step and its advice must show in these modes as well, so a mode that
        // loses either of them fails here.
        EXPECT_NE(detail.find("<DatumAfgehandeld>2024-03-02<"), std::string::npos) << detail;
        EXPECT_NE(detail.find("<Adviesinstantie>Welstand<"), std::string::npos) << detail;
    }
}

// BackendParamName makes the test's name from the backend, so a failure shows on which database it
// happened.
INSTANTIATE_TEST_SUITE_P(Backends, CatalogusDatabase,
                         ::testing::ValuesIn(test::AvailableBackends()), test::BackendParamName);

}  // namespace
}  // namespace zr
