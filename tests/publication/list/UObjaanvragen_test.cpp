/*
 * Checks which cases a publication list takes from the database, in what order and with what
 * values. A test seeds kinds, cases, steps and consents as rows, runs a selection over a period
 * and compares the entries, written as short texts, with a literal list. Selecteer keeps its
 * TObjaanvragen in the fixture, and SoortRijen, Zaak and VergelijkMetEenZaakAlleen read that same
 * object, so a selection has to come before them. The later tests compare two ways of reading the
 * same data: bulk lookups against single ones, batches against the whole list, and a choice of
 * entries against all of them.
 */
#include "publication/model/UObjaanvragen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/DateTime.h"
#include "publication/list/LijstTestDb.h"
#include "support/StatementLog.h"

namespace zr::test {
namespace {

// The result of EncodeDate is dereferenced unchecked, so the three numbers must form an existing
// calendar date.
DateTime Dag(int jaar, int maand, int dag) {
    return *EncodeDate(jaar, maand, dag);
}

// Fixture with one insert helper per kind of row. Column values are pasted as SQL text: numbers
// and NULL go in bare, text through Q and dates through D. Rows pile up within a test, so a second
// Selecteer sees what the first one saw plus whatever was added in between.
class SelectieTest : public ZaakDbTest {
  protected:
    // The entries of the period 2024-03-01 .. 2024-03-31 as "module categorie key kind".
    std::vector<std::string> Selecteer(const std::string& modules, const std::string& categorieen,
                                       DateTime van = Dag(2024, 3, 1),
                                       DateTime totMet = Dag(2024, 3, 31)) {
        // A new object per call drops the previous selection, so a reference obtained from Zaak
        // does not outlive the next Selecteer.
        aanvragen_ = std::make_unique<TObjaanvragen>();
        aanvragen_->Koppel(Dm());
        aanvragen_->FModules = modules;
        aanvragen_->FCategorieen = categorieen;
        // With "R" the parcel coordinates come out as they are stored, such as 155000. The test
        // that needs converted coordinates passes "W" and therefore calls SelecteerAanvragen
        // itself.
        aanvragen_->SelecteerAanvragen(Dm(), "R", van, totMet);
        std::vector<std::string> uit;
        for (const auto& verzoek : aanvragen_->Verzoeken()) {
            const TObjBouwverg& zaak = *verzoek->FVergunning;
            // Building case 101 of kind 1 under category A becomes "B A 101 Plan 1". For
            // procedures and consents the last part is their name instead of the kind.
            uit.push_back(zaak.FModule + " " + zaak.FCategorie + " " +
                          std::to_string(zaak.FSleutel) + " " + zaak.FSoortVergunning);
        }
        return uit;
    }
    // The kinds table of the last selection, one "module:key" per row in table order. It needs an
    // earlier Selecteer, because aanvragen_ is null before that.
    std::vector<std::string> SoortRijen() const {
        std::vector<std::string> uit;
        for (const TPublAanvrSoort& rij : aanvragen_->Soorten().Rijen())
            uit.push_back(rij.DvVanToepOp + ":" + rij.DvKeySoort);
        return uit;
    }
    // An index past the end throws through at() and fails the test there, instead of reading
    // outside the list.
    const TObjBouwverg& Zaak(std::size_t index) const {
        return *aanvragen_->Verzoeken().at(index)->FVergunning;
    }

    // The key is pasted into the SQL as given, so a text key brings its own quotes: "'K1'" with
    // key column DVCODE. An empty publiceren becomes NULL, which is how a kind without a publish
    // flag is made.
    void Soort(const std::string& tabel, const std::string& sleutel, const std::string& oms,
               const std::string& publiceren, const std::string& sleutelkolom = "DNKEY",
               Kolommen extra = {}) const {
        extra.insert(extra.begin(),
                     {{sleutelkolom, sleutel},
                      {"DLPUBLICEREN", publiceren.empty() ? "NULL" : Q(publiceren)}});
        // Only the environment kinds are told apart by their description.
        if (tabel == "TBSOORTMILVERG") extra.push_back({"DVOMSCHRIJVING", Q(oms)});
        Insert(tabel, extra);
    }
    // A case starts without a parcel; tests that need one set DNPERCEELKEY with an update
    // afterwards. The description follows from the kind number, so kind 1 shows up in the entries
    // as "Plan 1".
    void Bouw(int sleutel, int soort, Kolommen extra) const {
        extra.insert(extra.begin(), {{"DNKEY", std::to_string(sleutel)},
                                     {"DNSOORTPLAN", std::to_string(soort)},
                                     {"DVSOORTPLANOMS", Q("Plan " + std::to_string(soort))},
                                     {"DNPERCEELKEY", "NULL"}});
        Insert("VWBOUWVERGOBJSTRSP", extra);
    }
    // The code is quoted here, so callers pass plain K1, while Soort wants the same code with its
    // quotes. The two must name the same kind for the case to be selected.
    void Overig(int sleutel, const std::string& code, Kolommen extra) const {
        extra.insert(extra.begin(), {{"DNKEY", std::to_string(sleutel)},
                                     {"DVCODESOORTOVVERG", Q(code)},
                                     {"DVSOORTVERGOMS", Q("Overig " + code)}});
        Insert("VWOVVERGSTRAAT", extra);
    }
    // The description is given by the caller instead of being built from the kind number, and it
    // returns as the last part of the entry, as in "M A 1 Vergunning".
    void Milieu(int sleutel, int soort, const std::string& oms, Kolommen extra) const {
        extra.insert(extra.begin(), {{"DNKEY", std::to_string(sleutel)},
                                     {"DNKEYSOORTMILVERG", std::to_string(soort)},
                                     {"DVSOORTVERGOMS", Q(oms)}});
        Insert("VWMILVERGOBJSTRAAT", extra);
    }
    // The hospitality view has column names of its own: the dates are DDAANVRAAGDATUM and
    // DDDATUMBESLUIT, and the parcel key is DNKEYPERCEELADRESSEN, which can be passed in extra
    // directly.
    void Horeca(int sleutel, int soort, Kolommen extra) const {
        extra.insert(extra.begin(), {{"DNKEY", std::to_string(sleutel)},
                                     {"DNKEYSOORTVERG", std::to_string(soort)},
                                     {"DVSOORTHORVERGOMS", Q("Horeca " + std::to_string(soort))}});
        Insert("VWHORECAVERGSTRAAT", extra);
    }
    // The procedure code stands on both the case and its kind, and the tests keep the two equal: R
    // for a regular case, M for a notification that is listed under category M.
    void Omgeving(int sleutel, int soort, const std::string& proc, Kolommen extra) const {
        extra.insert(extra.begin(), {{"DNKEY", std::to_string(sleutel)},
                                     {"DNKEYSOORTOMGVERG", std::to_string(soort)},
                                     {"DVSOORTAANVRAAG", Q("Omgeving " + std::to_string(soort))},
                                     {"DVSOORTPROC", Q(proc)}});
        Insert("VWOMGVERGOBJSTRAAT", extra);
    }
    // A procedure has two numbers that are easy to mix up. Steps refer to it by sleutel, through
    // DNKEYORGPROCEDURE, while the kinds table shows volgnr: Procedure(50, 9, "Afwijken", "B")
    // appears there as "PB:9".
    void Procedure(int sleutel, int volgnr, const std::string& naam, const std::string& module,
                   const std::string& publiceren = "T") const {
        Insert("TBPROCEDURES", {{"DNKEY", std::to_string(sleutel)},
                                {"DNVOLGNR", std::to_string(volgnr)},
                                {"DVPROCNAAM", Q(naam)},
                                {"DLPUBLICEREN", Q(publiceren)},
                                {"DVVANTOEPOP", Q(module)}});
    }
    // The case key column that is filled decides whose step it is: building, other permit or
    // environment. A finished step has DDAFGEHANDELD; an open one lacks it and has DLINGEBRUIK T
    // and DVVOORWAARDEJN N. Columns left out stay unset, so a step with neither form counts for no
    // procedure.
    void Stap(const Kolommen& kolommen) const { Insert("TBTERMIJNBEWSTAPPEN", kolommen); }

