/*
 * Answers the requests below /open/v1 and /kaart. Behandel is the way in: Antwoord checks the
 * method and turns exceptions into problem answers, Api and Kaart choose a handler by path, and
 * Verstuur finishes the result with a cache lifetime. A handler reads the query first, then sets
 * up its own TOpenAanroep for the database and hands what it found to the writers. The lifetime a
 * handler reads from the settings travels back through the request's report. The service itself
 * keeps the projections, built on first use, for later requests.
 */
#include "publication/open/UOpenDienst.h"

#include <date/date.h>

#include <chrono>
#include <exception>
#include <span>

#include "infrastructure/ULog.h"
#include "platform/text/AsciiCase.h"
#include "publication/model/UCoordinaten.h"
#include "publication/open/UCrs.h"
#include "publication/open/UOpenAanroep.h"
#include "publication/open/UOpenCsv.h"
#include "publication/open/UOpenDcat.h"
#include "publication/open/UOpenDocumenten.h"
#include "publication/open/UOpenHttp.h"
#include "publication/open/UOpenItems.h"
#include "publication/open/UOpenJsonFg.h"
#include "publication/open/UOpenParameters.h"
#include "publication/open/UOpenSelectie.h"
#include "publication/open/UOpenSortering.h"
#include "publication/open/URdWgs84.h"

namespace zr::open {

namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kApiPad = "/open/v1";
constexpr std::string_view kKaartPad = "/kaart";
// Counts today as one of the days, which is why Items goes back one day less.
constexpr int kStandaardDagen = 28;

// Whether `pad` is `wortel` itself or lies below it.
bool Onder(std::string_view pad, std::string_view wortel) {
    // The character after the root must be a slash, so /kaart/x lies below /kaart and /kaarten
    // does not.
    return pad.starts_with(wortel) && (pad.size() == wortel.size() || pad[wortel.size()] == '/');
}

// Percent-encodes the UTF-8 bytes of a name or value, so é becomes %C3%A9. Comma, colon and slash
// stay readable, which keeps lists and date-times in the links legible.
std::string Codeer(std::string_view tekst) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uit;
    for (const char c : tekst) {
        // Through unsigned char a byte above 127 gives a table index from 8 to 15 below; a signed
        // char would give a negative one.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == ',' || c == ':' || c == '/') {
            uit += c;
        } else {
            uit += '%';
            uit += kHex[u >> 4];
            uit += kHex[u & 15];
        }
    }
    return uit;
}

// The URL of the items with the request's own parameters and another offset.
std::string PaginaUrl(std::string_view items, const TQuery& query, std::int64_t offset) {
    std::string url(items);
    char scheiding = '?';
    for (const auto& [naam, waarde] : query) {
        // The old offset is dropped because the new one is added at the end: limit=10&offset=20
        // with offset 30 becomes ?limit=10&offset=30. Without other parameters the separator is
        // still the question mark.
        if (naam == "offset") continue;
        url += scheiding + Codeer(naam) + "=" + Codeer(waarde);
        scheiding = '&';
    }
    return url + scheiding + "offset=" + std::to_string(offset);
}

