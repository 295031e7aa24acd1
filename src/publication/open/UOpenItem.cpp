// One feature with what the detail page of its case publishes.

#include <cmath>
#include <limits>

#include "data/UObjBouwverg.h"
#include "data/UObjContactadres.h"
#include "data/UObjPerceeladres.h"
#include "publication/model/UCoordinaten.h"
#include "publication/model/UDetailGegevens.h"
#include "publication/model/UPublicatieRegels.h"
#include "publication/open/UOpenAanroep.h"
#include "publication/open/UOpenDienst.h"
#include "publication/open/UOpenDocumenten.h"
#include "publication/open/UOpenItems.h"
#include "publication/open/UOpenParameters.h"
#include "publication/open/UOpenPartij.h"
#include "publication/open/URdWgs84.h"

namespace zr::open {

namespace {

using json = nlohmann::ordered_json;

// Builds the three history lists as one object, which Item merges into the feature's properties.
// Each list starts as an empty JSON array, so a case without steps, advices or consents still
// gives [] and a client finds the same three members for any case.
json Geschiedenis(const TDetailGegevens& gegevens) {
    json stappen = json::array();
    for (const TToetsing& stap : gegevens.Toetsingen())
        stappen.push_back({{"procedure", stap.FProcedureNaam},
                           {"onderdeel", stap.FOmschrijving},
                           {"afgehandeld", IsoDatum(stap.FDatumAfgehandeld)}});
    json adviezen = json::array();
    for (const TAdvies& advies : gegevens.Adviezen())
        adviezen.push_back({{"instantie", advies.FInstantie},
                            {"waarde", advies.FWaarde},
                            {"datum", IsoDatum(advies.FDatum)}});
    json toestemmingen = json::array();
    for (const TToestemming& toestemming : gegevens.Toestemmingen())
        toestemmingen.push_back(
            {{"naam", toestemming.FNaam}, {"werkzaamheden", toestemming.FWerkzaamheden}});
    // The keys become property names through properties.update in Item, which overwrites a member
    // of the same name. A key added here must therefore differ from those Item has already set.
    return {{"procedurestappen", std::move(stappen)},
            {"adviezen", std::move(adviezen)},
            {"toestemmingen", std::move(toestemmingen)}};
}

// Maps one objection and appeal record to its published members. A stage that has not happened has
// an empty date and comes out as null through IsoDatum, while the ruling texts are passed on as
// they stand.
json BezwaarBeroep(const TBezwaarBeroep& record) {
    return {{"bezwaarIngediend", IsoDatum(record.FBezwaarIngediend)},
            {"bezwaarUitspraakdatum", IsoDatum(record.FBezwaarUitspraakDatum)},
            {"bezwaarUitspraak", record.FBezwaarUitspraak},
            {"beroepRechtbankIngediend", IsoDatum(record.FBeroepRbIngediend)},
            {"beroepRechtbankUitspraakdatum", IsoDatum(record.FBeroepRbUitspraakDatum)},
            {"beroepRechtbankUitspraak", record.FBeroepRbUitspraak},
            {"beroepRaadVanStateIngediend", IsoDatum(record.FBeroepRvSIngediend)},
            {"beroepRaadVanStateUitspraakdatum", IsoDatum(record.FBeroepRvSUitspraakDatum)}};
}

}  // namespace

// Answers one case as a GeoJSON Feature. The query and the id are checked first, then the model is
// asked whether the case may be shown, and only after code 0 is the case read. Bad parameters
// leave as TOngeldigeParameter from the Lees functions, while a malformed id or a nonzero code
// returns a problem answer from here.
TOpenAntwoord TOpenDienst::Item(const TOpenVerzoek& verzoek, std::string_view basis,
                                std::string_view id) {
    const TQuery query = LeesQuery(verzoek.query);
    WeigerOnbekend(query, {"f", "crs"});
    const TCrs crs = LeesUitvoerCrs(query);
    // An id that is not in its exact spelling is a 404 and costs no call on the model. With a
    // known module letter X, "X-12" is read as key 12, but "X-012" is refused.
    const auto sleutel = LeesFeatureId(id);
    if (!sleutel) return Probleem(404, "no such feature: an id is a module letter, '-' and a key");
    TOpenAanroep aanroep(dllNaam_, verzoek.Database());
    TPublicatieAanroep& model = aanroep.Model();
    // ControleerDetail gets the module as text, so the letter needs its terminating zero; Zaak
    // below takes the bare character.
    const char moduleTekst[2] = {sleutel->module, '\0'};
    std::unique_ptr<TDetailGegevens> gegevens;
    int code =
        model.ControleerDetail(std::to_string(sleutel->sleutel), moduleTekst).verwerkingscode;
    // The case is read only after the check has passed. If Zaak returns nothing, code is set from
    // the model's error, so that the return below is taken before gegevens is dereferenced.
    if (code == 0) {
        gegevens = model.Zaak(sleutel->module, sleutel->sleutel);
        // No reader for the letter is refused as input, like any other letter without a module.
        if (!gegevens)
            code = VerwerkingscodeVan(model.Fout() == kFoutNietGevonden ? kFoutNietGevonden
                                                                        : kFoutInvoer);
    }
    // Reported before the early return, so that refused and failed requests pass their code on as
    // well as successful ones.
    verzoek.MeldCode(code);
    if (code != 0)
        return Probleem(
            HttpStatus(code),
            code == 700 ? "no case with this id" : "the publication service cannot serve now",
            code);
    // Reached with code 0 only; the problem answers above return without reporting a max-age.
    verzoek.MeldMaxAge(aanroep.MaxAge());

    const bool personen = aanroep.PersonenPubliceren();
    const TObjBouwverg& zaak = gegevens->Vergunning();
    const TObjPerceeladres& adres = gegevens->Perceeladres();
    // The members come out in this order, as ordered_json keeps insertion order. The module is
    // wrapped in a string because the JSON library would write a bare char as its number, 65 for
    // 'A'.
    json properties = {
        {"module", std::string(1, sleutel->module)},
        {"zaaknummer", sleutel->sleutel},
        {"zaakcode", zaak.FZaakcode},
        {"soort", zaak.FSoortVergunning},
        {"omschrijving", Omschrijving(zaak)},
        {"inrichting", zaak.FInrichting},
        {"ontvangstdatum", IsoDatum(zaak.FOntvangstdatum)},
        {"ontwerpbesluitdatum", IsoDatum(zaak.FOntwerpbesluitdatum)},
        {"besluitdatum", IsoDatum(zaak.FBesluitdatum)},
        {"aardBesluit", zaak.FAardBesluit},
        {"verzenddatum", IsoDatum(zaak.FVerzenddatum)},
        {"ipmType", zaak.FIpmType},
        {"status", zaak.FStatus},
        {"olonummer", zaak.FOloNummer},
        {"dmscode", zaak.FDmsZaakcode},
        {"straat", adres.FStraat},
        {"huisnummer", HuisnummerTekst(model.Huisnummers(), adres.FHuisnummer)},
        {"huisletter", adres.FHuisletter},
        {"huisnummertoevoeging", adres.FHuisnrToevoeging},
        {"huisnummerinfo", adres.FHuisnrInfo},
        {"postcode", PostcodeZonderSpaties(adres.FPostcode)},
        {"plaats", adres.FPlaats},
        {"gemeentecode", adres.FGemeenteId},
        {"gemeentenaam", adres.FGemeenteNaam},
    };
    // When the applicant is not published the member is left out, not set to null; the same goes
    // for the architect and bezwaarBeroep below.
    if (gegevens->AanvragerGepubliceerd())
        properties["aanvrager"] = Partij(gegevens->Aanvrager(), personen);
    if (gegevens->Architect()) properties["architect"] = Partij(*gegevens->Architect(), personen);
    properties.update(Geschiedenis(*gegevens));
    // The reader reads objection and appeal only where the settings publish them.
    if (gegevens->BezwaarBeroep())
        properties["bezwaarBeroep"] = BezwaarBeroep(*gegevens->BezwaarBeroep());

    const std::string collectie = std::string(basis) + "/collections/" + std::string(kCollectie);
    // The id can go into the URL without escaping: LeesFeatureId accepted it, so it is a module
    // letter, a hyphen and a decimal key. It has the form FeatureId writes, which keeps the links
    // of the list and of this page equal.
    const std::string url = collectie + "/items/" + std::string(id);
    properties["url"] = url;
    // Positie brings the location to WGS84 and Geometrie projects it to the requested system;
    // without a usable position the geometry is null and the feature is still sent.
    const json feature = {
        {"type", "Feature"},
        {"id", std::string(id)},
        {"geometry", Geometrie(Positie(adres, model.Stelsel(), Projectie()), crs, Crs())},
        {"properties", std::move(properties)},
        {"links", json::array({{{"href", url}, {"rel", "self"}, {"type", kGeoJson}},
                               {{"href", collectie}, {"rel", "collection"}, {"type", kJson}}})}};
    // The coordinates may be in another system than GeoJSON's default, so the header has to name
    // the same crs that Geometrie was given.
    TOpenAntwoord antwoord = JsonAntwoord(200, feature, kGeoJson);
    antwoord.headers.emplace_back("Content-Crs", ContentCrs(crs));
    return antwoord;
}

}  // namespace zr::open