    // Building cases 1..4 and hospitality cases 7, 8 of March 2024 with parcels 10 and 11 (10
    // with coordinates), their all-applications rows and one under another module's code.
    void VulLokatiesEnInfo() const {
        // Both kinds carry the publish flag T; without it their cases would not be selected at
        // all.
        Soort("TBSOORTPLAN", "1", "Bouwen", "T");
        Soort("TBSOORTHORVERG", "4", "Cafe", "T");
        Insert("TBPERCEELADRESSEN", {{"DNKEY", "10"},
                                     {"DNXCOORDINAAT", "155000"},
                                     {"DNYCOORDINAAT", "463000"},
                                     {"DVGMLPOLYGOON", Q("<gml/>")}});
        Insert("VWFRMLOKATIES", {{"DNKEYPERCEELADRESSEN", "10"},
                                 {"DVGEMEENTEID", Q("0344")},
                                 {"DVGEMEENTENAAM", Q("U")}});
        // Parcel 11 has a location row but no row in TBPERCEELADRESSEN, so case 3 gets a
        // municipality with empty coordinates.
        Insert("VWFRMLOKATIES", {{"DNKEYPERCEELADRESSEN", "11"},
                                 {"DVGEMEENTEID", Q("0363")},
                                 {"DVGEMEENTENAAM", Q("A")}});
        // A row belongs to a case by key and module code together, since keys are unique per
        // module only. Hospitality rows go under code C here, although the module letter in the
        // entries is H.
        const auto info = [this](int sleutel, const char* module, const char* status) {
            Insert("VWFRMALLEAANVRAGEN", {{"DNKEYMODULE", std::to_string(sleutel)},
                                          {"DVMODULE", Q(module)},
                                          {"DVSTATUS", Q(status)},
                                          {"DLBEZWAARBEROEP", Q("T")}});
        };
        info(1, "B", "een");
        // Key 8 occurs under C and under B. Hospitality case 8 has to get the status "acht"; a
        // lookup by key alone could hand it the building row.
        info(8, "C", "acht");
        info(8, "B", "niet van horeca");
        // Case 1 has a publication date and a decision date in the period, so a selection of A and
        // V lists it twice.
        Bouw(1, 1, {{"DDPUBLAANVRG", D("2024-03-02")}, {"DDBESLUITDATUM", D("2024-03-09")}});
        Bouw(2, 1, {{"DDPUBLAANVRG", D("2024-03-03")}});
        Bouw(3, 1, {{"DDPUBLAANVRG", D("2024-03-04")}});
        Bouw(4, 1, {{"DDPUBLAANVRG", D("2024-03-05")}});
        // Cases 1 and 2 share parcel 10, case 3 gets 11 and case 4 keeps none, which covers a
        // shared, an incomplete and an absent location in one query.
        Exec("update VWBOUWVERGOBJSTRSP set DNPERCEELKEY = 10 where DNKEY in (1, 2)");
        Exec("update VWBOUWVERGOBJSTRSP set DNPERCEELKEY = 11 where DNKEY = 3");
        Horeca(7, 4, {{"DDAANVRAAGDATUM", D("2024-03-06")}});
        Horeca(8, 4, {{"DDAANVRAAGDATUM", D("2024-03-07")}, {"DNKEYPERCEELADRESSEN", "10"}});
    }

    // Environment cases 1, 2 and 3 (another municipality) with decision steps in step order
    // for cases 2, 1, 2, 3, 99 (no such case) and one without a case key; case 1 has two
    // draft-decision steps in the period, case 2 one without a date before one outside it.
    void VulMilieuStappen() const {
        Soort("TBSOORTMILVERG", "3", "Vergunning", "T");
        // These settings hold the descriptions that mark a step as decision or draft decision. The
        // comparison ignores case, which the step in capitals below depends on.
        Instelling("Stap Milieu Besluit", "Besluit verzonden");
        Instelling("Stap Milieu Ontwerpbesluit", "Ontwerp ter inzage");
        // The parcel has an x but no y coordinate, so the bulk read and the single read must also
        // agree on a half-filled location.
        Insert("TBPERCEELADRESSEN", {{"DNKEY", "10"}, {"DNXCOORDINAAT", "155000"}});
        Insert("VWFRMALLEAANVRAGEN",
               {{"DNKEYMODULE", "2"}, {"DVMODULE", Q("E")}, {"DVSTATUS", Q("twee")}});
        Milieu(1, 3, "Vergunning", {{"DVGEMCODE", Q("0363")}, {"DNKEYPERCEELADRESSEN", "10"}});
        Milieu(2, 3, "Vergunning", {{"DVGEMCODE", Q("0363")}});
        // Municipality 0999 falls outside the setting 0363 that the tests using these rows put in
        // place, so its step yields no entry.
        Milieu(3, 3, "Vergunning", {{"DVGEMCODE", Q("0999")}});
        // The date comes in as finished SQL text, so that a caller can pass NULL as well as a D()
        // value.
        const auto stap = [this](const char* zaak, const char* naam, const std::string& datum) {
            Stap({{"DNKEYMILVERGUNNINGEN", zaak},
                  {"DVTERMIJNOMSCHRIJVING", Q(naam)},
                  {"DDAFGEHANDELD", datum}});
        };
        // The steps go in out of date order. By completion the decisions are case 1 on 5 March,
        // case 2 on 6 March and case 2 again on 20 March, which gives the entries 1, 2, 2. The
        // steps of 3, 99 and NULL drop out.
        stap("2", "Besluit verzonden", D("2024-03-20"));
        stap("1", "BESLUIT VERZONDEN", D("2024-03-05"));
        stap("2", "Besluit verzonden", D("2024-03-06"));
        stap("3", "Besluit verzonden", D("2024-03-07"));
        stap("99", "Besluit verzonden", D("2024-03-08"));
        stap("NULL", "Besluit verzonden", D("2024-03-09"));
        // Case 1 yields two draft entries, for 10 and 20 March. Case 2 yields none: one step has
        // no date and the other lies in February. That February date still becomes the
        // draft-decision date of case 2, because the date is looked up without regard to the
        // period.
        stap("1", "Ontwerp ter inzage", D("2024-03-20"));
        stap("1", "Ontwerp ter inzage", D("2024-03-10"));
        stap("2", "Ontwerp ter inzage", "NULL");
        stap("2", "Ontwerp ter inzage", D("2024-02-01"));
    }

    // Planning case 1 (also applied for in the period) and 2 with consents in the order 2, 1,
    // 1; case 3 of another municipality, a consent of no case and one without a case key. Case
    // 1 has two IPM activities, case 2 a consent without one.
    void VulToestemmingen() const {
        Soort("TBSOORTOMGVERG", "5", "Regulier", "T", "DNKEY", {{"DVSOORTPROC", Q("R")}});
        // The publication date gives case 1 an entry under A besides its two consents, so one
        // selection covers both routes to the same case.
        Omgeving(1, 5, "R", {{"DVGEMCODE", Q("0363")}, {"DDPUBLAANVRG", D("2024-03-05")}});
        Omgeving(2, 5, "R", {{"DVGEMCODE", Q("0363")}});
        Omgeving(3, 5, "R", {{"DVGEMCODE", Q("0999")}});
        const auto toestemming = [this](const char* zaak, const char* naam, const char* datum) {
            Insert("VWTOESTEMMINGEN", {{"DNKEYOMGVERGUNNINGEN", zaak},
                                       {"DVTOESTEMMINGNAAM", Q(naam)},
                                       {"DDPUBLPROC", D(datum)}});
        };
        // Inserted out of date order: the entries follow the publication date, so Tweede of 11
        // March comes before Eerste of the 12th and Nogmaals of the 13th. Elders, Zonder and Weg
        // find no case within the municipality and drop out.
        toestemming("1", "Eerste", "2024-03-12");
        toestemming("2", "Tweede", "2024-03-11");
        toestemming("3", "Elders", "2024-03-12");
        toestemming("NULL", "Zonder", "2024-03-12");
        toestemming("1", "Nogmaals", "2024-03-13");
        toestemming("99", "Weg", "2024-03-14");
        // Type 3 has no activity. A consent of that type must leave the activity list of its case
        // empty instead of adding a blank item.
        Exec(
            "INSERT INTO TBSRTTOESTEMMING (DNKEY, DVIPMACTIVITEIT) VALUES "
            "(1, 'bouwen'), (2, 'kappen'), (3, NULL)");
        // Case 1 is linked to type 2 before type 1, yet the expected list is bouwen, kappen, so
        // the order of these link rows must not show in the result.
        Exec(
            "INSERT INTO TBTOESTEMMINGEN (DNKEYOMGVERGUNNINGEN, DNKEYSRTTOESTEMMING) "
            "VALUES (1, 2), (1, 1), (2, 3)");
    }

