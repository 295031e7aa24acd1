/*
 * Reads and checks what a request to the open view passes in its query and path. LeesQuery splits
 * and decodes the query into name and value pairs, WeigerOnbekend refuses names the caller does
 * not list, and the other readers turn single values into days, boxes, numbers and letter sets.
 * Invalid query input is thrown as TOngeldigeParameter with a message for the client, whereas
 * LeesFeatureId returns nothing for a bad id. Days are calendar days in the Netherlands, whatever
 * offset the client wrote.
 */
#include "publication/open/UOpenParameters.h"
#include "data/UCategorie.h"
#include "data/UModule.h"

#include <date/tz.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <regex>
#include <utility>

namespace zr::open {

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr const char* kTijdzone = "Europe/Amsterdam";
// Compared with the decoded value, so "%41" counts as one.
constexpr std::size_t kMaxWaarde = 1000;  // characters of one parameter value

int HexWaarde(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes the percent-encoding of one name or value. A broken escape is refused, not copied as it
// stands.
std::string Decodeer(std::string_view tekst) {
    std::string uit;
    uit.reserve(tekst.size());
    for (std::size_t i = 0; i < tekst.size(); ++i) {
        const char c = tekst[i];
        // A plus means a space in a query, so the offset of a date-time must be sent as
        // "%2B01:00". A bare "+01:00" arrives with a space and DagVan refuses it.
        if (c == '+') {
            uit += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: in "a%41" the percent sign is at 1 and 1 + 2 <
            // 4 holds, in "a%4" 3 < 3 does not.
            const bool compleet = i + 2 < tekst.size();
            const int hoog = compleet ? HexWaarde(tekst[i + 1]) : -1;
            const int laag = compleet ? HexWaarde(tekst[i + 2]) : -1;
            if (hoog < 0 || laag < 0)
                throw TOngeldigeParameter("the query holds a broken %-escape");
            // "%2F" gives 2 * 16 + 15 = 47, a slash. The loop's own ++i steps over the percent
            // sign and the line below over the two digits.
            uit += static_cast<char>(hoog * 16 + laag);
            i += 2;
        } else {
            uit += c;
        }
    }
    return uit;
}

// Shortens client input for an error message, so that a long value does not come back in full.
std::string Kort(std::string_view tekst) {
    constexpr std::size_t kToon = 60;
    return tekst.size() <= kToon ? std::string(tekst) : std::string(tekst.substr(0, kToon)) + "...";
}

// from_chars also reads "inf" and "nan", which are refused here: comparisons with NaN are false,
// so it would slip through the range checks in LeesBbox.
std::optional<double> Getal(std::string_view tekst) {
    double waarde = 0;
    const char* eind = tekst.data() + tekst.size();
    if (!tekst.empty() && tekst.front() == '+') return std::nullopt;
    const auto [ptr, ec] = std::from_chars(tekst.data(), eind, waarde);
    if (ec != std::errc() || ptr != eind || !std::isfinite(waarde)) return std::nullopt;
    return waarde;
}

// Gives nothing both for text that is no integer and for one too large for a long long; LeesLimit
// tells the two apart itself.
std::optional<long long> Geheel(std::string_view tekst) {
    long long waarde = 0;
    const char* eind = tekst.data() + tekst.size();
    const auto [ptr, ec] = std::from_chars(tekst.data(), eind, waarde);
    if (tekst.empty() || ec != std::errc() || ptr != eind) return std::nullopt;
    return waarde;
}

// Keeps empty parts: "a,,b" gives three and an empty text gives one empty part, so the caller
// decides what an empty part means. The parts are views into tekst and must not outlive it.
std::vector<std::string_view> Splits(std::string_view tekst, char teken) {
    std::vector<std::string_view> delen;
    std::size_t begin = 0;
    while (true) {
        const std::size_t eind = tekst.find(teken, begin);
        delen.push_back(tekst.substr(begin, eind == std::string_view::npos ? eind : eind - begin));
        if (eind == std::string_view::npos) return delen;
        begin = eind + 1;
    }
}

}  // namespace

// Splits on & and = before decoding, so that an encoded "%26" or "%3D" stays part of its value.
// Empty pieces, as in "a=1&&b=2", are skipped and do not count towards the maximum.
TQuery LeesQuery(std::string_view query) {
    TQuery uit;
    if (query.empty()) return uit;
    for (const std::string_view deel : Splits(query, '&')) {
        if (deel.empty()) continue;
        if (uit.size() == kMaxParameters) throw TOngeldigeParameter("too many query parameters");
        const std::size_t is = deel.find('=');
        // Only the first = separates: "a=b=c" has the value "b=c". A name without = gets an empty
        // value, the same as "a=".
        std::string naam = Decodeer(deel.substr(0, is));
        std::string waarde = is == std::string_view::npos ? "" : Decodeer(deel.substr(is + 1));
        if (waarde.size() > kMaxWaarde)
            throw TOngeldigeParameter("the value of parameter " + Kort(naam) + " is too long");
        // Names are compared after decoding, so "crs" and "%63rs" count as the same parameter.
        // Refusing the second avoids having to choose which value holds.
        for (const auto& [bestaand, _] : uit) {
            if (bestaand == naam)
                throw TOngeldigeParameter("parameter " + Kort(naam) + " is given more than once");
        }
        uit.emplace_back(std::move(naam), std::move(waarde));
    }
    return uit;
}

void WeigerOnbekend(const TQuery& query, std::initializer_list<std::string_view> bekend) {
    for (const auto& [naam, _] : query) {
        bool gevonden = false;
        for (const std::string_view b : bekend) gevonden = gevonden || b == naam;
        if (!gevonden) throw TOngeldigeParameter("unknown parameter " + Kort(naam));
    }
}

// A parameter given with an empty value is returned as an empty view, which differs from nothing
// for an absent one. The view points into query, which must stay alive while it is used.
std::optional<std::string_view> Waarde(const TQuery& query, std::string_view naam) {
    for (const auto& [n, w] : query) {
        if (n == naam) return std::string_view(w);
    }
    return std::nullopt;
}

// Gives the day in the Netherlands that a date or date-time falls on. The pattern fixes the number
// of digits, so the conversions below cannot fail or overflow; whether the date and time exist is
// checked afterwards.
TDag DagVan(std::string_view tekst) {
    // RFC 3339 full-date, or date-time with its offset ("Z" or "+01:00").
    static const std::regex vorm(
        R"((\d{4})-(\d{2})-(\d{2})(?:[Tt](\d{2}):(\d{2}):(\d{2})(?:\.\d{1,9})?([Zz]|([+-])(\d{2}):(\d{2})))?)");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(tekst.begin(), tekst.end(), m, vorm))
        throw TOngeldigeParameter("not an RFC 3339 date or date-time: " + Kort(tekst));
    const auto deel = [&m](int i) { return std::stoi(m[i].str()); };
    const TDag dag{date::year{deel(1)}, date::month{static_cast<unsigned>(deel(2))},
                   date::day{static_cast<unsigned>(deel(3))}};
    // The pattern lets 2023-02-29 through; ok() knows the length of the month and refuses it.
    if (!dag.ok()) throw TOngeldigeParameter("no such date: " + Kort(tekst));
    // A plain date names a day already and is not shifted between time zones.
    if (!m[4].matched) return dag;
    const int uur = deel(4);
    const int minuut = deel(5);
    const int seconde = deel(6);
    if (uur > 23 || minuut > 59 || seconde > 60)
        throw TOngeldigeParameter("no such time: " + Kort(tekst));
    minutes verschil{0};
    // Group 8 is the sign of a numeric offset. With "Z" it is unmatched and the difference stays
    // zero.
    if (m[8].matched) {
        if (deel(9) > 23 || deel(10) > 59)
            throw TOngeldigeParameter("no such offset: " + Kort(tekst));
        verschil = hours{deel(9)} + minutes{deel(10)};
        if (m[8].str() == "-") verschil = -verschil;
    }
    // A leap second belongs to the minute it ends.
    const date::sys_seconds utc = date::sys_days(dag) + hours{uur} + minutes{minuut} +
                                  seconds{std::min(seconde, 59)} - verschil;
    // The offset has been subtracted, so utc is the real instant, and the day is cut off in local
    // time. 2024-06-30T23:30:00Z is 01:30 on 1 July in Amsterdam and gives 2024-07-01.
    const auto lokaal = date::make_zoned(kTijdzone, utc).get_local_time();
    return TDag{date::floor<date::days>(lokaal)};
}

