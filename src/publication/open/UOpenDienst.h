#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/DatabaseVerslag.h"
#include "publication/open/UOpenAntwoord.h"

namespace zr::open {

class TCrsProjectie;
class TRdWgs84;

// What an open-view call reports to the host for its access log and metrics.
struct TOpenVerslag {
    std::string operatie;                // empty for the documents and pages that read no cases
    std::optional<int> verwerkingscode;  // set once the publication's checks have answered
    TDatabaseVerslag database;           // what the call's workers met of the database
    std::optional<int> maxAge;           // the cache lifetime the settings give, once read
};

// A request for the open view as the web module hands it over.
struct TOpenVerzoek {
    std::string_view method;
    std::string_view pad;     // after the library's prefix: "/open/v1/collections", "/kaart", ...
    std::string_view query;   // after "?", undecoded
    std::string_view prefix;  // the library's prefix: "" or "/Zr_Publicatie.dll"
    std::string basis;        // absolute URL of that prefix: "http://host/Zr_Publicatie.dll"
    TOpenVerslag* verslag = nullptr;  // filled in as the call goes, when the caller wants it
    // The request's header fields as received; nullptr: none.
    const std::vector<std::pair<std::string, std::string>>* headers = nullptr;
    // The request headers the public address in `basis` was read from ("Forwarded, ..."), which
    // a cache must tell apart; empty when the address depends on the URL alone.
    std::string_view vary = {};

    // The first field `naam` (any letter case), or nothing.
    std::optional<std::string_view> Header(std::string_view naam) const;
    void MeldMaxAge(int seconden) const {
        if (verslag) verslag->maxAge = seconden;
    }

    void MeldOperatie(std::string_view operatie) const {
        if (verslag) verslag->operatie = operatie;
    }
    void MeldCode(int verwerkingscode) const {
        if (verslag) verslag->verwerkingscode = verwerkingscode;
    }
    // Where the call's workers add what they met of the database; nullptr when nobody asks.
    TDatabaseVerslag* Database() const { return verslag ? &verslag->database : nullptr; }
};

// The open-data view: OGC API Features, the Atom feed and the map page. One object per web
// module, so one request at a time; every request gets its own worker and connection.
class TOpenDienst {
  public:
    explicit TOpenDienst(std::string dllNaam);
    ~TOpenDienst();
    TOpenDienst(const TOpenDienst&) = delete;
    TOpenDienst& operator=(const TOpenDienst&) = delete;

    // Whether `pad` belongs to this view: "/open/v1" and below, "/kaart" and below.
    static bool IsOpenPad(std::string_view pad);

    // Whether answering `pad` reads the database; the API's own documents and the map page's
    // files do not.
    static bool LeestDatabase(std::string_view pad) noexcept;
    // Whether `pad` runs the list's selection (items, feed), as heavy as a SOAP list.
    static bool IsZwaar(std::string_view pad) noexcept;

    // Never throws but for memory exhaustion: failures answer problem documents.
    TOpenAntwoord Behandel(const TOpenVerzoek& verzoek);

  private:
    // The writer's answer to the request, before what every answer carries.
    TOpenAntwoord Antwoord(const TOpenVerzoek& verzoek);
    TOpenAntwoord Api(const TOpenVerzoek& verzoek, std::string_view rest);
    TOpenAntwoord Items(const TOpenVerzoek& verzoek, std::string_view basis);
    TOpenAntwoord Item(const TOpenVerzoek& verzoek, std::string_view basis, std::string_view id);
    TOpenAntwoord Feed(const TOpenVerzoek& verzoek, std::string_view basis);
    TOpenAntwoord Omvang(const TOpenVerzoek& verzoek, std::string_view basis, bool alle);
    TOpenAntwoord Kaart(const TOpenVerzoek& verzoek, std::string_view rest);
    const TRdWgs84& Projectie();
    const TCrsProjectie& Crs();

    std::string dllNaam_;
    std::unique_ptr<TRdWgs84> projectie_;  // built on first use: PROJ's set-up reads its database
    std::unique_ptr<TCrsProjectie> crs_;   // on projectie_, built on first use as well
};

}  // namespace zr::open