    // Building cases whose current procedure comes from the open step with the earliest
    // deadline (1, and 6 where that step names none), else from the handled step with the
    // highest sequence number (2, and 7 where that step names none); 3 has no steps, 4 only an
    // unpublished procedure, 5 lies in another municipality.
    void VulProcedures() const {
        Soort("TBSOORTPLAN", "1", "Bouwen", "T");
        Procedure(50, 9, "Afwijken", "B");
        // An unpublished procedure, used below to show that its steps are passed over even when
        // their deadline or sequence number would win.
        Procedure(51, 8, "Intern", "B", "F");
        Procedure(52, 7, "Kappen", "B");
        // Receipt dates run against the keys: case 1 gets 2024-02-07 and case 7 gets 2024-02-01.
        // The list follows receipt, so case 2 is expected before case 1. The date text has room
        // for one digit, which holds for keys 1 to 7.
        for (int zaak = 1; zaak <= 7; ++zaak)
            Bouw(zaak, 1,
                 {{"DDPUBLPROC", D("2024-03-03")},
                  {"DDONTVANGSTDATUM", D("2024-02-0" + std::to_string(8 - zaak))},
                  {"DVGEMCODE", Q(zaak == 5 ? "0999" : "0363")}});
        const auto open = [this](int zaak, const char* procedure, const char* deadline) {
            Stap({{"DNKEYBOUWVERGUNNINGEN", std::to_string(zaak)},
                  {"DNKEYORGPROCEDURE", procedure},
                  {"DDDEADLINE", D(deadline)},
                  {"DLINGEBRUIK", Q("T")},
                  {"DVVOORWAARDEJN", Q("N")}});
        };
        const auto klaar = [this](int zaak, const char* procedure, int volgnr) {
            Stap({{"DNKEYBOUWVERGUNNINGEN", std::to_string(zaak)},
                  {"DNKEYORGPROCEDURE", procedure},
                  {"DNVOLGNR", std::to_string(volgnr)},
                  {"DDAFGEHANDELD", D("2024-01-01")}});
        };
        // Case 1 is expected as Kappen, procedure 52 due 10 April: the step due 1 April belongs to
        // unpublished procedure 51 and does not count.
        open(1, "52", "2024-04-10");
        open(1, "51", "2024-04-01");
        // Case 2 is expected as Afwijken. Its open step names no procedure, so the finished steps
        // decide; number 2 belongs to unpublished procedure 51, which leaves number 1 with
        // procedure 50.
        klaar(2, "50", 1);
        klaar(2, "51", 2);
        open(2, "NULL", "2024-04-01");
        klaar(4, "51", 1);
        klaar(5, "50", 1);
        // A step without a procedure does take part in the comparison, unlike one of an
        // unpublished procedure. In case 6 it has the earliest deadline and in case 7 the highest
        // number, so neither case falls back on its step of procedure 50 and neither is listed.
        open(6, "50", "2024-05-01");
        open(6, "NULL", "2024-04-01");
        klaar(7, "NULL", 2);
        klaar(7, "50", 1);
    }

    // Each entry against the same case read on its own, every object looking up its one key.
    void VergelijkMetEenZaakAlleen();

