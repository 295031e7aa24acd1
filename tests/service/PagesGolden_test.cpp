// The documents the service writes from fixed texts (the WSDLs, the service page, the map page
// with its script, the OpenAPI definition and its page) compared byte for byte with the files in
// tests/fixtures/pages, as answered by the web module for several addresses and settings.
// ZR_RECORD_PAGES=1 writes the files instead, for a change that means to alter a document.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "infrastructure/UConfiguratie.h"
#include "service/FMain.h"
#include "service/ServiceHome.h"

namespace zr {
namespace {

using test::ServiceHome;
using test::TestDatabase;

const std::filesystem::path kFolder = std::filesystem::path(ZR_SOURCE_DIR) / "tests/fixtures/pages";

// A missing file yields a text instead of an error, so the comparison fails and its message names
// the path. Binary mode keeps line ends as they are on disk, which a comparison per byte needs.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(no file " + path.string() + ")";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The rows of kCases fill these fields by position, so a field added or moved here means changing
// each row.
struct PageCase {
    const char* file;         // below tests/fixtures/pages
    const char* koltServer;   // TargetNameSpace, then further [KoltServer] lines; "": none
    const char* description;  // the service's Omschrijving
    // The two are set or left out together: tilesSource is read only when tiles is not nullptr.
    const char* tiles;        // OpenData_Tegels and OpenData_TegelsBron; nullptr: not set
    const char* tilesSource;
    const char* path;
    const char* scriptName;
    const char* host;
    const char* contentType;
};

constexpr const char* kXml = "text/xml; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJs = "text/javascript; charset=utf-8";
constexpr const char* kOpenApi = "application/vnd.oai.openapi+json;version=3.0";
constexpr const char* kOwn = "urn:test:target";
// Holds the characters that have a meaning in XML and HTML (&, both quotes, < and >), so the
// recorded files pin how the namespace is escaped where it is written.
constexpr const char* kHostile = "http://example.org/ns?a=1&b=\"2\"<'3'>";
// The line break puts a second setting below the namespace, so these cases run with a fixed
// PublicUrl next to the host of the request.
constexpr const char* kFixed = "urn:test:target\nPublicUrl=https://vast.example/p";
constexpr const char* kDescription = "Publicatie van vergunningen";
// Contains markup as well as an entity that is already written out, so the recording shows what
// becomes of &amp; when the text is put in a page.
constexpr const char* kHostileDescription = "Vergunningen <b>&amp;</b> \"gemeente\" 'X'";
constexpr const char* kTiles = "https://tegels.example/{z}/{x}/{y}.png?a=1&b=\"2\"";
constexpr const char* kHostileSource = "<img src=x onerror=alert(1)> &copy; Kadaster's \"kaart\"";

// Paths vary on purpose: /WSDL and the literal WSDL in capitals must be answered like their usual
// spelling, and an unknown path such as /iets still gives a page with status 200. A new row needs
// a file name of its own, or recording would overwrite another case's document.
const PageCase kCases[] = {
    {"wsdl-rpc.xml", kOwn, kDescription, nullptr, nullptr, "/wsdl/IPublicatieZaroService", "",
     "example.org:8080", kXml},
    {"wsdl-rpc-prefix.xml", kHostile, kDescription, nullptr, nullptr,
     "/wsdl/IPublicatieZaroService", "/Zr_Publicatie.dll", "[::1]:8081", kXml},
    {"wsdl-rpc-placeholder.xml", "", kDescription, nullptr, nullptr, "/WSDL", "/zr_publicatie", "",
     kXml},
    {"wsdl-rpc-publicurl.xml", kFixed, kDescription, nullptr, nullptr,
     "/wsdl/IPublicatieZaroService", "/Zr_Publicatie", "example.org:8080", kXml},
    {"wsdl-literal.xml", kOwn, kDescription, nullptr, nullptr,
     "/wsdl/IPublicatieZaroServiceLiteral", "", "example.org:8080", kXml},
    {"wsdl-literal-prefix.xml", kHostile, kDescription, nullptr, nullptr,
     "/wsdl/IPublicatieZaroServiceLiteral", "/Zr_Publicatie.dll", "192.0.2.1", kXml},
    {"wsdl-literal-publicurl.xml", kFixed, kDescription, nullptr, nullptr,
     "/WSDL/IPUBLICATIEZAROSERVICELITERAL", "", "example.org:8080", kXml},
    {"service-page.html", kOwn, kDescription, nullptr, nullptr, "/", "", "example.org:8080", kHtml},
    {"service-page-prefix.html", kHostile, kHostileDescription, nullptr, nullptr, "/iets",
     "/Zr_Publicatie.dll", "example.org", kHtml},
    {"service-page-publicurl.html", kFixed, "", nullptr, nullptr, "/", "/Zr_Publicatie",
     "example.org:8080", kHtml},
    {"kaart.html", kOwn, kDescription, nullptr, nullptr, "/kaart", "", "example.org:8080", kHtml},
    {"kaart-slash.html", kOwn, kDescription, kTiles, kHostileSource, "/kaart/",
     "/Zr_Publicatie.dll", "example.org:8080", kHtml},
    {"kaart-tiles.html", kFixed, kDescription, kTiles, "Kaartgegevens \xC2\xA9 Kadaster", "/kaart",
     "/Zr_Publicatie", "example.org:8080", kHtml},
    {"kaart.js", kOwn, kDescription, nullptr, nullptr, "/kaart/kaart.js", "", "example.org:8080",
     kJs},
    {"api.json", kOwn, kDescription, nullptr, nullptr, "/open/v1/api", "", "example.org:8080",
     kOpenApi},
    {"api-publicurl.json", kFixed, kDescription, nullptr, nullptr, "/open/v1/api",
     "/Zr_Publicatie.dll", "example.org:8080", kOpenApi},
    {"api.html", kOwn, kDescription, nullptr, nullptr, "/open/v1/api.html", "/Zr_Publicatie",
     "example.org:8080", kHtml},
};

TEST(PagesGoldenTest, EveryPageIsAnsweredByteForByteAsRecorded) {
    // Being set is enough, whatever the value: ZR_RECORD_PAGES=0 writes the files too.
    const bool record = std::getenv("ZR_RECORD_PAGES") != nullptr;
    // One database serves all the cases, so whatever a case puts in it has to be removed before
    // the next one.
    TestDatabase db(test::Backend::Sqlite);
    for (const PageCase& c : kCases) {
        SCOPED_TRACE(c.file);
        ServiceHome home(db, 0, c.koltServer);
        // Where the description is kDescription, the new line equals the old one; the other cases
        // put in their own text, or nothing after the equals sign.
        home.EditIni(home.IniWith("Omschrijving=Publicatie van vergunningen",
                                  std::string("Omschrijving=") + c.description));
        // Comes after the edit and before the module is made, so that the module works with the
        // configuration of this case and not with one read earlier.
        Configuratie::Vrijgeven();
        if (c.tiles) {
            home.Setting("OpenData_Tegels", c.tiles);
            home.Setting("OpenData_TegelsBron", c.tilesSource);
        }
        WebModuleSettings settings;
        settings.dllNaam = test::kServiceDll;
        TWebModule1 module(settings);
        WebRequest request;
        request.method = "GET";
        request.pathInfo = c.path;
        request.scriptName = c.scriptName;
        request.host = c.host;
        request.peerAddress = "127.0.0.1";
        const WebResponse response = module.Dispatch(request);
        if (c.tiles) {
            // Settings live in the shared database. Left there, the tiles of kaart-tiles.html
            // would still be set for kaart.js and the API documents after it. The pattern takes in
            // both OpenData_Tegels and OpenData_TegelsBron, and the response has already been made
            // by now.
            db.Exec("delete from TBINITIALISATIE where DVITEM like 'OpenData_Tegels%'");
        }
        // Status and content type are checked while recording as well. A mismatch fails the test
        // but does not stop it, so the file is written all the same and should not be kept after a
        // failed run.
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.contentType, c.contentType);
        if (record) {
            std::filesystem::create_directories(kFolder);
            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete before the next case starts.
            std::ofstream(kFolder / c.file, std::ios::binary | std::ios::trunc) << response.body;
            continue;
        }
        EXPECT_EQ(response.body, ReadFile(kFolder / c.file));
    }
}

}  // namespace
}  // namespace zr