// The day changes at midnight in the Netherlands, not in UTC, so it matches the days DagVan gives.
TDag Vandaag() {
    const auto lokaal =
        date::make_zoned(kTijdzone, date::floor<seconds>(std::chrono::system_clock::now()))
            .get_local_time();
    return TDag{date::floor<date::days>(lokaal)};
}

std::string DagTekst(TDag dag) {
    return date::format("%F", dag);
}

// A single date or date-time becomes a period of one day, with both bounds equal. In an interval
// an empty side or ".." is open, so "2024-01-01/.." has no end and "../.." has no bounds at all. A
// second slash stays in the right-hand part, where DagVan refuses it.
TDatumFilter LeesDatetime(std::string_view tekst) {
    const std::size_t streep = tekst.find('/');
    if (streep == std::string_view::npos) {
        if (tekst == "..") throw TOngeldigeParameter("datetime: an open instant is no period");
        const TDag dag = DagVan(tekst);
        return {dag, dag};
    }
    const auto grens = [](std::string_view deel) -> std::optional<TDag> {
        if (deel.empty() || deel == "..") return std::nullopt;
        return DagVan(deel);
    };
    TDatumFilter filter{grens(tekst.substr(0, streep)), grens(tekst.substr(streep + 1))};
    // The bounds are compared as days: an interval from 18:00Z back to 09:00Z on 2024-05-01 passes
    // as that one day.
    if (filter.van && filter.totMet && date::sys_days(*filter.van) > date::sys_days(*filter.totMet))
        throw TOngeldigeParameter("datetime: the start lies after the end");
    return filter;
}