    // Owns the selection and its entries. It stays null until Selecteer or the test itself fills
    // it.
    std::unique_ptr<TObjaanvragen> aanvragen_;
};

TEST_P(SelectieTest, WithoutPublishableKindsNoCaseQueryRuns) {
    Soort("TBSOORTPLAN", "1", "Bouwen", "F");
    // A case view that would fail if it were queried.
    Exec("drop table VWBOUWVERGOBJSTRSP");
    // A query on the dropped view would throw, so reaching an empty result shows that the query
    // was skipped and not merely that it found nothing.
    EXPECT_TRUE(Selecteer("B", "AVPM").empty());
}

TEST_P(SelectieTest, OnlyCapitalTMarksAKindPublishable) {
    Soort("TBSOORTPLAN", "1", "Groot", "T");
    Soort("TBSOORTPLAN", "2", "Klein", "t");
    Soort("TBSOORTPLAN", "3", "Leeg", "");
    // Cases 101, 102 and 103 differ in their kind alone, so the flags T, t and NULL decide which
    // of them is listed.
    for (const int soort : {1, 2, 3}) Bouw(100 + soort, soort, {{"DDPUBLAANVRG", D("2024-03-05")}});
    EXPECT_EQ(Selecteer("B", "A"), (std::vector<std::string>{"B A 101 Plan 1"}));
}

TEST_P(SelectieTest, KindsTableFollowsModulesAndCategories) {
    Soort("TBSOORTPLAN", "1", "Bouwen", "T");
    Soort("TBSOORTOVVERG", "'K1'", "Kap", "T", "DVCODE");
    Soort("TBSOORTHORVERG", "7", "Cafe", "T");
    Soort("TBSOORTMILVERG", "3", "Vergunning", "T");
    Soort("TBSOORTMILVERG", "4", "Activiteit melding", "T");
    Soort("TBSOORTOMGVERG", "5", "Regulier", "T", "DNKEY", {{"DVSOORTPROC", Q("R")}});
    Soort("TBSOORTOMGVERG", "6", "Melding", "T", "DNKEY", {{"DVSOORTPROC", Q("M")}});
    Procedure(50, 9, "Afwijken", "B");
    Procedure(51, 8, "Kapprocedure", "O");

    // Module O is switched off, so its procedure 51 stays out along with its kinds. The row PB:9
    // comes directly after the kinds of the module it belongs to.
    Selecteer("BH", "AVP");
    EXPECT_EQ(SoortRijen(), (std::vector<std::string>{"B:1", "PB:9", "H:7"}));

    // Without P no procedure is read, and notification kinds need category M.
    Selecteer("BOHMW", "AV");
    EXPECT_EQ(SoortRijen(), (std::vector<std::string>{"B:1", "O:K1", "H:7", "M:3", "W:5"}));

    // The order of the letters in the argument has no effect on the table. Its own order is B, O,
    // H, M, W, whereas the entries of a list put M before H.
    Selecteer("WMHOB", "MP");
    EXPECT_EQ(SoortRijen(), (std::vector<std::string>{"B:1", "PB:9", "O:K1", "PO:8", "H:7", "M:3",
                                                      "M:4", "W:5", "W:6"}));
}

TEST_P(SelectieTest, PeriodBoundsAreWholeDaysIncluded) {
    Soort("TBSOORTPLAN", "1", "Bouwen", "T");
    // The four dates sit on and just outside both bounds: 29 February and 1 April fall off, 1 and
    // 31 March stay.
    Bouw(1, 1, {{"DDPUBLAANVRG", D("2024-02-29")}});
    Bouw(2, 1, {{"DDPUBLAANVRG", D("2024-03-01")}});
    Bouw(3, 1, {{"DDPUBLAANVRG", D("2024-03-31")}});
    Bouw(4, 1, {{"DDPUBLAANVRG", D("2024-04-01")}});
    EXPECT_EQ(Selecteer("B", "A"), (std::vector<std::string>{"B A 2 Plan 1", "B A 3 Plan 1"}));
    // A reversed period selects nothing.
    EXPECT_TRUE(Selecteer("B", "A", Dag(2024, 3, 31), Dag(2024, 3, 1)).empty());
}

TEST_P(SelectieTest, ATimeOfDayOnTheLastDayFallsOutside) {
    if (GetParam() != Backend::Sqlite)  // the fixture's DATE holds no time of day there
        Exec("alter table VWBOUWVERGOBJSTRSP alter column DDPUBLAANVRG type timestamp");
    Soort("TBSOORTPLAN", "1", "Bouwen", "T");
    Bouw(1, 1, {{"DDPUBLAANVRG", D("2024-03-31", "00:00:00")}});
    // The upper bound is 31 March at midnight, so 09:30 that day is already past it while the
    // 00:00 of case 1 equals it and is kept.
    Bouw(2, 1, {{"DDPUBLAANVRG", D("2024-03-31", "09:30:00")}});
    EXPECT_EQ(Selecteer("B", "A"), (std::vector<std::string>{"B A 1 Plan 1"}));
}

TEST_P(SelectieTest, ACaseReceivedAndDecidedInThePeriodIsListedTwice) {
    Soort("TBSOORTPLAN", "1", "Bouwen", "T");
    Bouw(1, 1,
         {{"DDPUBLAANVRG", D("2024-03-10")},
          {"DDONTVANGSTDATUM", D("2024-03-09")},
          {"DDBESLUITDATUM", D("2024-03-20")}});
    // Case 2 has the higher key but the earlier dates: received 1 March against 9 March, decided 2
    // March against 20 March. It therefore leads in both categories, where key order would put
    // case 1 first.
    Bouw(2, 1,
         {{"DDPUBLAANVRG", D("2024-03-05")},
          {"DDONTVANGSTDATUM", D("2024-03-01")},
          {"DDBESLUITDATUM", D("2024-03-02")}});
    // Category A first in receipt order, then V in decision order.
    EXPECT_EQ(Selecteer("B", "AV"), (std::vector<std::string>{"B A 2 Plan 1", "B A 1 Plan 1",
                                                              "B V 2 Plan 1", "B V 1 Plan 1"}));
    // The decision entries do not depend on category A being selected as well.
    EXPECT_EQ(Selecteer("B", "V"), (std::vector<std::string>{"B V 2 Plan 1", "B V 1 Plan 1"}));
}

TEST_P(SelectieTest, ModulesComeInTheirFixedOrder) {
    Soort("TBSOORTPLAN", "1", "Bouwen", "T");
    Soort("TBSOORTOVVERG", "'K1'", "Kap", "T", "DVCODE");
    Soort("TBSOORTHORVERG", "7", "Cafe", "T");
    Soort("TBSOORTMILVERG", "3", "Vergunning", "T");
    Soort("TBSOORTOMGVERG", "5", "Regulier", "T", "DNKEY", {{"DVSOORTPROC", Q("R")}});
    // Inserted in reverse, with keys 1 to 5 in the expected order of the modules, so neither the
    // order of insertion nor that of the argument can produce the right list by accident.
    Omgeving(5, 5, "R", {{"DDPUBLAANVRG", D("2024-03-01")}});
    Horeca(4, 7, {{"DDAANVRAAGDATUM", D("2024-03-01")}});
    Milieu(3, 3, "Vergunning", {{"DDPUBLAANVRG", D("2024-03-01")}});
    Overig(2, "K1", {{"DDPUBLAANVRG", D("2024-03-01")}});
    Bouw(1, 1, {{"DDPUBLAANVRG", D("2024-03-01")}});
    EXPECT_EQ(Selecteer("WHMOB", "A"),
              (std::vector<std::string>{"B A 1 Plan 1", "O A 2 Overig K1", "M A 3 Vergunning",
                                        "H A 4 Horeca 7", "W A 5 Omgeving 5"}));
    // Only the modules switched on are selected.
    EXPECT_EQ(Selecteer("OH", "A"),
              (std::vector<std::string>{"O A 2 Overig K1", "H A 4 Horeca 7"}));
}

TEST_P(SelectieTest, EnvironmentNotificationsNeedCategoryM) {
    Soort("TBSOORTMILVERG", "3", "Vergunning", "T");
    Soort("TBSOORTMILVERG", "4", "Activiteit melding", "T");
    Milieu(1, 3, "Vergunning", {{"DDPUBLAANVRG", D("2024-03-02")}});
    Milieu(2, 4, "Activiteit melding", {{"DDPUBLAANVRG", D("2024-03-03")}});
    // Without category M the notification disappears; it does not move to A, although its date
    // stands in the same column as that of an application.
    EXPECT_EQ(Selecteer("M", "A"), (std::vector<std::string>{"M A 1 Vergunning"}));
    EXPECT_EQ(Selecteer("M", "AM"),
              (std::vector<std::string>{"M A 1 Vergunning", "M M 2 Activiteit melding"}));
}

TEST_P(SelectieTest, EnvironmentalPlanningCategories) {
    Soort("TBSOORTOMGVERG", "5", "Regulier", "T", "DNKEY", {{"DVSOORTPROC", Q("R")}});
    Soort("TBSOORTOMGVERG", "6", "Melding", "T", "DNKEY", {{"DVSOORTPROC", Q("M")}});
    // Decided and withdrawn in the period: listed under V twice.
    Omgeving(1, 5, "R", {{"DDBESLUITDATUM", D("2024-03-04")}, {"DDINGETROKKEN", D("2024-03-06")}});
    // For a planning case the draft-decision date on the case itself is enough for an entry under
    // P; no step or consent is needed.
    Omgeving(2, 5, "R", {{"DDONTWERPBESL", D("2024-03-07")}});
    Omgeving(3, 6, "M", {{"DDPUBLAANVRG", D("2024-03-08")}});
    EXPECT_EQ(Selecteer("W", "AVPM"),
              (std::vector<std::string>{"W V 1 Omgeving 5", "W V 1 Omgeving 5", "W P 2 Omgeving 5",
                                        "W M 3 Omgeving 6"}));
    EXPECT_EQ(Selecteer("W", "AV"),
              (std::vector<std::string>{"W V 1 Omgeving 5", "W V 1 Omgeving 5"}));
}

TEST_P(SelectieTest, HospitalityUsesItsOwnDateColumns) {
    Soort("TBSOORTHORVERG", "7", "Cafe", "T");
    Horeca(1, 7, {{"DDAANVRAAGDATUM", D("2024-03-09")}, {"DDDATUMBESLUIT", D("2024-03-10")}});
    // The dates lie on either side of March. Each date is held against the period separately, so a
    // case that merely spans the period is not listed.
    Horeca(2, 7, {{"DDAANVRAAGDATUM", D("2024-02-09")}, {"DDDATUMBESLUIT", D("2024-04-10")}});
    EXPECT_EQ(Selecteer("H", "AVPM"),
              (std::vector<std::string>{"H A 1 Horeca 7", "H V 1 Horeca 7"}));
}

TEST_P(SelectieTest, BuildingProcedureNeedsAPublishedProcedureAndACurrentStep) {
    Soort("TBSOORTPLAN", "1", "Bouwen", "T");
    // Kinds 9 and 10 differ in the publish flag, so the four cases below can fail either on the
    // procedure or on the step. Only case 1 satisfies both and has its publication date in the
    // period.
    Procedure(50, 9, "Uitgebreide procedure", "B");
    Procedure(60, 10, "Niet gepubliceerd", "B", "F");
    // Case 1: an open step in use of the published procedure.
    Bouw(1, 1, {{"DDPUBLPROC", D("2024-03-03")}});
    Stap({{"DNKEYBOUWVERGUNNINGEN", "1"},
          {"DNKEYORGPROCEDURE", "50"},
          {"DNVOLGNR", "1"},
          {"DLINGEBRUIK", Q("T")},
          {"DVVOORWAARDEJN", Q("N")}});
    // Case 2: only a step that is not in use, so no current procedure.
    Bouw(2, 1, {{"DDPUBLPROC", D("2024-03-04")}});
    // Not in use and not finished, so this step counts neither as open nor as handled.
    Stap({{"DNKEYBOUWVERGUNNINGEN", "2"},
          {"DNKEYORGPROCEDURE", "50"},
          {"DNVOLGNR", "1"},
          {"DLINGEBRUIK", Q("F")},
          {"DVVOORWAARDEJN", Q("N")}});
    // Case 3: a finished step, but only of a procedure that is not published.
    Bouw(3, 1, {{"DDPUBLPROC", D("2024-03-05")}});
    Stap({{"DNKEYBOUWVERGUNNINGEN", "3"},
          {"DNKEYORGPROCEDURE", "60"},
          {"DNVOLGNR", "1"},
          {"DDAFGEHANDELD", D("2024-03-05")}});
    // Case 4: a finished step of the published procedure; its publication lies outside.
    Bouw(4, 1, {{"DDPUBLPROC", D("2024-04-05")}});
    Stap({{"DNKEYBOUWVERGUNNINGEN", "4"},
          {"DNKEYORGPROCEDURE", "50"},
          {"DNVOLGNR", "1"},
          {"DDAFGEHANDELD", D("2024-03-05")}});
    const std::vector<std::string> lijst = Selecteer("B", "P");
    ASSERT_EQ(lijst, (std::vector<std::string>{"B P 1 Uitgebreide procedure"}));
    // The building entry spells this text with a small v, the consent entry of a planning case
    // with a capital. They are separate values and the comparison is exact.
    EXPECT_EQ(Zaak(0).FIpmType, "vrijstelling bestemmingsplan");
    // Without category P there is no procedure entry.
    EXPECT_TRUE(Selecteer("B", "AV").empty());
}

TEST_P(SelectieTest, NoPublishedProcedureMeansNoProcedureEntries) {
    Soort("TBSOORTPLAN", "1", "Bouwen", "T");
    Procedure(60, 10, "Niet gepubliceerd", "B", "F");
    // Both dates are in the period, so the case stays listed as an application and what is missing
    // is the procedure entry alone.
    Bouw(1, 1, {{"DDPUBLPROC", D("2024-03-03")}, {"DDPUBLAANVRG", D("2024-03-03")}});
    Stap({{"DNKEYBOUWVERGUNNINGEN", "1"},
          {"DNKEYORGPROCEDURE", "60"},
          {"DNVOLGNR", "1"},
          {"DDAFGEHANDELD", D("2024-03-05")}});
    EXPECT_EQ(Selecteer("B", "AP"), (std::vector<std::string>{"B A 1 Plan 1"}));
}

TEST_P(SelectieTest, OtherPermitProcedureKeepsTheKindWhenTheNameIsEmpty) {
    Soort("TBSOORTOVVERG", "'K1'", "Kap", "T", "DVCODE");
    // The procedure is published but has an empty name; its entry then keeps the kind of the case,
    // "Overig K1", instead of showing a blank.
    Procedure(70, 3, "", "O");
    Overig(1, "K1", {{"DDPUBLPROC", D("2024-03-03")}});
    Stap({{"DNKEYOVVERGUNNINGEN", "1"},
          {"DNKEYORGPROCEDURE", "70"},
          {"DNVOLGNR", "2"},
          {"DDAFGEHANDELD", D("2024-03-01")}});
    EXPECT_EQ(Selecteer("O", "P"), (std::vector<std::string>{"O P 1 Overig K1"}));
}

TEST_P(SelectieTest, EnvironmentDecisionStepsCountUpToTheLastDay) {
    Soort("TBSOORTMILVERG", "3", "Vergunning", "T");
    Instelling("Stap Milieu Besluit", "besluit verzonden");
    Instelling("Stap Milieu Ontwerpbesluit", "Ontwerp ter inzage");
    // The three cases have no dates of their own, so an entry can come from a step only.
    Milieu(1, 3, "Vergunning", {});
    Milieu(2, 3, "Vergunning", {});
    Milieu(3, 3, "Vergunning", {});
    Stap({{"DNKEYMILVERGUNNINGEN", "1"},
          {"DVTERMIJNOMSCHRIJVING", Q("Besluit verzonden")},
          {"DDAFGEHANDELD", D("2024-03-31")}});
    // One day past the end of the period, so case 2 is left out; its capitals are not the reason,
    // as the match ignores case.
    Stap({{"DNKEYMILVERGUNNINGEN", "2"},
          {"DVTERMIJNOMSCHRIJVING", Q("BESLUIT VERZONDEN")},
          {"DDAFGEHANDELD", D("2024-04-01")}});
    Stap({{"DNKEYMILVERGUNNINGEN", "3"},
          {"DVTERMIJNOMSCHRIJVING", Q("ontwerp ter inzage")},
          {"DDAFGEHANDELD", D("2024-03-15")}});
    EXPECT_EQ(Selecteer("M", "VP"),
              (std::vector<std::string>{"M V 1 Vergunning", "M P 3 Vergunning"}));
}

// The step query orders by completion date and then case, so that every engine lists the steps
// alike: not in the order the step table holds them.
TEST_P(SelectieTest, EnvironmentStepsListInTheOrderOfTheirCompletion) {
    Soort("TBSOORTMILVERG", "3", "Vergunning", "T");
    Instelling("Stap Milieu Besluit", "Besluit verzonden");
    Milieu(1, 3, "Vergunning", {});
    Milieu(2, 3, "Vergunning", {});
    // Case 2 is stored first but completed on 20 March, fifteen days after case 1, so table order
    // would give the reverse of the expected list.
    Stap({{"DNKEYMILVERGUNNINGEN", "2"},
          {"DVTERMIJNOMSCHRIJVING", Q("Besluit verzonden")},
          {"DDAFGEHANDELD", D("2024-03-20")}});
    Stap({{"DNKEYMILVERGUNNINGEN", "1"},
          {"DVTERMIJNOMSCHRIJVING", Q("Besluit verzonden")},
          {"DDAFGEHANDELD", D("2024-03-05")}});
    EXPECT_EQ(Selecteer("M", "V"),
              (std::vector<std::string>{"M V 1 Vergunning", "M V 2 Vergunning"}));
}

// The applications are ordered by their date of receipt; one without that date comes after the
// others on every engine, as Oracle orders it, whatever its key.
TEST_P(SelectieTest, AnApplicationWithoutReceiptDateIsListedLast) {
    Soort("TBSOORTPLAN", "1", "Bouwen", "T");
    // Case 1 has the lowest key and no receipt date. The list runs 3 (1 February), 2 (1 March), 1,
    // so the missing date sorts after real ones instead of before them.
    Bouw(1, 1, {{"DDPUBLAANVRG", D("2024-03-02")}});
    Bouw(2, 1, {{"DDPUBLAANVRG", D("2024-03-02")}, {"DDONTVANGSTDATUM", D("2024-03-01")}});
    Bouw(3, 1, {{"DDPUBLAANVRG", D("2024-03-02")}, {"DDONTVANGSTDATUM", D("2024-02-01")}});
    EXPECT_EQ(Selecteer("B", "A"),
              (std::vector<std::string>{"B A 3 Plan 1", "B A 2 Plan 1", "B A 1 Plan 1"}));
}

TEST_P(SelectieTest, AMissingStepSettingSwitchesTheStepOff) {
    Soort("TBSOORTMILVERG", "3", "Vergunning", "T");
    // One setting consists of blanks and the other is absent; both have to switch their step off.
    // The step below has the same blanks as its description, so a plain comparison of the two
    // would match and list case 1.
    Instelling("Stap Milieu Besluit", "   ");
    Milieu(1, 3, "Vergunning", {});
    Stap({{"DNKEYMILVERGUNNINGEN", "1"},
          {"DVTERMIJNOMSCHRIJVING", Q("   ")},
          {"DDAFGEHANDELD", D("2024-03-10")}});
    EXPECT_TRUE(Selecteer("M", "VP").empty());
}

TEST_P(SelectieTest, ConsentsCarryTheirNameAndTheExemptionType) {
    Soort("TBSOORTOMGVERG", "5", "Regulier", "T", "DNKEY", {{"DVSOORTPROC", Q("R")}});
    Omgeving(1, 5, "R", {});
    // Longer than the forty characters an entry keeps: the expected kind ends in the middle of a
    // word, "Afwijken van het bestemmingsplan voor ee".
    const std::string naam = "Afwijken van het bestemmingsplan voor een dakkapel aan de voorzijde";
    Insert("VWTOESTEMMINGEN", {{"DNKEYOMGVERGUNNINGEN", "1"},
                               {"DVTOESTEMMINGNAAM", Q(naam)},
                               {"DDPUBLPROC", D("2024-03-12")}});
    // A consent of a case that does not exist, or of another municipality, adds nothing.
    Omgeving(2, 5, "R", {{"DVGEMCODE", Q("0999")}});
    Insert("VWTOESTEMMINGEN", {{"DNKEYOMGVERGUNNINGEN", "2"},
                               {"DVTOESTEMMINGNAAM", Q("Elders")},
                               {"DDPUBLPROC", D("2024-03-12")}});
    // The trailing comma and blank must not count as a second code. From here on a case needs
    // municipality 0363, which case 1 receives in the update that follows; without that it would
    // be filtered out too.
    Instelling("PublicatieGemeentes", "0363, ");
    Exec("update VWOMGVERGOBJSTRAAT set DVGEMCODE = '0363' where DNKEY = 1");
    Insert("VWTOESTEMMINGEN", {{"DNKEYOMGVERGUNNINGEN", "99"},
                               {"DVTOESTEMMINGNAAM", Q("Weg")},
                               {"DDPUBLPROC", D("2024-03-13")}});
    ASSERT_EQ(Selecteer("W", "P"), (std::vector<std::string>{"W P 1 " + naam.substr(0, 40)}));
    EXPECT_EQ(Zaak(0).FIpmType, "Vrijstelling bestemmingsplan");

    // The same rows give no consent entry once the database reports version 3.0.5.
    DatabaseVersie("3.0.5");
    EXPECT_TRUE(Selecteer("W", "P").empty());
}

TEST_P(SelectieTest, MunicipalityFilterNarrowsEveryCaseQuery) {
    Soort("TBSOORTPLAN", "1", "Bouwen", "T");
    Bouw(1, 1, {{"DDPUBLAANVRG", D("2024-03-05")}, {"DVGEMCODE", Q("0363")}});
    Bouw(2, 1, {{"DDPUBLAANVRG", D("2024-03-06")}, {"DVGEMCODE", Q("0344")}});
    Bouw(3, 1, {{"DDPUBLAANVRG", D("2024-03-07")}, {"DVGEMCODE", Q("0999")}});
    // Without the setting there is no filter, so even the unlisted municipality 0999 is present.
    EXPECT_EQ(Selecteer("B", "A").size(), 3u);

    Instelling("PublicatieGemeentes", "0363");
    EXPECT_EQ(Selecteer("B", "A"), (std::vector<std::string>{"B A 1 Plan 1"}));

    // The setting already exists, so it is updated instead of inserted. The blanks around the
    // codes are part of the case: they must be trimmed for 0363 and 0344 to match.
    Exec(
        "update TBINITIALISATIE set DVSTRING = ' 0363 , 0344' where DVITEM = "
        "'PublicatieGemeentes'");
    EXPECT_EQ(Selecteer("B", "A"), (std::vector<std::string>{"B A 1 Plan 1", "B A 2 Plan 1"}));
}

TEST_P(SelectieTest, MunicipalityFilterClauses) {
    TObjaanvragen aanvragen;
    aanvragen.Koppel(Dm());
    struct Geval {
        std::string waarde;
        std::string sql;
        std::vector<std::string> codes;
    };
    // Without a comma the value is bound as it stands, blanks included, so " 0363 " stays " 0363
    // ". With a comma the parts are trimmed and empty ones dropped, so "0363,,0344," leaves two
    // codes numbered without a gap. A value with nothing but blanks and commas gives no clause.
    // Codes are bound as parameters, so the quote in O'Dam needs no escaping.
    const std::vector<Geval> gevallen{
        {"", "", {}},
        {"   ", "", {}},
        {"0363", " and DVGEMCODE = :Gemeente1 ", {"0363"}},
        {" 0363 ", " and DVGEMCODE = :Gemeente1 ", {" 0363 "}},
        {"0363, 0344", " and DVGEMCODE in (:Gemeente1, :Gemeente2) ", {"0363", "0344"}},
        {"0363,,0344,", " and DVGEMCODE in (:Gemeente1, :Gemeente2) ", {"0363", "0344"}},
        {" , , ", "", {}},
        {"O'Dam,X", " and DVGEMCODE in (:Gemeente1, :Gemeente2) ", {"O'Dam", "X"}},
    };
    for (const Geval& geval : gevallen) {
        const TGemeenteFilter filter = aanvragen.GemeenteFilter(geval.waarde);
        EXPECT_EQ(filter.sql, geval.sql) << geval.waarde;
        std::vector<std::string> codes;
        // Throws when a parameter holds anything but text, so this also fixes that codes such as
        // 0363 keep their leading zero.
        for (const db::Param& param : filter.params)
            codes.push_back(std::get<std::string>(param.value));
        EXPECT_EQ(codes, geval.codes) << geval.waarde;
    }
}

TEST_P(SelectieTest, NoMunicipalityFilterOnTheOlderDataModel) {
    DatabaseVersie("3.0.9");
    // A data module of its own, initialised after the version was changed. It reports 3.0 for
    // 3.0.9, and on that data model the filter is empty even for a filled setting.
    TdmZaro oud;
    ASSERT_TRUE(oud.InitDatamodule(Database().Service()));
    ASSERT_EQ(oud.DatamodelVersie(), "3.0");
    TObjaanvragen aanvragen;
    aanvragen.Koppel(oud);
    EXPECT_EQ(aanvragen.GemeenteFilter("0363").sql, "");
}

TEST_P(SelectieTest, ADatabaseErrorLeavesTheSelection) {
    Soort("TBSOORTPLAN", "1", "Bouwen", "T");
    Soort("TBSOORTOVVERG", "'K1'", "Kap", "T", "DVCODE");
    Bouw(1, 1, {{"DDPUBLAANVRG", D("2024-03-05")}});
    // The building query runs before that of the other permits, so the failure comes when one
    // entry has already been found.
    Exec("drop table VWOVVERGSTRAAT");
    aanvragen_ = std::make_unique<TObjaanvragen>();
    aanvragen_->Koppel(Dm());
    aanvragen_->FModules = "BO";
    aanvragen_->FCategorieen = "A";
    EXPECT_THROW(aanvragen_->SelecteerAanvragen(Dm(), "R", Dag(2024, 3, 1), Dag(2024, 3, 31)),
                 db::DbError);
    // What was found before the failure stays with the selection and is released with it.
    EXPECT_EQ(aanvragen_->Verzoeken().size(), 1u);
    // The query's dataset has to be closed after the exception too, since the data module is
    // shared with whatever runs next.
    EXPECT_FALSE(Dm().TblPublAanvrVergunningen.Active());
}

TEST_P(SelectieTest, CurrentProcedure) {
    Stap({{"DNKEYBOUWVERGUNNINGEN", "1"},
          {"DNKEYORGPROCEDURE", "11"},
          {"DNVOLGNR", "1"},
          {"DDAFGEHANDELD", D("2024-01-01")}});
    // No row in TBPROCEDURES is needed here: HuidigeProcedure answers with the procedure key found
    // on the step, without looking at a publish flag.
    Stap({{"DNKEYBOUWVERGUNNINGEN", "1"},
          {"DNKEYORGPROCEDURE", "12"},
          {"DNVOLGNR", "2"},
          {"DDAFGEHANDELD", D("2024-01-02")}});
    TObjaanvragen aanvragen;
    aanvragen.Koppel(Dm());
    // The finished step with the highest sequence number.
    EXPECT_EQ(aanvragen.HuidigeProcedure(1, "DnKeyBouwVergunningen"), 12);
    Stap({{"DNKEYBOUWVERGUNNINGEN", "1"},
          {"DNKEYORGPROCEDURE", "13"},
          {"DNVOLGNR", "3"},
          {"DDDEADLINE", D("2024-05-01")},
          {"DLINGEBRUIK", Q("T")},
          {"DVVOORWAARDEJN", Q("N")}});
    // Due a month before the step of procedure 13. An open step also goes before the finished
    // ones, so the answer changes from 12 to 14.
    Stap({{"DNKEYBOUWVERGUNNINGEN", "1"},
          {"DNKEYORGPROCEDURE", "14"},
          {"DNVOLGNR", "4"},
          {"DDDEADLINE", D("2024-04-01")},
          {"DLINGEBRUIK", Q("T")},
          {"DVVOORWAARDEJN", Q("N")}});
    // The open step with the earliest deadline wins.
    EXPECT_EQ(aanvragen.HuidigeProcedure(1, "DnKeyBouwVergunningen"), 14);
    // A case without steps answers 0, the same as a failing statement, so a caller cannot tell the
    // two apart by the result.
    EXPECT_EQ(aanvragen.HuidigeProcedure(2, "DnKeyBouwVergunningen"), 0);
    // A failing statement answers 0.
    EXPECT_EQ(aanvragen.HuidigeProcedure(1, "GeenKolom"), 0);
    // The temporary dataset must be closed after the failed statement as well.
    EXPECT_FALSE(Dm().TblTemp.Active());
}

TEST_P(SelectieTest, EntriesGetCoordinatesOfTheInstallationsSystem) {
    Soort("TBSOORTPLAN", "1", "Bouwen", "T");
    // Stored as whole millionths of a degree: 5123456 has to come out as "5.123456".
    Insert("TBPERCEELADRESSEN",
           {{"DNKEY", "10"}, {"DNXCOORDINAAT", "5123456"}, {"DNYCOORDINAAT", "52123456"}});
    Bouw(1, 1, {{"DDPUBLAANVRG", D("2024-03-05")}});
    Exec("update VWBOUWVERGOBJSTRSP set DNPERCEELKEY = 10");
    aanvragen_ = std::make_unique<TObjaanvragen>();
    aanvragen_->Koppel(Dm());
    aanvragen_->FModules = "B";
    aanvragen_->FCategorieen = "A";
    // Called directly because Selecteer passes "R", with which these numbers would not be turned
    // into degrees.
    aanvragen_->SelecteerAanvragen(Dm(), "W", Dag(2024, 3, 1), Dag(2024, 3, 31));
    ASSERT_EQ(aanvragen_->Verzoeken().size(), 1u);
    const TObjPerceeladres& adres = *aanvragen_->Verzoeken()[0]->FPerceeladres;
    EXPECT_EQ(adres.FXCoordinaat, "5.123456");
    EXPECT_EQ(adres.FYCoordinaat, "52.123456");
}

// The locations and the all-applications info of a case query are read for all its cases at
// once; every entry must still get exactly its own case's values.
TEST_P(SelectieTest, EntriesGetTheirOwnLocationAndApplicationInfo) {
    VulLokatiesEnInfo();
    Selecteer("BH", "AV");
    std::vector<std::string> uit;
    for (const auto& verzoek : aanvragen_->Verzoeken()) {
        const TObjPerceeladres& a = *verzoek->FPerceeladres;
        const TObjBouwverg& z = *verzoek->FVergunning;
        // The module letter is left out of this text; the building keys 1 to 4 and the hospitality
        // keys 7 and 8 do not overlap, so an entry can still be recognised.
        uit.push_back(z.FCategorie + std::to_string(z.FSleutel) + " " + a.FXCoordinaat + "|" +
                      a.FYCoordinaat + "|" + a.FPolygoon + "|" + a.FGemeenteId + "|" +
                      a.FGemeenteNaam + "|" + z.FStatus + "|" +
                      (z.FHeeftBezwaarBeroep ? "T" : "F"));
    }
    // A2 shares the parcel of A1 but has no row of its own in the all-applications view, so its
    // status stays empty and its flag F. A3 has a municipality without coordinates, and A4 and A7
    // have no parcel. A value carried over from a neighbouring case would show up here.
    EXPECT_EQ(uit, (std::vector<std::string>{
                       "A1 155000|463000|<gml/>|0344|U|een|T",
                       "A2 155000|463000|<gml/>|0344|U||F",
                       "A3 |||0363|A||F",
                       "A4 ||||||F",
                       "V1 155000|463000|<gml/>|0344|U|een|T",
                       "A7 ||||||F",
                       "A8 155000|463000|<gml/>|0344|U|acht|T",
                   }));
}

// Every field a list entry holds, as one text.
std::string Velden(const TObjPerceeladres& a, const TObjBouwverg& z) {
    // The bars keep empty fields in their place, so a value that moved to the next field still
    // makes a difference. A field added to either class is compared only after it has been added
    // here; FCategorie is not part of the text.
    std::string uit;
    for (const std::string* veld : {&a.FStraat,
                                    &a.FHuisnummer,
                                    &a.FHuisletter,
                                    &a.FHuisnrToevoeging,
                                    &a.FHuisnrInfo,
                                    &a.FPostcode,
                                    &a.FPlaats,
                                    &a.FXCoordinaat,
                                    &a.FYCoordinaat,
                                    &a.FSectie,
                                    &a.FPerceelnummer,
                                    &a.FIdentificatiecode,
                                    &a.FKadGemeente,
                                    &a.FPolygoon,
                                    &a.FGemeenteNaam,
                                    &a.FGemeenteId,
                                    &z.FZaakcode,
                                    &z.FWerkzaamheid,
                                    &z.FPublBouwwerk,
                                    &z.FAardBesluit,
                                    &z.FSoortVergunning,
                                    &z.FModule,
                                    &z.FInrichting,
                                    &z.FIpmType,
                                    &z.FFase,
                                    &z.FStatus,
                                    &z.FOloNummer,
                                    &z.FDmsZaakcode,
                                    &z.FInrichtingnaam})
        uit += *veld + "|";
    // The list pointer may be null. Null and an empty list both add nothing, so this text does not
    // distinguish them.
    if (z.FIpmActiviteiten)
        for (const std::string& activiteit : *z.FIpmActiviteiten) uit += activiteit + ",";
    return uit + std::to_string(z.FSleutel) + "|" + std::to_string(z.FOntvangstdatum.days) + "|" +
           std::to_string(z.FBesluitdatum.days) + "|" +
           std::to_string(z.FOntwerpbesluitdatum.days) + "|" + (z.FHeeftBezwaarBeroep ? "T" : "F");
}

// Rebuilds each entry of the current selection from its case row, with objects that look up their
// single key, and compares the two field by field. It reads aanvragen_, so it must follow a
// Selecteer, and an empty selection passes without any comparison.
void SelectieTest::VergelijkMetEenZaakAlleen() {
    TCoordinaten coordinaten;
    // Must be the same system that Selecteer passes, or the coordinates of the two sides would
    // differ.
    coordinaten.Initialiseer(Dm(), "R");
    for (const auto& verzoek : aanvragen_->Verzoeken()) {
        const TObjBouwverg& zaak = *verzoek->FVergunning;
        SCOPED_TRACE(zaak.FModule + zaak.FCategorie + std::to_string(zaak.FSleutel));
        const TModule& module = Module(zaak.FModule.front());
        // Lees needs the heading text that fits the entry's category. A procedure entry takes the
        // text of its module, or "Procedures" when the module has none.
        const std::string tekst = zaak.FCategorie == "A"   ? "Aanvragen"
                                  : zaak.FCategorie == "V" ? "Besluiten verleend"
                                  : zaak.FCategorie == "M" ? "Meldingen"
                                  : module.procedureTekst.empty()
                                      ? "Procedures"
                                      : std::string(module.procedureTekst);
        const db::Dataset& rij = Rij(std::string(module.zaakView), zaak.FSleutel);
        TObjPerceeladres adres(module);
        adres.Koppel(Dm());
        adres.Lees(rij);
        // Comes after Lees, because it works on the coordinates that Lees puts into the address.
        coordinaten.ZetPerceeladres(adres);
        // The module makes the case object, so that the comparison uses the class belonging to
        // that module.
        const std::unique_ptr<TObjBouwverg> alleen = module.maakZaak();
        alleen->Koppel(Dm());
        alleen->Lees(rij, zaak.FModule, tekst);
        // The name of a published procedure or consent replaces the kind; the entry lists of
        // the tests check those names.
        if (zaak.FCategorie == "P") {
            alleen->FSoortVergunning = zaak.FSoortVergunning;
            alleen->FIpmType = zaak.FIpmType;
        }
        EXPECT_EQ(Velden(adres, *alleen), Velden(*verzoek->FPerceeladres, zaak));
    }
}

// The list reads the lookups of a case query's cases beforehand; the same case read on its own,
// each object looking up its one key, gives the same entry field for field.
TEST_P(SelectieTest, ReadAheadAndSingleKeyLookupsGiveTheSameEntry) {
    VulLokatiesEnInfo();
    Selecteer("BH", "AV");
    // Guards the comparison below, whose loop would succeed on an empty list. The seven are A1 to
    // A4 and V1 for building, and A7 and A8 for hospitality.
    ASSERT_EQ(aanvragen_->Verzoeken().size(), 7u);
    VergelijkMetEenZaakAlleen();
}

// The selections that go from steps or consents to their cases read all those cases in one
// query; the entries stay those of one case query per step or consent, in step or consent
// order, each field for field as the case read on its own.
TEST_P(SelectieTest, StepsAndConsentsReadTheirCasesAtOnceAndKeepTheirOrder) {
    struct Geval {
        std::function<void()> vul;
        const char* modules;
        const char* categorieen;
        std::vector<std::string> verwacht;
    };
    // The expected orders differ by source: steps by completion date, consents by publication date
    // and building procedures by receipt date, which puts case 2 before case 1. Case 2 appears
    // twice under V because it has two decision steps in March.
    const Geval gevallen[] = {
        {[this] { VulMilieuStappen(); },
         "M",
         "VP",
         {"M V 1 Vergunning", "M V 2 Vergunning", "M V 2 Vergunning", "M P 1 Vergunning",
          "M P 1 Vergunning"}},
        {[this] { VulToestemmingen(); },
         "W",
         "AP",
         {"W A 1 Omgeving 5", "W P 2 Tweede", "W P 1 Eerste", "W P 1 Nogmaals"}},
        {[this] { VulProcedures(); }, "B", "P", {"B P 2 Afwijken", "B P 1 Kappen"}},
    };
    Instelling("PublicatieGemeentes", "0363");
    // The rows of earlier rounds stay in the database. That does no harm, since each round selects
    // another module, and the checks after the loop rely on all of them still being there.
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.modules);
        geval.vul();
        EXPECT_EQ(Selecteer(geval.modules, geval.categorieen), geval.verwacht);
        VergelijkMetEenZaakAlleen();
    }
    // The draft-decision date is that of the case's earliest completed such step; a step not
    // completed comes after every completed one.
    Selecteer("M", "V");
    ASSERT_EQ(aanvragen_->Verzoeken().size(), 3u);
    // Entry 0 is case 1, with draft steps on 20 and 10 March: the earlier one counts, not the one
    // stored first.
    EXPECT_EQ(Zaak(0).FOntwerpbesluitdatum, Dag(2024, 3, 10));
    // Entry 1 is case 2. Its step without a date must not win from the one of 1 February.
    EXPECT_EQ(Zaak(1).FOntwerpbesluitdatum, Dag(2024, 2, 1));
    Selecteer("W", "P");
    ASSERT_EQ(aanvragen_->Verzoeken().size(), 3u);
    // Consents list case 2 first, so entry 1 is case 1 with its two activities and entry 0 is case
    // 2, whose list exists but is empty.
    EXPECT_EQ(*Zaak(1).FIpmActiviteiten, (std::vector<std::string>{"bouwen", "kappen"}));
    EXPECT_TRUE(Zaak(0).FIpmActiviteiten->empty());
}

