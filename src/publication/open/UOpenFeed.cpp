// The Atom feed (RFC 4287) of the items of the last days.

#include <date/tz.h>
#include <pugixml.hpp>

#include "data/UCategorie.h"
#include "data/UObjBouwverg.h"
#include "platform/soap/XmlText.h"
#include "publication/model/UPublicatieRegels.h"
#include "publication/open/UOpenAanroep.h"
#include "publication/open/UOpenDienst.h"
#include "publication/open/UOpenDocumenten.h"
#include "publication/open/UOpenItems.h"
#include "publication/open/UOpenSelectie.h"
#include "publication/open/URdWgs84.h"

namespace zr::open {

namespace {

// The days used without `dagen`, and the most that may be asked for. The link titles in
// UOpenDocumenten.cpp spell out the 14, so they must change along with it.
constexpr int kStandaardDagenFeed = 14;
constexpr int kMaxDagenFeed = 90;

// Midnight of `dag` in Europe/Amsterdam as an RFC 3339 date-time with its offset.
std::string Middernacht(TDag dag) {
    // Without a choose argument, make_zoned throws for a local time that a clock change skips or
    // repeats; `earliest` settles that instead. 1 July 2024 gives 2024-07-01T00:00:00+02:00, and a
    // winter day ends in +01:00.
    const auto zone =
        date::make_zoned("Europe/Amsterdam", date::local_days(dag), date::choose::earliest);
    return date::format("%FT%T%Ez", zone);
}

// A letter that ZoekCategorie does not find gives an empty name, so the entry still gets its
// category, with an empty label.
std::string_view CategorieNaam(char letter) {
    const TCategorie* categorie = ZoekCategorie(letter);
    return categorie ? categorie->titel : std::string_view();
}

// Keeps the calendar day and drops the time of day. Callers test IsZero first, so that a missing
// date never reaches the feed as a day.
TDag AlsDag(DateTime datum) {
    int jaar = 0, maand = 0, dag = 0, uur = 0, minuut = 0, seconde = 0;
    DecodeDateTime(datum, jaar, maand, dag, uur, minuut, seconde);
    return TDag{date::year{jaar}, date::month{static_cast<unsigned>(maand)},
                date::day{static_cast<unsigned>(dag)}};
}

// The texts go into the tree as stored; the feed is written by soap::CompactXml, which replaces
// what XML 1.0 cannot carry and keeps CR as a reference.
void Tekst(pugi::xml_node ouder, const char* naam, std::string_view tekst) {
    // Passing the size lets `tekst` be a view without a terminating null; `naam` does need one.
    ouder.append_child(naam).text().set(tekst.data(), tekst.size());
}

void Link(pugi::xml_node ouder, const char* rel, std::string_view type, const std::string& href) {
    pugi::xml_node link = ouder.append_child("link");
    // pugixml copies the value it is given, so the temporary string for `type` may end with the
    // statement.
    link.append_attribute("rel") = rel;
    link.append_attribute("type") = std::string(type).c_str();
    link.append_attribute("href") = href.c_str();
}

}  // namespace

TOpenAntwoord TOpenDienst::Feed(const TOpenVerzoek& verzoek, std::string_view basis) {
    // The parameters are read and checked before the TOpenAanroep is made, so a request with an
    // invalid one throws before that work starts.
    const TQuery query = LeesQuery(verzoek.query);
    WeigerOnbekend(query, {"dagen", "bbox", "bbox-crs", "module", "categorie", "f"});
    if (const auto f = Waarde(query, "f"); f && *f != "atom")
        throw TOngeldigeParameter("f: the feed is written in atom only");
    const TFilters filters = LeesFilters(query);
    const auto dagenTekst = Waarde(query, "dagen");
    const int dagen =
        dagenTekst ? LeesGetal("dagen", *dagenTekst, 1, kMaxDagenFeed) : kStandaardDagenFeed;
    const TDag vandaag = Vandaag();
    // Today counts as one of the days, hence the minus one: 14 days on 20 March start on 7 March,
    // and `dagen=1` covers today alone. The subtraction goes through sys_days because a
    // year-month-day has no arithmetic in days.
    const TDag eerste{date::sys_days(vandaag) - date::days{dagen - 1}};

    TOpenAanroep aanroep(dllNaam_, verzoek.Database());
    TSelectie selectie = Selecteer(aanroep, TDatumFilter{eerste, vandaag}, filters, Crs());
    // The code is reported before the early return, so a call that ends in a problem document is
    // logged with its code too. The cache lifetime is reported only once the selection has
    // succeeded.
    verzoek.MeldCode(selectie.verwerkingscode);
    if (selectie.probleem) return *selectie.probleem;
    verzoek.MeldMaxAge(aanroep.MaxAge());

    const std::string collectie = std::string(basis) + "/collections/" + std::string(kCollectie);
    // Under the path it was asked by: the old "feed.atom" keeps its own identity.
    std::string self = verzoek.basis + std::string(verzoek.pad);
    // The query is added as received, undecoded. As `self` is also the feed's id, a feed asked
    // with `dagen=7` has another identity than one asked without it.
    if (!verzoek.query.empty()) self += "?" + std::string(verzoek.query);

    pugi::xml_document document;
    pugi::xml_node declaratie = document.append_child(pugi::node_declaration);
    declaratie.append_attribute("version") = "1.0";
    declaratie.append_attribute("encoding") = "utf-8";
    pugi::xml_node feed = document.append_child("feed");
    feed.append_attribute("xmlns") = "http://www.w3.org/2005/Atom";
    feed.append_attribute("xml:lang") = "nl";
    Tekst(feed, "id", self);
    Tekst(feed, "title",
          "Bekendmakingen van de laatste " + std::to_string(dagen) +
              (dagen == 1 ? " dag" : " dagen"));
    // The newest entry's day; the feed's first day when it has none.
    TDag nieuwste = eerste;
    // Takes the latest day by comparison, so the order of the items does not matter. Starting from
    // `eerste`, entries of 3 and 9 March give 9 March, and items without a date change nothing.
    for (const TItem& item : selectie.items) {
        const DateTime datum = CategorieDatum(item);
        if (!datum.IsZero() && date::sys_days(AlsDag(datum)) > date::sys_days(nieuwste))
            nieuwste = AlsDag(datum);
    }
    Tekst(feed, "updated", Middernacht(nieuwste));
    Tekst(feed.append_child("author"), "name", "Gemeente, bekendmakingen van vergunningen");
    Link(feed, "self", kAtom, self);
    Link(feed, "alternate", kGeoJson,
         collectie + "/items?datetime=" + DagTekst(eerste) + "/" + DagTekst(vandaag));

    // Runs from the last selected item to the first, so the entries stand in the reverse of the
    // order Selecteer returned.
    for (auto item = selectie.items.rbegin(); item != selectie.items.rend(); ++item) {
        // This pointer and FPerceeladres below are dereferenced without a test, so each selected
        // item must carry both.
        const TObjBouwverg& zaak = *item->verzoek->FVergunning;
        const std::string url = collectie + "/items/" + FeatureId(zaak);
        const DateTime datum = CategorieDatum(*item);
        // Atom requires a title in every entry, so an empty description falls back to the kind of
        // permit and then to the feature's id.
        std::string titel = Omschrijving(zaak);
        if (titel.empty()) titel = zaak.FSoortVergunning;
        if (titel.empty()) titel = FeatureId(zaak);
        const TObjPerceeladres& adres = *item->verzoek->FPerceeladres;
        // Joins the kind, the street with its number, and the town, with a comma only between
        // parts that are there. Kind "Kap", street "Dorpsstraat", number text "12", letter "a" and
        // town "Ede" give "Kap, Dorpsstraat 12a, Ede".
        std::string samenvatting = zaak.FSoortVergunning;
        const std::string plaats =
            adres.FStraat + (adres.FStraat.empty() ? "" : " ") +
            HuisnummerTekst(aanroep.Model().Huisnummers(), adres.FHuisnummer) + adres.FHuisletter;
        // Without a street no space is added above, so a lone space can only come from the number
        // or the letter; it counts as no address.
        if (!plaats.empty() && plaats != " ")
            samenvatting += (samenvatting.empty() ? "" : ", ") + plaats;
        if (!adres.FPlaats.empty())
            samenvatting += (samenvatting.empty() ? "" : ", ") + adres.FPlaats;

        pugi::xml_node entry = feed.append_child("entry");
        Tekst(entry, "id", url);
        Tekst(entry, "title", titel);
        // Atom requires this element as well, so an item without a date gets the feed's first day,
        // the same day the feed's own `updated` starts from.
        Tekst(entry, "updated", Middernacht(datum.IsZero() ? eerste : AlsDag(datum)));
        Link(entry, "alternate", kGeoJson, url);
        if (!samenvatting.empty()) Tekst(entry, "summary", samenvatting);
        // Each character of `categorieen` is one category letter and gives its own element.
        for (const char categorie : item->categorieen) {
            pugi::xml_node element = entry.append_child("category");
            element.append_attribute("term") = std::string(1, categorie).c_str();
            element.append_attribute("label") = std::string(CategorieNaam(categorie)).c_str();
        }
    }
    return TOpenAntwoord{200, std::string(kAtom) + "; charset=utf-8", soap::CompactXml(document)};
}

}  // namespace zr::open
