// The open view's items against the SOAP list, on the demo municipality, on every backend: the
// same cases in the same order for several periods and settings, each case once with all the
// categories the list gives it under.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "publication/list/UPublicatieLijst.h"
#include "publication/open/UCrs.h"
#include "publication/open/UOpenAanroep.h"
#include "publication/open/UOpenDienst.h"
#include "publication/open/UOpenItems.h"
#include "publication/open/UOpenParameters.h"
#include "publication/open/UOpenSelectie.h"
#include "publication/open/URdWgs84.h"
#include "support/TestDatabase.h"
#include "support/TestWorker.h"

namespace zr::test {
namespace {

using nlohmann::json;

// Writes one column of the current row as an SQL literal, so that a row can be pasted into an
// insert statement for another database. Whatever is not null, integer or float is written as
// quoted text.
std::string Literaal(sqlite3_stmt* rij, int kolom) {
    switch (sqlite3_column_type(rij, kolom)) {
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_column_int64(rij, kolom));
        case SQLITE_FLOAT: {
            char tekst[32];
            // Seventeen significant digits are enough to read back the same double: 0.1 is written
            // as 0.10000000000000001. The longest such text is 24 characters, so 32 bytes hold it.
            std::snprintf(tekst, sizeof tekst, "%.17g", sqlite3_column_double(rij, kolom));
            return tekst;
        }
        default: {
            std::string uit = "'";
            for (const unsigned char* c = sqlite3_column_text(rij, kolom); *c; ++c) {
                uit += static_cast<char>(*c);
                // A quote inside the text is doubled, as SQL asks: 's-Hertogenbosch becomes
                // '''s-Hertogenbosch'. The loop stops at the first zero byte.
                if (*c == '\'') uit += '\'';
            }
            return uit + "'";
        }
    }
}

// Copies every row of the demo generator's SQLite database into `doel`.
void LaadDemo(const TestDatabase& doel) {
    const std::string bestand = (doel.Folder() / "demo.db").string();
    // The end date is passed as a fixed value. The periods in kGevallen and in the tests below are
    // fixed dates too, so another end date can change what they select.
    const std::string opdracht =
        "/usr/bin/python3 " ZR_SOURCE_DIR "/demo/make_demo_db.py --until 2026-12-18 " + bestand;
    // A failed ASSERT only returns from this function. The tests therefore call it inside
    // ASSERT_NO_FATAL_FAILURE, or they would go on with a database that is half filled.
    ASSERT_EQ(std::system(opdracht.c_str()), 0) << opdracht;
    sqlite3* bron = nullptr;
    ASSERT_EQ(sqlite3_open_v2(bestand.c_str(), &bron, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Closes the source on every way out, also when an ASSERT further on returns early.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> sluit(bron, &sqlite3_close);
    std::vector<std::string> tabellen;
    {
        // The names are gathered first and the statement is finalized before the copying starts.
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(bron, "select name from sqlite_master where type='table'", -1, &q,
                           nullptr);
        while (sqlite3_step(q) == SQLITE_ROW)
            tabellen.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
    }
    for (const std::string& tabel : tabellen) {
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(bron, ("select * from " + tabel).c_str(), -1, &q, nullptr),
                  SQLITE_OK);
        std::string kolommen;
        for (int i = 0; i < sqlite3_column_count(q); ++i)
            kolommen += (i ? ", " : "") + std::string(sqlite3_column_name(q, i));
        // Rows the target already holds are removed, so the copy neither doubles them nor collides
        // with their keys. The insert names its columns, so the target may have them in another
        // order.
        doel.Exec("delete from " + tabel);
        const std::string begin = "insert into " + tabel + " (" + kolommen + ") values ";
        std::string insert;
        int rijen = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            std::string waarden = "(";
            for (int i = 0; i < sqlite3_column_count(q); ++i)
                waarden += (i ? ", " : "") + Literaal(q, i);
            insert += (rijen ? ", " : "") + waarden + ")";
            // Rows go over in statements of at most 200: a table of 450 rows takes two full
            // inserts here and one of 50 after the loop.
            if (++rijen == 200) {
                doel.Exec(begin + insert);
                insert.clear();
                rijen = 0;
            }
        }
        // Writes what is left over. For an empty table, or a count that is an exact multiple of
        // 200, there is nothing left, and an insert without values would be invalid.
        if (rijen) doel.Exec(begin + insert);
        sqlite3_finalize(q);
    }
}

// Module-key ids of the SOAP list in order, each once, with its categories in list order.
struct Lijst {
    std::vector<std::string> ids;
    // From id to category letters in the order of the list, such as "AV" for a case listed under A
    // and later under V.
    std::map<std::string, std::string> categorieen;
};

// Runs the SOAP list for the period and reads the cases out of its XML. The operation itself gets
// no filters: `modules` and `categorieen` are applied here to the result, as letters without
// commas, and an empty text keeps everything.
Lijst SoapLijst(const std::string& van, const std::string& totMet, const std::string& modules,
                const std::string& categorieen) {
    auto worker = MaakWorker();
    const std::string xml = TLijstOperatie(*worker).Voer(van, totMet);
    EXPECT_NE(xml.find("<Verwerkingscode>0</Verwerkingscode>"), std::string::npos) << xml;
    // The lazy part in the middle stops at the nearest Zaaknummer after the category, so a match
    // takes its number from the same entry. The dot does not match a line break, so these elements
    // must stand on one line.
    static const std::regex aanvraag(
        "<Module>(.)</Module><Categorie>(.)</Categorie>.*?<Zaaknummer>([0-9]+)</Zaaknummer>");
    Lijst lijst;
    for (auto m = std::sregex_iterator(xml.begin(), xml.end(), aanvraag);
         m != std::sregex_iterator(); ++m) {
        const std::string module = (*m)[1];
        const std::string categorie = (*m)[2];
        if (!modules.empty() && modules.find(module) == std::string::npos) continue;
        if (!categorieen.empty() && categorieen.find(categorie) == std::string::npos) continue;
        const std::string id = module + "-" + (*m)[3].str();
        // Looking up a new id creates an empty text, and a category letter is added to it right
        // below. Empty therefore means the id was not met before. A case listed under A, V and A
        // again gives one id and "AV".
        std::string& gezien = lijst.categorieen[id];
        if (gezien.empty()) lijst.ids.push_back(id);
        if (gezien.find(categorie) == std::string::npos) gezien += categorie;
    }
    return lijst;
}

// Asks the service for the items and parses the answer. The check on the status is an EXPECT
// because ASSERT cannot be used in a function that returns a value, so after a wrong status the
// parsing still goes on.
json Items(const std::string& query) {
    open::TOpenDienst dienst(kTestDll);
    const open::TOpenAntwoord antwoord = dienst.Behandel(
        {"GET", "/open/v1/collections/publicaties/items", query, "", "http://test"});
    EXPECT_EQ(antwoord.status, 200) << antwoord.body;
    return json::parse(antwoord.body);
}

struct Geval {
    const char* naam;
    const char* instellingen;  // statements run before the case
    const char* van;
    const char* totMet;
    const char* modules;      // the items' module filter, "" none
    const char* categorieen;  // the items' categorie filter, "" none
    bool leeg;                // the period publishes nothing
};

// The cases run in this order on one database and their statements are not undone. The last one
// thus runs with Modules 'BHW' and Categorieen 'AP' still set by the case before it, and moving a
// row changes what the later rows test.
const Geval kGevallen[] = {
    {"demo week", "", "2026-12-14", "2026-12-20", "", "", false},
    {"whole autumn", "", "2026-09-01", "2026-12-31", "", "", false},
    {"nothing published", "", "2026-01-05", "2026-01-11", "", "", true},
    {"module and category filters", "", "2026-10-01", "2026-12-31", "B,W", "A,V", false},
    {"settings with fewer modules and categories",
     "update TBINITIALISATIE set DVSTRING = 'BHW' where DVITEM = 'Modules';"
     "update TBINITIALISATIE set DVSTRING = 'AP' where DVITEM = 'Categorieen'",
     "2026-09-01", "2026-12-31", "", "", false},
    {"one municipality",
     "update TBINITIALISATIE set DVSTRING = '1901' where DVITEM = 'PublicatieGemeentes'",
     "2026-11-01", "2026-12-31", "", "", false},
};

class OpenLijst : public ::testing::TestWithParam<Backend> {};

TEST_P(OpenLijst, ItemsAreTheSoapListsCasesInItsOrder) {
    const TestDatabase database(GetParam());
    ASSERT_NO_FATAL_FAILURE(LaadDemo(database));
    const TestHome home(database);
    for (const Geval& geval : kGevallen) {
        SCOPED_TRACE(geval.naam);
        if (*geval.instellingen) database.Exec(geval.instellingen);
        std::string modules = geval.modules;
        std::string categorieen = geval.categorieen;
        // The query takes the filter with commas, "B,W", while SoapLijst looks for a letter in
        // "BW".
        std::erase(modules, ',');
        std::erase(categorieen, ',');
        const Lijst soap = SoapLijst(geval.van, geval.totMet, modules, categorieen);
        // The limit is set high so that the whole selection comes in one page; a shorter page
        // would not equal the full list.
        std::string query = std::string("limit=10000&datetime=") + geval.van + "/" + geval.totMet;
        if (*geval.modules) query += std::string("&module=") + geval.modules;
        if (*geval.categorieen) query += std::string("&categorie=") + geval.categorieen;
        const json items = Items(query);
        std::vector<std::string> ids;
        for (const json& feature : items["features"]) {
            const std::string id = feature["id"];
            ids.push_back(id);
            std::string categorieenItem;
            for (const json& c : feature["properties"]["categorieen"])
                categorieenItem += c.get<std::string>();
            // at() throws for an id that the SOAP list lacks, which ends the test here, before the
            // lists of ids are compared.
            EXPECT_EQ(categorieenItem, soap.categorieen.at(id)) << id;
        }
        // Two empty lists would also be equal, so each case states whether it expects any items at
        // all.
        EXPECT_EQ(ids.empty(), geval.leeg);
        EXPECT_EQ(ids, soap.ids);
        EXPECT_EQ(items["numberMatched"], soap.ids.size());
    }
}

// The features of the whole selection, grouped at once as the feed reads them, written as the
// items write a feature: what every page of the items is a slice of.
std::vector<json> AlleFeatures(const std::string& query) {
    // The query must hold a datetime, because the value found for it is dereferenced without a
    // check. Filters and output CRS are read from the same query.
    const open::TQuery gelezen = open::LeesQuery(query);
    const open::TRdWgs84 rd;
    const open::TCrsProjectie projectie(rd);
    open::TOpenAanroep aanroep(kTestDll);
    const open::TSelectie selectie =
        open::Selecteer(aanroep, open::LeesDatetime(*open::Waarde(gelezen, "datetime")),
                        open::LeesFilters(gelezen), projectie);
    EXPECT_FALSE(selectie.probleem);
    std::vector<json> features;
    // Each feature is written to text and parsed again, so its numbers have gone through text just
    // as those in the answer of Items have, and the two can be compared for equality.
    for (const open::TItem& item : selectie.items)
        features.push_back(json::parse(open::JsonTekst(open::Feature(
            item, aanroep.Model().Huisnummers(), "http://test/open/v1/collections/publicaties",
            open::LeesUitvoerCrs(gelezen), projectie))));
    return features;
}

struct Pagina {
    const char* naam;
    const char* filters;  // the query's filters besides datetime
    // With -3 and 40 features the page starts at 37.
    long offset;          // from the end of the selection when negative
    int limit;
};

// BOX is a placeholder that the test replaces by the box it works out from the data. The last page
// asks for ten features from the third last on, so it holds three; the page past the end holds
// none.
const Pagina kPaginas[] = {
    {"the first page", "", 0, 5},
    {"a page in the middle", "", 5, 7},
    {"the last page, short", "", -3, 10},
    {"past the end", "", 100000, 10},
    {"one item", "", 11, 1},
    {"categories filtered: a case under two keeps the first it is listed under", "&categorie=V,P",
     4, 9},
    {"modules filtered", "&module=W,M", 3, 6},
    {"in a box", "&bbox=BOX", 2, 8},
    {"in a box, in RD", "&bbox=BOX&crs=http://www.opengis.net/def/crs/EPSG/0/28992", 1, 4},
};

// Each page of the items holds the features of the whole selection from its offset on, as they
// were written before the pages read only their own cases, with the same count and links.
TEST_P(OpenLijst, EveryPageIsItsSliceOfTheWholeSelection) {
    const TestDatabase database(GetParam());
    ASSERT_NO_FATAL_FAILURE(LaadDemo(database));
    const TestHome home(database);
    const std::string periode = "datetime=2026-09-01/2026-12-31";
    // A box around the western half of the autumn's cases.
    std::vector<double> lengten;
    // Cases without a place have a null geometry and give no longitude.
    for (const json& feature : AlleFeatures(periode)) {
        if (!feature["geometry"].is_null())
            lengten.push_back(feature["geometry"]["coordinates"][0].get<double>());
    }
    ASSERT_GT(lengten.size(), 20u);
    std::sort(lengten.begin(), lengten.end());
    // The box runs from west of the first longitude to the middle one and takes in every latitude,
    // so only the longitude divides the cases. The 1 taken off keeps the rounding to six decimals
    // from losing the westernmost case. Rounding at the middle does no harm, since both sides of
    // the comparison get the same text.
    const std::string box = std::to_string(lengten.front() - 1) + ",-90," +
                            std::to_string(lengten[lengten.size() / 2]) + ",90";
    for (const Pagina& pagina : kPaginas) {
        SCOPED_TRACE(pagina.naam);
        const std::string filters =
            std::regex_replace(std::string(pagina.filters), std::regex("BOX"), box);
        const std::vector<json> alle = AlleFeatures(periode + filters);
        // At least 13 features are needed for the fixed pages: the one item at offset 11 then
        // exists and has a next page, and an offset of -3 cannot drop below zero.
        ASSERT_GT(alle.size(), 12u);
        const long offset =
            pagina.offset < 0 ? static_cast<long>(alle.size()) + pagina.offset : pagina.offset;
        const json items = Items(periode + filters + "&limit=" + std::to_string(pagina.limit) +
                                 "&offset=" + std::to_string(offset));
        std::vector<json> verwacht;
        // The bound on the size makes the last page short and a page past the end empty.
        for (long i = offset; i < static_cast<long>(alle.size()) && i < offset + pagina.limit; ++i)
            verwacht.push_back(alle[static_cast<std::size_t>(i)]);
        EXPECT_EQ(items["features"].get<std::vector<json>>(), verwacht);
        EXPECT_EQ(items["numberMatched"], alle.size());
        EXPECT_EQ(items["numberReturned"], verwacht.size());
        std::string rels;
        for (const json& link : items["links"]) rels += link["rel"].get<std::string>() + " ";
        // There is a next page only if features remain after this one: with 13 features, offset 4
        // and limit 9 end exactly at the last, so no next link. A prev link is expected at every
        // offset above zero, also past the end. The order of the links is checked as well.
        const bool verder = offset + pagina.limit < static_cast<long>(alle.size());
        EXPECT_EQ(rels, std::string("self collection ") + (verder ? "next " : "") +
                            (offset > 0 ? "prev " : ""));
    }
}

// One case of the SOAP list at its first place: what the items sort and filter it by, read from
// the list's own elements.
struct SoapZaak {
    std::string id;
    std::string module;
    // Kept as a number, so that 10 sorts after 9, which it would not do as text.
    long long sleutel = 0;
    std::string datum;  // the date of the first place's category, as the items' datum gives it
    std::string fase;
    std::string postcode;  // "?" for none, as the list writes it
};

// Gives the content of the first element with this name, or an empty text when it is absent or
// empty. The name goes into the pattern unescaped, so it must be a plain word.
std::string Element(const std::string& aanvraag, const std::string& naam) {
    const std::regex element("<" + naam + ">([^<]*)</" + naam + ">");
    std::smatch m;
    return std::regex_search(aanvraag, m, element) ? m[1].str() : std::string();
}

// Reads the list entry by entry and keeps each case at its first place only. The cases stay in the
// order of the list, which the filter checks rely on.
std::vector<SoapZaak> SoapZaken(const std::string& van, const std::string& totMet) {
    auto worker = MaakWorker();
    const std::string xml = TLijstOperatie(*worker).Voer(van, totMet);
    static const std::regex aanvraag("<Aanvraag>.*?</Aanvraag>");
    std::vector<SoapZaak> zaken;
    std::set<std::string> gezien;
    for (auto m = std::sregex_iterator(xml.begin(), xml.end(), aanvraag);
         m != std::sregex_iterator(); ++m) {
        const std::string tekst = m->str();
        SoapZaak zaak;
        zaak.module = Element(tekst, "Module");
        // stoll throws on an empty text, so an entry without a Zaaknummer ends the test.
        zaak.sleutel = std::stoll(Element(tekst, "Zaaknummer"));
        zaak.id = zaak.module + "-" + std::to_string(zaak.sleutel);
        // A later entry of the same case is skipped before its dates are read, so datum belongs to
        // the category the case is listed under first.
        if (!gezien.insert(zaak.id).second) continue;
        const std::string categorie = Element(tekst, "Categorie");
        const std::string ontvangst = Element(tekst, "Ontvangstdatum");
        const std::string ontwerp = Element(tekst, "Ontwerpbesluitdatum");
        const std::string besluit = Element(tekst, "Besluitdatum");
        // P takes the date of the draft decision, V that of the decision, any other category that
        // of receipt. If that one is empty, the loop below takes the first date present: a V
        // without Besluitdatum but received on 2026-10-05 gets 2026-10-05. With no dates at all it
        // stays empty.
        zaak.datum = categorie == "P" ? ontwerp : categorie == "V" ? besluit : ontvangst;
        for (const std::string& anders : {ontvangst, ontwerp, besluit}) {
            if (zaak.datum.empty()) zaak.datum = anders;
        }
        zaak.fase = Element(tekst, "IPMFase");
        zaak.postcode = Element(tekst, "LokatiePostcode");
        zaken.push_back(std::move(zaak));
    }
    return zaken;
}

std::vector<std::string> Ids(const json& items) {
    std::vector<std::string> ids;
    for (const json& feature : items["features"]) ids.push_back(feature["id"]);
    return ids;
}

TEST_P(OpenLijst, SortbyAndFiltersFollowTheSoapList) {
    const TestDatabase database(GetParam());
    ASSERT_NO_FATAL_FAILURE(LaadDemo(database));
    const TestHome home(database);
    const std::string van = "2026-09-01", totMet = "2026-12-31";
    const std::vector<SoapZaak> zaken = SoapZaken(van, totMet);
    ASSERT_GT(zaken.size(), 20u);
    const std::string periode = "limit=10000&datetime=" + van + "/" + totMet;

    using Volgorde = std::function<bool(const SoapZaak&, const SoapZaak&)>;
    // Module and then key decide between equal dates. Since each case occurs once, this leaves no
    // ties, and std::sort, which does not keep equal elements in order, has just one possible
    // outcome.
    const auto naSleutel = [](const SoapZaak& a, const SoapZaak& b) {
        return std::tie(a.module, a.sleutel) < std::tie(b.module, b.sleutel);
    };
    const struct {
        const char* sortby;
        Volgorde voor;
    } sorteringen[] = {
        {"datum",
         [&](const SoapZaak& a, const SoapZaak& b) {
             // Dates are compared as text, so an empty date comes first here and last in the
             // descending order below.
             return a.datum != b.datum ? a.datum < b.datum : naSleutel(a, b);
         }},
        {"-datum,-module",
         [&](const SoapZaak& a, const SoapZaak& b) {
             if (a.datum != b.datum) return a.datum > b.datum;
             if (a.module != b.module) return a.module > b.module;
             // The key is not named in sortby and stays ascending, even when the module descends.
             return a.sleutel < b.sleutel;
         }},
        {"module", naSleutel},
    };
    for (const auto& sortering : sorteringen) {
        SCOPED_TRACE(sortering.sortby);
        std::vector<SoapZaak> verwacht = zaken;
        std::sort(verwacht.begin(), verwacht.end(), sortering.voor);
        std::vector<std::string> ids;
        for (const SoapZaak& zaak : verwacht) ids.push_back(zaak.id);
        EXPECT_EQ(Ids(Items(periode + "&sortby=" + sortering.sortby)), ids);
        // Page by page the same order, every case once, and numberMatched exact.
        std::vector<std::string> paginas;
        // With 23 cases the pages start at 0, 7, 14 and 21, and the last holds two. A case
        // repeated or dropped where two pages meet shows up when the joined pages are compared
        // with the full order.
        for (std::size_t offset = 0; offset < ids.size(); offset += 7) {
            const json pagina =
                Items("limit=7&offset=" + std::to_string(offset) + "&datetime=" + van + "/" +
                      totMet + "&sortby=" + sortering.sortby);
            EXPECT_EQ(pagina["numberMatched"], ids.size());
            for (const std::string& id : Ids(pagina)) paginas.push_back(id);
        }
        EXPECT_EQ(paginas, ids);
    }

    // Each filter keeps the list's cases it names, in the list's order.
    const SoapZaak& eerste = zaken.front();
    // Spells the postcode differently from the list, in lower case and with an encoded blank after
    // the digits: 1234AB becomes 1234%20ab. The first case must have a postcode, because insert at
    // position 4 throws on the "?" that stands for none.
    std::string postcodeMetBlanco = eerste.postcode;
    for (char& c : postcodeMetBlanco) c = static_cast<char>(std::tolower(c));
    postcodeMetBlanco.insert(4, "%20");
    // Each filter stands beside a condition that picks the same cases from the SOAP list. The
    // phase with VERLEEND in capitals must find the cases written in lower case, and the last row
    // must combine its two filters.
    const struct {
        std::string query;
        std::function<bool(const SoapZaak&)> houdt;
    } filters[] = {
        {"fase=" + std::regex_replace(eerste.fase, std::regex(" "), "%20"),
         [&](const SoapZaak& z) { return z.fase == eerste.fase; }},
        {"fase=vergunning%20VERLEEND",
         [](const SoapZaak& z) { return z.fase == "vergunning verleend"; }},
        {"postcode=" + postcodeMetBlanco,
         [&](const SoapZaak& z) { return z.postcode == eerste.postcode; }},
        {"module=W&fase=aanvraag%20ontvangen",
         [](const SoapZaak& z) { return z.module == "W" && z.fase == "aanvraag ontvangen"; }},
    };
    for (const auto& filter : filters) {
        SCOPED_TRACE(filter.query);
        std::vector<std::string> ids;
        for (const SoapZaak& zaak : zaken) {
            if (filter.houdt(zaak)) ids.push_back(zaak.id);
        }
        // Without this check a filter that matches nothing on either side would pass unnoticed.
        EXPECT_FALSE(ids.empty());
        const json items = Items(periode + "&" + filter.query);
        EXPECT_EQ(Ids(items), ids);
        EXPECT_EQ(items["numberMatched"], ids.size());
    }
}

// Every test of this suite runs once for each backend that AvailableBackends gives, each time with
// a database of its own.
INSTANTIATE_TEST_SUITE_P(Backends, OpenLijst, ::testing::ValuesIn(AvailableBackends()),
                         BackendParamName);

}  // namespace
}  // namespace zr::test