// A list sends as many statements for many steps, consents and procedure cases as for a few.
TEST_P(SelectieTest, StatementsGrowWithTheQueriesNotWithTheEntries) {
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "reads PostgreSQL's statement log";
    Instelling("PublicatieGemeentes", "0363");
    VulMilieuStappen();
    VulToestemmingen();
    VulProcedures();
    // The log is created before the selection and read before it goes out of scope, so the count
    // covers the statements of this one run. The number of entries goes back through the
    // reference.
    const auto selecteer = [this](std::size_t& entries) {
        const StatementLog log(Database());
        entries = Selecteer("BMW", "AVP").size();
        return log.Statements().size();
    };
    std::size_t weinig = 0;
    // The first run gives 11 entries: 2 building procedures, 5 environment steps, and 1
    // application plus 3 consents for planning.
    const std::size_t statements = selecteer(weinig);
    // Every case row, consent and step twice.
    for (const char* tabel :
         {"VWMILVERGOBJSTRAAT", "VWOMGVERGOBJSTRAAT", "VWBOUWVERGOBJSTRSP", "VWTOESTEMMINGEN"})
        Exec("insert into " + std::string(tabel) + " select * from " + tabel);
    // The ten step columns that the helpers in these tests fill. The step table is copied by name,
    // so its other columns are left to their defaults.
    const std::string kolommen =
        "DNKEYBOUWVERGUNNINGEN, DNKEYOVVERGUNNINGEN, DNKEYMILVERGUNNINGEN, DNKEYORGPROCEDURE, "
        "DNVOLGNR, DVTERMIJNOMSCHRIJVING, DDDEADLINE, DDAFGEHANDELD, DLINGEBRUIK, DVVOORWAARDEJN";
    Exec("insert into TBTERMIJNBEWSTAPPEN (" + kolommen + ") select " + kolommen +
         " from TBTERMIJNBEWSTAPPEN");
    std::size_t veel = 0;
    EXPECT_EQ(selecteer(veel), statements);
    // Steps and consents are doubled along with the case rows they lead to, so their entries more
    // than double. The check ensures that the equal statement count was not reached on a list that
    // hardly grew.
    EXPECT_GT(veel, 2 * weinig);
}

