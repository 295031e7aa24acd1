#include "publication/open/UOpenHttp.h"

#include <algorithm>
#include <cstdint>

#include "platform/text/AsciiCase.h"

namespace zr::open {

namespace {

constexpr std::string_view kApiPrefix = "/open/";

// The request headers a client sends when it asks for an open answer again.
constexpr std::string_view kToegestaneHeaders = "If-None-Match, If-Modified-Since, Accept";
// How long a browser may keep a preflight's answer.
constexpr std::string_view kPreflightMaxAge = "86400";

std::optional<std::string_view> Veld(const TOpenAntwoord& antwoord, std::string_view naam) {
    for (const auto& [veld, waarde] : antwoord.headers) {
        if (EqualsIgnoringCase(veld, naam)) return std::string_view(waarde);
    }
    return std::nullopt;
}

// FNV-1a over 64 bits, with two offsets: 128 bits keep an accidental match of two different
// answers out of reach.
std::uint64_t Fnv(std::string_view inhoud, std::uint64_t hash) {
    for (const char c : inhoud) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

void Hex(std::string& uit, std::uint64_t waarde) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 60; i >= 0; i -= 4) uit += kHex[(waarde >> i) & 15];
}

// The opaque part of an entity tag, without W/ and the quotes; empty when it is none.
std::string_view Ondoorzichtig(std::string_view tag) {
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag.size() < 2 || tag.front() != '"' || tag.back() != '"') return {};
    return tag.substr(1, tag.size() - 2);
}

std::string_view Trim(std::string_view tekst) {
    const auto begin = tekst.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const auto eind = tekst.find_last_not_of(" \t");
    return tekst.substr(begin, eind - begin + 1);
}

}  // namespace

std::string Etag(std::string_view inhoud) {
    std::string tag = "W/\"";
    Hex(tag, Fnv(inhoud, 0xcbf29ce484222325ULL));
    Hex(tag, Fnv(inhoud, 0x84222325cbf29ce4ULL ^ inhoud.size()));
    return tag + "\"";
}

bool NoemtEtag(std::string_view ifNoneMatch, std::string_view etag) {
    const std::string_view eigen = Ondoorzichtig(etag);
    if (Trim(ifNoneMatch) == "*") return true;
    if (eigen.empty()) return false;
    while (!ifNoneMatch.empty()) {
        const std::size_t komma = ifNoneMatch.find(',');
        const std::string_view deel = Trim(ifNoneMatch.substr(0, komma));
        if (Ondoorzichtig(deel) == eigen) return true;
        if (komma == std::string_view::npos) break;
        ifNoneMatch.remove_prefix(komma + 1);
    }
    return false;
}

TOpenAntwoord Preflight() {
    TOpenAntwoord antwoord{204, "", ""};
    antwoord.headers = {{"Access-Control-Allow-Origin", "*"},
                        {"Access-Control-Allow-Methods", "GET, HEAD, OPTIONS"},
                        {"Access-Control-Allow-Headers", std::string(kToegestaneHeaders)},
                        {"Access-Control-Max-Age", std::string(kPreflightMaxAge)}};
    return antwoord;
}

TOpenAntwoord Verstuur(const TOpenVerzoek& verzoek, TOpenAntwoord antwoord, int maxAge) {
    antwoord.headers.emplace_back("API-Version", kApiVersie);
    // The data is public: any site's script may read it, and none sends credentials.
    if (verzoek.pad.starts_with(kApiPrefix)) {
        antwoord.headers.emplace_back("Access-Control-Allow-Origin", "*");
        antwoord.headers.emplace_back("Access-Control-Expose-Headers", kZichtbareHeaders);
    }
    if (verzoek.method != "GET" && verzoek.method != "HEAD") return antwoord;
    if (antwoord.status >= 500) {
        // A failure lasts as long as its cause; a cache must not keep answering it.
        antwoord.headers.emplace_back("Cache-Control", "no-store");
        return antwoord;
    }
    antwoord.headers.emplace_back("Cache-Control", "public, max-age=" + std::to_string(maxAge));
    if (!verzoek.vary.empty()) {
        // One Vary: the writer's own (Accept, where it chooses the format) and the forwarding's.
        const auto eigen =
            std::find_if(antwoord.headers.begin(), antwoord.headers.end(),
                         [](const auto& veld) { return EqualsIgnoringCase(veld.first, "Vary"); });
        if (eigen != antwoord.headers.end()) {
            eigen->second += ", " + std::string(verzoek.vary);
        } else {
            antwoord.headers.emplace_back("Vary", verzoek.vary);
        }
    }
    std::string etag;
    if (const auto eigen = Veld(antwoord, "ETag")) {
        etag = *eigen;
    } else {
        etag = Etag(antwoord.body);
        antwoord.headers.emplace_back("ETag", etag);
    }
    const auto ifNoneMatch = verzoek.Header("If-None-Match");
    if (antwoord.status == 200 && ifNoneMatch && NoemtEtag(*ifNoneMatch, etag)) {
        // The 304 carries what the 200 would have said of caching, without the body.
        antwoord.status = 304;
        antwoord.body.clear();
        std::erase_if(antwoord.headers, [](const auto& veld) {
            return EqualsIgnoringCase(veld.first, "Content-Crs");
        });
    }
    return antwoord;
}

}  // namespace zr::open