std::string Tijdstempel() {
    // Cut to whole seconds, since %T would otherwise print the clock's fraction as well. The clock
    // counts in UTC, hence the Z.
    return date::format("%FT%TZ",
                        date::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

// Goes by way of a day count, so month ends and leap years come out right: one day before 1 March
// 2024 is 29 February.
TDag DagenTerug(TDag dag, int dagen) {
    return TDag{date::sys_days(dag) - date::days{dagen}};
}

}  // namespace

// Gives the first header with this name, in any case of letters. The view does not own its text,
// so the request's headers must outlive it.
std::optional<std::string_view> TOpenVerzoek::Header(std::string_view naam) const {
    if (!headers) return std::nullopt;
    for (const auto& [veld, waarde] : *headers) {
        if (EqualsIgnoringCase(veld, naam)) return std::string_view(waarde);
    }
    return std::nullopt;
}

TOpenDienst::TOpenDienst(std::string dllNaam) : dllNaam_(std::move(dllNaam)) {}
TOpenDienst::~TOpenDienst() = default;

bool TOpenDienst::IsOpenPad(std::string_view pad) {
    return Onder(pad, kApiPad) || Onder(pad, kKaartPad);
}

bool TOpenDienst::LeestDatabase(std::string_view pad) noexcept {
    // This test comes first because the substr calls below need a path at least as long as its
    // root.
    if (!IsOpenPad(pad)) return false;
    if (Onder(pad, kKaartPad)) return pad == kKaartPad || pad.substr(kKaartPad.size()) == "/";
    // The paths Api answers from fixed content. Any other API path counts as reading the database,
    // an unknown one included, so a new fixed resource has to be added here.
    for (const std::string_view vast :
         {"", "/", "/conformance", "/collections/publicaties/queryables"}) {
        if (pad.substr(kApiPad.size()) == vast) return false;
    }
    return true;
}

// Compares whole paths: a single item below items/ does not count as heavy. The list has to follow
// the paths Api routes to Items and Feed.
bool TOpenDienst::IsZwaar(std::string_view pad) noexcept {
    return pad == "/open/v1/collections/publicaties/items" || pad == "/open/v1/feed" ||
           pad == "/open/v1/feed.atom";
}

const TRdWgs84& TOpenDienst::Projectie() {
    if (!projectie_) projectie_ = std::make_unique<TRdWgs84>();
    return *projectie_;
}

// Is built on the projection above, which this call creates first when it is not there yet.
const TCrsProjectie& TOpenDienst::Crs() {
    if (!crs_) crs_ = std::make_unique<TCrsProjectie>(Projectie());
    return *crs_;
}

TOpenAntwoord TOpenDienst::Behandel(const TOpenVerzoek& verzoek) {
    TOpenVerslag eigen;
    TOpenVerzoek gemeld = verzoek;
    // The handlers report their cache lifetime here. A caller that gave no report gets a local
    // one, or the configured lifetime would be lost before Verstuur needs it. The request is
    // copied because the caller's own is const.
    if (!gemeld.verslag) gemeld.verslag = &eigen;
    // The method stays HEAD on the way through, and the body is dropped after Verstuur, which
    // therefore still sees the full answer.
    TOpenAntwoord antwoord = Antwoord(gemeld);
    // The answers of writers that read no settings take the default lifetime.
    antwoord =
        Verstuur(gemeld, std::move(antwoord), gemeld.verslag->maxAge.value_or(kStandaardMaxAge));
    // A HEAD answer is the GET answer's status and headers without its body.
    if (verzoek.method == "HEAD") antwoord.body.clear();
    return antwoord;
}

TOpenAntwoord TOpenDienst::Antwoord(const TOpenVerzoek& verzoek) {
    try {
        // OPTIONS is answered for the API alone. Below /kaart it falls through to the 405, whose
        // Allow header leaves it out accordingly.
        if (verzoek.method == "OPTIONS" && Onder(verzoek.pad, kApiPad)) return Preflight();
        if (verzoek.method != "GET" && verzoek.method != "HEAD") {
            TOpenAntwoord antwoord = Probleem(405, "only GET and HEAD are served here");
            antwoord.headers.emplace_back(
                "Allow", Onder(verzoek.pad, kApiPad) ? "GET, HEAD, OPTIONS" : "GET, HEAD");
            return antwoord;
        }
        // What is not below /kaart is taken to be below /open/v1, so the path must be one
        // IsOpenPad accepts.
        return Onder(verzoek.pad, kKaartPad) ? Kaart(verzoek, verzoek.pad.substr(kKaartPad.size()))
                                             : Api(verzoek, verzoek.pad.substr(kApiPad.size()));
    } catch (const TOngeldigeParameter& fout) {
        // The text of this exception is written for the client and goes into the answer.
        return Probleem(400, fout.what());
    } catch (const std::exception& fout) {
        // Other failures keep their text in the log; the client gets a fixed sentence.
        TktvLog::Instance().Log(2, "TOpenDienst", std::string("open data: ") + fout.what());
        return Probleem(500, "the publications could not be read");
    }
}

TOpenAntwoord TOpenDienst::Api(const TOpenVerzoek& verzoek, std::string_view rest) {
    const std::string basis = verzoek.basis + std::string(kApiPad);
    const std::string collectie = "/collections/" + std::string(kCollectie);
    // Tested with its closing slash and before the list itself, so the rest of the path is the
    // item's id. The 7 below is the length of "/items/".
    if (rest.starts_with(collectie + "/items/")) {
        verzoek.MeldOperatie("open_item");
        return Item(verzoek, basis, rest.substr(collectie.size() + 7));
    }
    if (rest == collectie + "/items") {
        verzoek.MeldOperatie("open_items");
        return Items(verzoek, basis);
    }
    // "feed.atom" was the feed's first path; it goes on answering.
    if (rest == "/feed" || rest == "/feed.atom") {
        verzoek.MeldOperatie("open_feed");
        return Feed(verzoek, basis);
    }
    if (rest == collectie + "/queryables") {
        WeigerOnbekend(LeesQuery(verzoek.query), {"f"});
        return JsonAntwoord(200, Queryables(basis + collectie), kSchemaJson);
    }
    if (rest == collectie) return Omvang(verzoek, basis, false);
    if (rest == "/collections") return Omvang(verzoek, basis, true);
    // The resources from here on know no parameter but f. The check precedes the 404, so an
    // unknown path with an unknown parameter answers 400.
    const TQuery query = LeesQuery(verzoek.query);
    WeigerOnbekend(query, {"f"});
    if (rest.empty() || rest == "/") return JsonAntwoord(200, Landingspagina(basis), kJson);
    if (rest == "/conformance") return JsonAntwoord(200, Conformance(), kJson);
    // "api.html" was the readable page's first path; it goes on answering.
    const auto f = Waarde(query, "f");
    const bool html = rest == "/api.html" || (rest == "/api" && f == "html");
    // For /api a missing f means JSON, and another value such as xml is refused with 400.
    if (rest == "/api" && f && *f != "json" && *f != "html")
        throw TOngeldigeParameter("f: json or html expected");
    // Unknown paths stop here, before a call to the database is set up for them.
    if (rest != "/api" && rest != "/api.html" && rest != "/openapi.json" && rest != "/dcat")
        return Probleem(404, "no such resource");
    // These defaults stand when the check below does not pass: no contact details and the standard
    // licence. The block ends the call before the documents are built.
    TOpenContact contact;
    std::string licentie(kStandaardLicentie);
    {
        // The descriptions are served without the settings when the database cannot be read.
        TOpenAanroep aanroep(dllNaam_, verzoek.Database());
        if (aanroep.Model().ControleerDienst().verwerkingscode == 0) {
            contact = aanroep.Contact();
            licentie = aanroep.Licentie();
            verzoek.MeldMaxAge(aanroep.MaxAge());
        }
    }
    if (rest == "/dcat") return JsonAntwoord(200, Catalogus(basis, contact, licentie), kJsonLd);
    if (html)
        return TOpenAntwoord{200, std::string(kHtml) + "; charset=utf-8",
                             ApiPagina(basis, contact)};
    return JsonAntwoord(200, OpenApi(basis, contact), kOpenApi);
}

// Serves both the list of collections and the single collection, which describe the same extent;
// alle chooses the list.
TOpenAntwoord TOpenDienst::Omvang(const TOpenVerzoek& verzoek, std::string_view basis, bool alle) {
    const TQuery query = LeesQuery(verzoek.query);
    WeigerOnbekend(query, {"f"});
    TOpenAanroep aanroep(dllNaam_, verzoek.Database());
    // Has to come first: the area and the lower bound below need a passed check.
    if (const int code = aanroep.Model().ControleerDienst().verwerkingscode; code != 0)
        return Probleem(HttpStatus(code), "the publication service cannot serve now", code);
    verzoek.MeldMaxAge(aanroep.MaxAge());
    TCollectieOmvang omvang{aanroep.Gebied(Projectie()), std::nullopt,
                            aanroep.Model().CoordinatenSysteem() != kStelselWgs84};
    const TDag ondergrens = aanroep.Ondergrens();
    // 1900-01-01 is what the model gives when no bound is configured, so it is left out instead of
    // published as a real first day.
    if (ondergrens != TDag{date::year{1900}, date::January, date::day{1}})
        omvang.eersteDag = ondergrens;
    return JsonAntwoord(200, alle ? Collecties(basis, omvang) : Collectie(basis, omvang), kJson);
}

TOpenAntwoord TOpenDienst::Items(const TOpenVerzoek& verzoek, std::string_view basis) {
    const TQuery query = LeesQuery(verzoek.query);
    // A parameter read further down must be named here too, or requests that use it are refused.
    WeigerOnbekend(query, {"datetime", "bbox", "bbox-crs", "crs", "limit", "offset", "module",
                           "categorie", "fase", "postcode", "sortby", "properties", "f"});
    // The parameters are read before the call is set up, so a malformed one is refused without
    // touching the database.
    const TCrs crs = LeesUitvoerCrs(query);
    const TFilters filters = LeesFilters(query);
    const TItemsKeuze keuze = LeesItemsKeuze(query, verzoek.Header("Accept"), crs);
    const auto limitTekst = Waarde(query, "limit");
    const int limit = limitTekst ? LeesLimit(*limitTekst) : kStandaardLimit;
    const auto offsetTekst = Waarde(query, "offset");
    const std::int64_t offset = offsetTekst ? LeesOffset(*offsetTekst) : 0;
    TDatumFilter periode;
    if (const auto datetime = Waarde(query, "datetime")) {
        periode = LeesDatetime(*datetime);
    } else {
        // Without datetime the period is the last 28 days with today included: on 28 June it
        // starts 27 days back, on 1 June.
        const TDag vandaag = Vandaag();
        periode = {DagenTerug(vandaag, kStandaardDagen - 1), vandaag};
    }

    TOpenAanroep aanroep(dllNaam_, verzoek.Database());
    // Without an order or a filter of its own the selection reads whole records only for the
    // page. An order or a phase or postcode filter needs every item whole before the page is
    // cut; the share of request threads the heavy open calls may hold bounds what that costs.
    const bool geheel =
        !keuze.sortby.empty() || keuze.eigen.fase.has_value() || keuze.eigen.postcode.has_value();
    std::vector<TItem> gekozen;
    // The number of items that match, not the number on this page; the paging links are decided by
    // it.
    std::int64_t aantal = 0;
    if (geheel) {
        TSelectie selectie = Selecteer(aanroep, periode, filters, Crs());
        // Reported before the refusal returns, so that a refused request leaves its code in the
        // report as well.
        verzoek.MeldCode(selectie.verwerkingscode);
        if (selectie.probleem) return *selectie.probleem;
        // Order first and cut afterwards, or a page would be sorted only within itself.
        Orden(selectie.items, keuze);
        aantal = static_cast<std::int64_t>(selectie.items.size());
        // The page is a view into the selection. The distance between the two data pointers gives
        // its start as an index, from which the items are moved out instead of copied.
        const std::span<const TItem> deel = Pagina(selectie.items, offset, limit);
        const auto begin = selectie.items.begin() + (deel.data() - selectie.items.data());
        gekozen.assign(std::make_move_iterator(begin),
                       std::make_move_iterator(begin + static_cast<std::ptrdiff_t>(deel.size())));
    } else {
        // Here the selection cuts the page itself, so the total has to come with it.
        TPagina pagina = SelecteerPagina(aanroep, periode, filters, Crs(), offset, limit);
        verzoek.MeldCode(pagina.verwerkingscode);
        if (pagina.probleem) return *pagina.probleem;
        aantal = pagina.aantal;
        gekozen = std::move(pagina.items);
    }
    verzoek.MeldMaxAge(aanroep.MaxAge());

    const std::string collectie = std::string(basis) + "/collections/" + std::string(kCollectie);
    const std::string items = collectie + "/items";
    // The checks of the selection have read the installation's system already.
    const bool opslagRd = aanroep.Model().Stelsel() != kStelselWgs84;
    if (keuze.formaat == TFormaat::Csv) {
        TOpenAntwoord antwoord{
            200, std::string(FormaatType(keuze.formaat)),
            CsvItems(gekozen, aanroep.Model().Huisnummers(), collectie, crs, Crs(),
                     keuze.properties.empty() ? ItemEigenschappen() : keuze.Eigenschappen())};
        // CSV has no room for links, so the next page goes into a header. With offset 20, limit 10
        // and 30 matches, 30 is not below 30 and there is no next page.
        if (offset + limit < aantal)
            antwoord.headers.emplace_back(
                "Link", "<" + PaginaUrl(items, query, offset + limit) + ">; rel=\"next\"");
        antwoord.headers.emplace_back("Content-Crs", ContentCrs(crs));
        // The format can follow from the Accept header, so a cache must keep the answers apart by
        // it.
        antwoord.headers.emplace_back("Vary", "Accept");
        return antwoord;
    }
    const std::string_view type = FormaatType(keuze.formaat);
    json links =
        json::array({{{"href", PaginaUrl(items, query, offset)}, {"rel", "self"}, {"type", type}},
                     {{"href", collectie}, {"rel", "collection"}, {"type", kJson}}});
    if (offset + limit < aantal)
        links.push_back(
            {{"href", PaginaUrl(items, query, offset + limit)}, {"rel", "next"}, {"type", type}});
    // The previous page is held at 0: offset 5 with limit 10 leads back to 0, not to -5.
    if (offset > 0)
        links.push_back(
            {{"href", PaginaUrl(items, query, std::max<std::int64_t>(0, offset - limit))},
             {"rel", "prev"},
             {"type", type}});
    // The document is written a feature at a time, each entry let go once it is written, so a
    // long page is never held as records, as a tree and as text at once. The text is the one
    // the whole tree would dump to.
    json kop = {{"type", "FeatureCollection"},
                {"numberMatched", aantal},
                {"numberReturned", gekozen.size()},
                {"features", json::array()},
                {"links", std::move(links)}};
    // Must leave the type in front and the feature list empty, as the two searches in the text
    // below rely on both.
    if (keuze.formaat == TFormaat::JsonFg) MaakJsonFgCollectie(kop, opslagRd);
    std::string body = JsonTekst(kop);
    const std::string leeg = R"("features":[])";
    // The marker matches the compact form JsonTekst writes, without blanks. It cannot match inside
    // a link, since quotes within a text are escaped. A miss throws, which Antwoord turns into a
    // 500.
    const std::size_t plek = body.find(leeg);
    if (plek == std::string::npos) throw std::logic_error("the items have no feature list");
    std::string features;
    for (std::size_t i = 0; i < gekozen.size(); ++i) {
        if (i > 0) features += ',';
        features += JsonTekst(ItemFeature(gekozen[i], keuze, aanroep.Model().Huisnummers(),
                                          collectie, crs, Crs(), opslagRd));
        gekozen[i].verzoek.reset();
    }
    // One less than the marker's length is the place between the brackets. Without items an empty
    // text goes in and the list stays [].
    body.insert(plek + leeg.size() - 1, features);
    TOpenAntwoord antwoord{200, std::string(type), std::move(body)};
    // The time of writing changes every second while the features stay the same: the validator
    // is taken without it, and it goes in behind the type.
    antwoord.headers.emplace_back("ETag", Etag(antwoord.body));
    const std::string_view begin = R"({"type":"FeatureCollection",)";
    // The time stamp goes in by position, right behind the first comma, so the text must begin
    // with exactly this. It holds because ordered_json writes its keys in the order they were
    // added.
    if (!antwoord.body.starts_with(begin)) throw std::logic_error("the items begin otherwise");
    antwoord.body.insert(begin.size(), R"("timeStamp":")" + Tijdstempel() + R"(",)");
    // For JSON-FG the header names the system that follows from how the installation stores its
    // points, and for GeoJSON the one the request chose.
    antwoord.headers.emplace_back(
        "Content-Crs", ContentCrs(keuze.formaat == TFormaat::JsonFg ? PlaatsCrs(opslagRd) : crs));
    antwoord.headers.emplace_back("Vary", "Accept");
    return antwoord;
}

}  // namespace zr::open