// The edges belong to the box. When minX is greater than maxX the box crosses the 180th meridian:
// from 170 to -170, x = 175 lies inside as 175 >= 170, while x = 0 meets neither test.
bool TBbox::Bevat(double x, double y) const {
    if (y < minY || y > maxY) return false;
    if (minX <= maxX) return x >= minX && x <= maxX;
    return x >= minX || x <= maxX;
}

namespace {

// The system a `crs` or `bbox-crs` value names. Throws TOngeldigeParameter naming the parameter.
TCrs LeesCrs(std::string_view naam, std::string_view uri) {
    if (const auto crs = CrsVan(uri)) return *crs;
    throw TOngeldigeParameter(std::string(naam) +
                              ": not a supported coordinate system: " + Kort(uri));
}

}  // namespace

// Reads the corners in the axis order of the box's system and stores them with x as east and y as
// north, the order Bevat expects.
TBbox LeesBbox(std::string_view tekst, std::optional<std::string_view> crs) {
    TBbox box;
    box.crs = crs ? LeesCrs("bbox-crs", *crs) : TCrs::Crs84;
    const std::vector<std::string_view> delen = Splits(tekst, ',');
    std::vector<double> getallen;
    for (const std::string_view deel : delen) {
        const auto getal = Getal(deel);
        if (!getal) throw TOngeldigeParameter("bbox: not a number: " + Kort(deel));
        getallen.push_back(*getal);
    }
    // Six numbers carry a height as the third of each corner; positions 2 and 5 are dropped, since
    // the test is on the plane only.
    if (getallen.size() == 6) getallen = {getallen[0], getallen[1], getallen[3], getallen[4]};
    if (getallen.size() != 4) throw TOngeldigeParameter("bbox: four or six numbers expected");
    // For a system with latitude first, "52,4,53,5" becomes minX 4, minY 52, maxX 5, maxY 53. This
    // has to follow the reduction to four numbers, as the swaps rely on those positions.
    if (BreedteEerst(box.crs)) {
        std::swap(getallen[0], getallen[1]);
        std::swap(getallen[2], getallen[3]);
    }
    box.minX = getallen[0];
    box.minY = getallen[1];
    box.maxX = getallen[2];
    box.maxY = getallen[3];
    if (box.minY > box.maxY)
        throw TOngeldigeParameter("bbox: the south edge lies north of the north edge");
    const bool graden = box.crs != TCrs::Rd;
    // Grid coordinates do not wrap round, so west beyond east is an error here; in degrees it
    // means a box across the 180th meridian.
    if (!graden && box.minX > box.maxX)
        throw TOngeldigeParameter("bbox: the west edge lies east of the east edge");
    if (graden && (box.minY < -90 || box.maxY > 90 || box.minX < -180 || box.maxX > 180 ||
                   box.minX > 180 || box.maxX < -180))
        throw TOngeldigeParameter("bbox: longitude or latitude out of range");
    return box;
}

TCrs LeesUitvoerCrs(const TQuery& query) {
    const auto crs = Waarde(query, "crs");
    return crs ? LeesCrs("crs", *crs) : TCrs::Crs84;
}