// Handed over a batch at a time while the selection runs, the entries are the same, field for
// field and in the same order, as when they are all kept; no batch is empty or over its size.
TEST_P(SelectieTest, BatchesGiveTheSameEntriesInTheSameOrder) {
    VulLokatiesEnInfo();
    // The fields go by position: modules, categories, coordinate system, first day, last day.
    const TLijstVraag vraag{"BH", "AV", "R", Dag(2024, 3, 1), Dag(2024, 3, 31)};
    std::vector<std::string> alle;
    for (const auto& verzoek : SelecteerLijst(Dm(), vraag))
        alle.push_back(Velden(*verzoek->FPerceeladres, *verzoek->FVergunning));
    ASSERT_EQ(alle.size(), 7u);
    // For seven entries: size 1 gives seven batches, 3 gives 3, 3 and 1, 7 fits exactly and must
    // not be followed by an empty batch, and 100 gives a single batch of seven.
    for (const std::size_t partij : {1u, 3u, 7u, 100u}) {
        SCOPED_TRACE(partij);
        std::vector<std::string> uit;
        std::vector<std::size_t> groottes;
        // The batch is passed by value, so the entries belong to the callback and are released
        // when it returns; the texts must be taken from them inside it.
        SelecteerLijst(
            Dm(), vraag,
            [&](std::vector<std::unique_ptr<TObjPublicatieVerzoek>> deel) {
                groottes.push_back(deel.size());
                for (const auto& verzoek : deel)
                    uit.push_back(Velden(*verzoek->FPerceeladres, *verzoek->FVergunning));
            },
            partij);
        EXPECT_EQ(uit, alle);
        // Division rounded up: with batches of 3 this is (7 + 3 - 1) / 3 = 3.
        EXPECT_EQ(groottes.size(), (alle.size() + partij - 1) / partij);
        for (const std::size_t grootte : groottes) {
            EXPECT_GT(grootte, 0u);
            EXPECT_LE(grootte, partij);
        }
    }
}

