/*
 * Decides in which format the items are written and gives each format's short name and media type.
 * One table, kFormaten, feeds all three public functions, so the names accepted in `f` and those
 * handed out agree. Without `f`, KiesFormaat has Voorkeur weigh the Accept header once per format;
 * Voorkeur splits the header into ranges, ranks them with Specificiteit and reads their weight
 * with Kwaliteit. Nothing is kept between calls, and the parsing works on views into the caller's
 * text.
 */
#include "publication/open/UOpenFormaat.h"

#include <charconv>
#include <string>

#include "platform/text/AsciiCase.h"
#include "publication/open/UOpenAntwoord.h"
#include "publication/open/UOpenParameters.h"

namespace zr::open {

namespace {

// `type` is the full value for an answer, parameters included. Specificiteit compares with the
// bare media types instead, so a new format needs a row in the table and a case there.
struct TFormaatNaam {
    TFormaat formaat;
    std::string_view naam;
    std::string_view type;
};

// The order matters: the first row wins ties in KiesFormaat and is the fallback of the two lookup
// functions.
constexpr TFormaatNaam kFormaten[] = {
    {TFormaat::GeoJson, "json", kGeoJson},
    {TFormaat::JsonFg, "jsonfg", kJsonFg},
    // RFC 4180's optional parameter: the first line names the columns.
    {TFormaat::Csv, "csv", "text/csv; charset=utf-8; header=present"},
};

std::string_view Trim(std::string_view tekst) {
    const auto begin = tekst.find_first_not_of(" \t");
    // Text of blanks alone must return here, as `begin` is then no position to cut from.
    if (begin == std::string_view::npos) return {};
    return tekst.substr(begin, tekst.find_last_not_of(" \t") - begin + 1);
}

// The quality of one media range ("type/sub;q=0.5"): 1 without q, 0 for one that cannot be read.
double Kwaliteit(std::string_view parameters) {
    // Skips other parameters until the first q, so "charset=utf-8;q=0.5" gives 0.5. A bare "q=" is
    // too short to count as one and leaves the weight at 1.
    while (!parameters.empty()) {
        const std::size_t puntkomma = parameters.find(';');
        const std::string_view parameter = Trim(parameters.substr(0, puntkomma));
        if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
            parameter[1] == '=') {
            double q = 0;
            const std::string_view waarde = parameter.substr(2);
            const auto [eind, fout] =
                std::from_chars(waarde.data(), waarde.data() + waarde.size(), q);
            // The number must fill the whole value and lie from 0 to 1: both "0.5x" and "1.5" give
            // 0, which rules the range out rather than preferring it.
            if (fout != std::errc() || eind != waarde.data() + waarde.size() || q < 0 || q > 1)
                return 0;
            return q;
        }
        if (puntkomma == std::string_view::npos) break;
        parameters.remove_prefix(puntkomma + 1);
    }
    return 1;
}

// How well a media range names `formaat`: 3 its own type, 2 type/*, 1 */*, 0 not at all. JSON
// in general is GeoJSON's.
int Specificiteit(std::string_view bereik, TFormaat formaat) {
    if (bereik == "*/*") return 1;
    switch (formaat) {
        case TFormaat::GeoJson:
            if (EqualsIgnoringCase(bereik, "application/geo+json") ||
                EqualsIgnoringCase(bereik, "application/json"))
                return 3;
            return EqualsIgnoringCase(bereik, "application/*") ? 2 : 0;
        case TFormaat::JsonFg:
            if (EqualsIgnoringCase(bereik, kJsonFg)) return 3;
            return EqualsIgnoringCase(bereik, "application/*") ? 2 : 0;
        case TFormaat::Csv:
            if (EqualsIgnoringCase(bereik, kCsv)) return 3;
            return EqualsIgnoringCase(bereik, "text/*") ? 2 : 0;
    }
    return 0;
}

// The quality Accept gives `formaat`: that of its most specific range, 0 when none names it.
double Voorkeur(std::string_view accept, TFormaat formaat) {
    int besteSpecificiteit = 0;
    double kwaliteit = 0;
    while (!accept.empty()) {
        const std::size_t komma = accept.find(',');
        const std::string_view deel = accept.substr(0, komma);
        const std::size_t puntkomma = deel.find(';');
        const std::string_view bereik = Trim(deel.substr(0, puntkomma));
        const int specificiteit = Specificiteit(bereik, formaat);
        if (specificiteit > besteSpecificiteit) {
            besteSpecificiteit = specificiteit;
            kwaliteit =
                puntkomma == std::string_view::npos ? 1 : Kwaliteit(deel.substr(puntkomma + 1));
        }
        if (komma == std::string_view::npos) break;
        accept.remove_prefix(komma + 1);
    }
    return kwaliteit;
}

}  // namespace

std::string_view FormaatType(TFormaat formaat) {
    for (const TFormaatNaam& naam : kFormaten) {
        if (naam.formaat == formaat) return naam.type;
    }
    // Reached only for a value without a row in the table; it is then treated as the first format.
    return kFormaten[0].type;
}

std::string_view FormaatNaam(TFormaat formaat) {
    for (const TFormaatNaam& naam : kFormaten) {
        if (naam.formaat == formaat) return naam.naam;
    }
    return kFormaten[0].naam;
}

TFormaat KiesFormaat(std::optional<std::string_view> f, std::optional<std::string_view> accept) {
    // A given `f` settles the matter and Accept is not looked at. The comparison is exact, so
    // "CSV" or an empty value throws.
    if (f) {
        for (const TFormaatNaam& naam : kFormaten) {
            if (naam.naam == *f) return naam.formaat;
        }
        throw TOngeldigeParameter("f: json, jsonfg or csv expected");
    }
    if (!accept) return TFormaat::GeoJson;
    // The first of the most preferred: GeoJSON wins a tie, as the default.
    TFormaat gekozen = TFormaat::GeoJson;
    double beste = 0;
    for (const TFormaatNaam& naam : kFormaten) {
        const double q = Voorkeur(*accept, naam.formaat);
        if (q > beste) {
            beste = q;
            gekozen = naam.formaat;
        }
    }
    return gekozen;
}

}  // namespace zr::open
