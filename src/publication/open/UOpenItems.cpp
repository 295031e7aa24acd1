/*
 * Turns the entries of a publication list into GeoJSON features. Groepeer filters the entries and
 * merges those of one case into a TItem, fixing its WGS84 position once; InBox and Feature then
 * work from that stored position and project it to the system they are asked for. The date, id and
 * geometry helpers also stand alone, so that the single-case answer and the JSON-FG writer give
 * the same values in the same form. A missing date or position becomes JSON null.
 */
#include "publication/open/UOpenItems.h"

#include <charconv>
#include <cmath>
#include <map>
#include <utility>

#include "data/UCategorie.h"
#include "publication/model/UCoordinaten.h"

namespace zr::open {

namespace {

using json = nlohmann::ordered_json;

// Reads a stored coordinate, and accepts it only when the number takes up the whole text.
// from_chars ignores the locale, so "12.5" is read, while "12,5", "12.5 " and an empty text give
// no coordinate.
std::optional<double> Coordinaat(std::string_view tekst) {
    double waarde = 0;
    const auto [eind, fout] = std::from_chars(tekst.data(), tekst.data() + tekst.size(), waarde);
    if (tekst.empty() || fout != std::errc() || eind != tekst.data() + tekst.size())
        return std::nullopt;
    return waarde;
}

}  // namespace

// In WGS84 x is the longitude and y the latitude, and they are passed on unrounded. Any other
// value of stelsel is treated as the Dutch grid and projected; a point the projection cannot
// convert gives no position.
std::optional<TLengteBreedte> Positie(const TObjPerceeladres& adres, std::string_view stelsel,
                                      const TRdWgs84& projectie) {
    const auto x = Coordinaat(adres.FXCoordinaat);
    const auto y = Coordinaat(adres.FYCoordinaat);
    if (!x || !y) return std::nullopt;
    if (stelsel == kStelselWgs84) return TLengteBreedte{*x, *y};
    const auto positie = projectie.NaarWgs84(TRdPunt{*x, *y});
    if (!positie) return std::nullopt;
    // Seven decimals are a centimetre, well below what the projection itself can tell apart.
    const auto rond = [](double graden) { return std::round(graden * 1e7) / 1e7; };
    return TLengteBreedte{rond(positie->lon), rond(positie->lat)};
}

// Skips the projection on purpose: the JSON-FG place shows these numbers unchanged, where Positie
// would convert and round them.
std::optional<std::array<double, 2>> OpgeslagenPunt(const TObjPerceeladres& adres) {
    const auto x = Coordinaat(adres.FXCoordinaat);
    const auto y = Coordinaat(adres.FYCoordinaat);
    if (!x || !y) return std::nullopt;
    return std::array<double, 2>{*x, *y};
}

std::vector<TItem> Groepeer(std::vector<std::unique_ptr<TObjPublicatieVerzoek>> verzoeken,
                            std::string_view categorieen, std::string_view stelsel,
                            const TRdWgs84& projectie) {
    std::vector<TItem> items;
    // Maps module and key to an index in items. An index stays valid when the vector grows, which
    // a pointer or reference to an item would not.
    std::map<std::pair<std::string, long long>, std::size_t> plaats;
    for (std::unique_ptr<TObjPublicatieVerzoek>& verzoek : verzoeken) {
        const TObjBouwverg& zaak = *verzoek->FVergunning;
        // The filter runs before the grouping, so a category that is filtered out does not show up
        // in the item's letters either. With a filter set, an entry whose category is not exactly
        // one letter is dropped.
        if (!categorieen.empty() && (zaak.FCategorie.size() != 1 ||
                                     categorieen.find(zaak.FCategorie) == std::string_view::npos))
            continue;
        // items.size() is the index the new item will get from the push_back below. For a known
        // case try_emplace leaves the first index in place, so gevonden points to the existing
        // item.
        const auto [gevonden, nieuw] =
            plaats.try_emplace({zaak.FModule, zaak.FSleutel}, items.size());
        if (!nieuw) {
            // A later entry of the same case adds just its letter: entries A, P and A again give
            // "AP". The reset then frees the entry, after which zaak must not be used.
            std::string& lijst = items[gevonden->second].categorieen;
            if (lijst.find(zaak.FCategorie) == std::string::npos) lijst += zaak.FCategorie;
            verzoek.reset();
            continue;
        }
        TItem item;
        item.categorieen = zaak.FCategorie;
        // Has to come before the move on the next line, which leaves verzoek null.
        item.positie = Positie(*verzoek->FPerceeladres, stelsel, projectie);
        item.verzoek = std::move(verzoek);
        items.push_back(std::move(item));
    }
    return items;
}

// The item is projected to the box's own system and compared there, by east and north and not by
// axis order, which matches how LeesBbox fills the box. A point that cannot be projected lies
// outside.
bool InBox(const TItem& item, const TBbox& box, const TCrsProjectie& projectie) {
    if (!item.positie) return false;
    const auto punt = projectie.NaarCrs(*item.positie, box.crs);
    return punt && box.Bevat(punt->oost, punt->noord);
}

std::string FeatureId(const TObjBouwverg& vergunning) {
    return vergunning.FModule + "-" + std::to_string(vergunning.FSleutel);
}

json IsoDatum(DateTime datum) {
    if (datum.IsZero()) return nullptr;
    return FormatDateTime("yyyy-mm-dd", datum);
}

// Starts from the date that belongs to the item's first letter. Without letters, or with an
// unknown one, the first category's date field is used.
DateTime CategorieDatum(const TItem& item) {
    const TObjBouwverg& zaak = *item.verzoek->FVergunning;
    const TCategorie* categorie =
        item.categorieen.empty() ? nullptr : ZoekCategorie(item.categorieen.front());
    DateTime datum = zaak.*(categorie ? categorie->datum : Categorieen().front().datum);
    // The first date that is set wins. For a draft decision without its date but with a receipt
    // date, the first pass takes the receipt date and the later passes change nothing.
    for (const DateTime anders :
         {zaak.FOntvangstdatum, zaak.FOntwerpbesluitdatum, zaak.FBesluitdatum}) {
        if (datum.IsZero()) datum = anders;
    }
    return datum;
}

// Projecteer gives the pair in the axis order of crs, so the numbers are written as they come;
// swapping them here would turn the point round.
json Geometrie(const std::optional<TLengteBreedte>& positie, TCrs crs,
               const TCrsProjectie& projectie) {
    if (!positie) return nullptr;
    const auto punt = projectie.Projecteer(*positie, crs);
    if (!punt) return nullptr;
    return {{"type", "Point"}, {"coordinates", json::array({(*punt)[0], (*punt)[1]})}};
}

// Reads from the item without changing it, so JsonFgFeature can use the same item again for its
// date and place.
json Feature(const TItem& item, const THuisnummerRegel& huisnummers, std::string_view collectie,
             TCrs crs, const TCrsProjectie& projectie) {
    const TObjBouwverg& zaak = *item.verzoek->FVergunning;
    const TObjPerceeladres& adres = *item.verzoek->FPerceeladres;
    const std::string id = FeatureId(zaak);
    const std::string url = std::string(collectie) + "/items/" + id;
    json categorieen = json::array();
    // One string per letter, so "AP" becomes ["A","P"]; a bare char would be written as a number.
    for (const char c : item.categorieen) categorieen.push_back(std::string(1, c));
    // Assigned member by member: an initializer list would copy every value once more, and a
    // year's list has thousands of features.
    json properties = json::object();
    properties["module"] = zaak.FModule;
    properties["categorieen"] = std::move(categorieen);
    properties["soort"] = zaak.FSoortVergunning;
    properties["omschrijving"] = Omschrijving(zaak);
    properties["zaaknummer"] = zaak.FSleutel;
    properties["zaakcode"] = zaak.FZaakcode;
    properties["straat"] = adres.FStraat;
    properties["huisnummer"] = HuisnummerTekst(huisnummers, adres.FHuisnummer);
    properties["huisletter"] = adres.FHuisletter;
    properties["huisnummertoevoeging"] = adres.FHuisnrToevoeging;
    properties["huisnummerinfo"] = adres.FHuisnrInfo;
    properties["postcode"] = PostcodeZonderSpaties(adres.FPostcode);
    properties["plaats"] = adres.FPlaats;
    properties["gemeentecode"] = adres.FGemeenteId;
    properties["gemeentenaam"] = adres.FGemeenteNaam;
    properties["datum"] = IsoDatum(CategorieDatum(item));
    properties["ontvangstdatum"] = IsoDatum(zaak.FOntvangstdatum);
    properties["ontwerpbesluitdatum"] = IsoDatum(zaak.FOntwerpbesluitdatum);
    properties["besluitdatum"] = IsoDatum(zaak.FBesluitdatum);
    properties["ipmType"] = IpmTypeKort(zaak);
    properties["fase"] = zaak.FFase;
    properties["status"] = zaak.FStatus;
    properties["olonummer"] = zaak.FOloNummer;
    properties["dmscode"] = zaak.FDmsZaakcode;
    properties["inrichting"] = zaak.FInrichtingnaam;
    properties["bezwaarBeroep"] = zaak.FHeeftBezwaarBeroep;
    properties["url"] = url;
    // Left out when the case has none, unlike the dates, which are then null.
    if (zaak.FIpmActiviteiten) properties["ipmActiviteiten"] = *zaak.FIpmActiviteiten;
    json feature = json::object();
    feature["type"] = "Feature";
    feature["id"] = id;
    feature["geometry"] = Geometrie(item.positie, crs, projectie);
    feature["properties"] = std::move(properties);
    return feature;
}

}  // namespace zr::open