// With a choice, the entries it takes are the same, field for field, as in the whole selection,
// and it is asked of every entry in list order knowing its module, key, category and location.
TEST_P(SelectieTest, AChoiceReadsTheEntriesItTakesWhole) {
    VulLokatiesEnInfo();
    VulToestemmingen();
    const TLijstVraag vraag{"BHW", "AVP", "R", Dag(2024, 3, 1), Dag(2024, 3, 31)};
    // alle holds the full entries; kop holds just what the choice may rely on when it is asked.
    // The x coordinate is in it to show that the location is already known at that point.
    std::vector<std::string> alle, kop;
    for (const auto& verzoek : SelecteerLijst(Dm(), vraag)) {
        alle.push_back(Velden(*verzoek->FPerceeladres, *verzoek->FVergunning));
        const TObjBouwverg& zaak = *verzoek->FVergunning;
        kop.push_back(zaak.FModule + zaak.FCategorie + std::to_string(zaak.FSleutel) + " " +
                      verzoek->FPerceeladres->FXCoordinaat);
    }
    // With more than four entries, taking one in three still takes at least two, and taking one in
    // two needs more than one batch of two.
    ASSERT_GT(alle.size(), 4u);
    for (const std::size_t elke : {1u, 2u, 3u}) {
        SCOPED_TRACE(elke);
        std::vector<std::string> gevraagd, genomen, verwacht;
        std::size_t nummer = 0;
        SelecteerLijst(
            Dm(), vraag,
            [&](std::vector<std::unique_ptr<TObjPublicatieVerzoek>> deel) {
                for (const auto& verzoek : deel)
                    genomen.push_back(Velden(*verzoek->FPerceeladres, *verzoek->FVergunning));
            },
            2,
            [&](const TObjPublicatieVerzoek& verzoek) {
                const TObjBouwverg& zaak = *verzoek.FVergunning;
                gevraagd.push_back(zaak.FModule + zaak.FCategorie + std::to_string(zaak.FSleutel) +
                                   " " + verzoek.FPerceeladres->FXCoordinaat);
                // Counts the calls, so a question that is skipped, repeated or asked out of order
                // shifts the picks and shows in the comparison. With elke 3 it takes the entries
                // 0, 3, 6 and so on.
                return nummer++ % elke == 0;
            });
        // The same positions taken from the full list, so the entries delivered must be complete
        // and not just the part known at the time of the choice.
        for (std::size_t i = 0; i < alle.size(); i += elke) verwacht.push_back(alle[i]);
        EXPECT_EQ(gevraagd, kop);
        EXPECT_EQ(genomen, verwacht);
    }
}

// The tests above are written with TEST_P, so they run once per parameter value the suite is
// instantiated with; GetParam gives that value, a database backend.
ZR_DB_TEST_SUITE(SelectieTest);

}  // namespace
}  // namespace zr::test