// The bounds are tested on the long long, before the cast, so that a large number is refused and
// not cut down to an int within range.
int LeesGetal(std::string_view naam, std::string_view tekst, int min, int max) {
    const auto getal = Geheel(tekst);
    if (!getal || *getal < min || *getal > max)
        throw TOngeldigeParameter(std::string(naam) + ": an integer from " + std::to_string(min) +
                                  " to " + std::to_string(max) + " expected");
    return static_cast<int>(*getal);
}

// A limit above the maximum is lowered to it, not refused; zero, negative numbers and other text
// are errors.
int LeesLimit(std::string_view tekst) {
    const auto getal = Geheel(tekst);
    if (!getal && !tekst.empty() && tekst.find_first_not_of("0123456789") == std::string_view::npos)
        return kMaxLimit;  // more digits than a long long holds: still just "many"
    if (!getal || *getal < 1) throw TOngeldigeParameter("limit: a positive integer expected");
    return static_cast<int>(std::min<long long>(*getal, kMaxLimit));
}

// Unlike a limit, an offset beyond the maximum is refused: lowering it would return a different
// page than the one asked for.
std::int64_t LeesOffset(std::string_view tekst) {
    const auto getal = Geheel(tekst);
    if (!getal || *getal < 0 || *getal > kMaxOffset)
        throw TOngeldigeParameter("offset: an integer from 0 to " + std::to_string(kMaxOffset) +
                                  " expected");
    return *getal;
}

// Reads a comma list of letters in either case. An empty value or an empty part such as in "A,,P"
// is refused, because each part has to be exactly one letter.
std::string LeesLetters(std::string_view naam, std::string_view tekst,
                        std::string_view toegestaan) {
    std::string gekozen;
    for (const std::string_view deel : Splits(tekst, ',')) {
        char letter = deel.size() == 1 ? deel.front() : '\0';
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (letter == '\0' || toegestaan.find(letter) == std::string_view::npos)
            throw TOngeldigeParameter(std::string(naam) + ": a comma list of the letters " +
                                      std::string(toegestaan) + " expected");
        if (gekozen.find(letter) == std::string::npos) gekozen += letter;
    }
    // Puts the choice in the order of toegestaan, so equal choices give equal strings. With "AMPV"
    // allowed, "p,a,P" is collected as "PA" and returned as "AP".
    std::string geordend;
    for (const char letter : toegestaan) {
        if (gekozen.find(letter) != std::string::npos) geordend += letter;
    }
    return geordend;
}

// Filters that are not given keep what TFilters starts with. The system is looked up before the
// box, because it decides how the box's numbers are read.
TFilters LeesFilters(const TQuery& query) {
    TFilters filters;
    const auto crs = Waarde(query, "bbox-crs");
    if (const auto bbox = Waarde(query, "bbox")) {
        filters.bbox = LeesBbox(*bbox, crs);
    } else if (crs) {
        // Without a box the system would have no effect, so the request is refused instead of the
        // parameter being ignored.
        throw TOngeldigeParameter("bbox-crs without bbox");
    }
    if (const auto modules = Waarde(query, "module"))
        filters.modules = LeesLetters("module", *modules, ModuleLetters());
    if (const auto categorieen = Waarde(query, "categorie"))
        filters.categorieen = LeesLetters("categorie", *categorieen, CategorieLetters());
    return filters;
}

// The inverse of FeatureId. The length is tested first, so that id[0] and id[1] exist and at least
// one character is left for the key.
std::optional<TFeatureId> LeesFeatureId(std::string_view id) {
    if (id.size() < 3 || ZoekModule(id[0]) == nullptr || id[1] != '-') return std::nullopt;
    const std::string_view cijfers = id.substr(2);
    // A key that does not fit in 32 bits makes from_chars fail and so names no feature. Writing
    // the number back catches other spellings: "007" is read as 7, which is written "7" and
    // differs.
    std::int32_t sleutel = 0;
    const auto [eind, fout] =
        std::from_chars(cijfers.data(), cijfers.data() + cijfers.size(), sleutel);
    // Only the key's own spelling: no leading zeros, no sign but a minus, nothing after it.
    if (fout != std::errc() || eind != cijfers.data() + cijfers.size() ||
        std::to_string(sleutel) != cijfers)
        return std::nullopt;
    return TFeatureId{id[0], sleutel};
}

}  // namespace zr::open
