// The SOAP answers, the WSDLs and the service page as recorded, byte for byte: over the fixture
// cases and over the demo database generated for a fixed day, with the answers dated on a fixed
// day. A change that alters one character of an answer fails here.
//
// ZR_GOLDEN_WRITE=1 writes the files anew (tests/fixtures/golden) instead of comparing; do that
// only for a change that means to alter an answer, and read the difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "publication/detail/DetailTestData.h"
#include "service/FMain.h"
#include "service/ServiceHome.h"

namespace zr {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNamespace = "urn:PublicatieZaroServiceIntf-IPublicatieZaroService";

// The day the answers are dated, and the last day of the demo's data.
DateTime VasteDag() {
    return *EncodeDate(2026, 12, 18);
}

fs::path GoldenMap() {
    return fs::path(ZR_SOURCE_DIR) / "tests" / "fixtures" / "golden";
}

bool Schrijven() {
    const char* waarde = std::getenv("ZR_GOLDEN_WRITE");
    return waarde != nullptr && std::string_view(waarde) == "1";
}

std::string Lees(const fs::path& pad) {
    std::ifstream in(pad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One call: the binding's path, the operation and its two arguments.
struct Aanroep {
    bool literal;
    std::string operatie;
    std::string naam1, waarde1, naam2, waarde2;
};

std::string Envelope(const Aanroep& a) {
    const std::string p = a.literal ? "n:" : "";
    const std::string type = a.literal ? "" : " xsi:type=\"xsd:string\"";
    const auto deel = [&](const std::string& naam, const std::string& waarde) {
        return "<" + p + naam + type + ">" + waarde + "</" + p + naam + ">";
    };
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body><n:" +
           a.operatie + " xmlns:n=\"" + std::string(kNamespace) + "\">" + deel(a.naam1, a.waarde1) +
           deel(a.naam2, a.waarde2) + "</n:" + a.operatie + "></s:Body></s:Envelope>";
}

Aanroep Lijst(std::string van, std::string tot, bool literal = false) {
    return {literal,        "zr_getpublicatie_lijst", "PcsDatumVanaf",
            std::move(van), "PcsDatumTotMet",         std::move(tot)};
}

Aanroep Detail(std::string sleutel, std::string module, bool literal = false) {
    return {literal,     "zr_getpublicatie_detail", "PcsSleutel", std::move(sleutel),
            "PcsModule", std::move(module)};
}

std::string Bestandsnaam(const std::string& set, const Aanroep& a) {
    std::string naam = set + "-" + (a.literal ? "literal" : "rpc") + "-" +
                       (a.operatie == "zr_getpublicatie_lijst" ? "lijst" : "detail") + "-" +
                       a.waarde1 + "_" + a.waarde2 + ".xml";
    for (char& c : naam) {
        const bool gewoon = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!gewoon) c = '~';
    }
    return naam;
}

class GoldenAnswersTest : public ::testing::Test {
  protected:
    WebModuleSettings Settings() const {
        WebModuleSettings settings;
        settings.dllNaam = test::kServiceDll;
        settings.vandaag = &VasteDag;
        return settings;
    }

    // Compares (or writes) the body of one answer with its recorded file.
    void Vergelijk(const std::string& naam, const WebResponse& antwoord) {
        SCOPED_TRACE(naam);
        const fs::path pad = GoldenMap() / naam;
        if (Schrijven()) {
            fs::create_directories(GoldenMap());
            std::ofstream(pad, std::ios::binary | std::ios::trunc) << antwoord.body;
            return;
        }
        ASSERT_TRUE(fs::exists(pad)) << "no recorded answer " << pad;
        EXPECT_EQ(antwoord.status, 200);
        const std::string verwacht = Lees(pad);
        // Not EXPECT_EQ on the whole texts: the first differing place is what one needs to see.
        if (antwoord.body != verwacht) {
            std::size_t i = 0;
            while (i < verwacht.size() && i < antwoord.body.size() &&
                   verwacht[i] == antwoord.body[i])
                ++i;
            const std::size_t van = i < 80 ? 0 : i - 80;
            ADD_FAILURE() << "differs from " << pad << " at byte " << i
                          << "\nrecorded: " << verwacht.substr(van, 200)
                          << "\nanswered: " << antwoord.body.substr(van, 200);
        }
    }

    void Roep(TWebModule1& module, const std::string& set, const Aanroep& a) {
        const std::string body = Envelope(a);
        WebRequest request;
        request.method = "POST";
        request.pathInfo =
            a.literal ? "/soap/IPublicatieZaroServiceLiteral" : "/soap/IPublicatieZaroService";
        request.host = "example.org:8080";
        request.body = body;
        Vergelijk(Bestandsnaam(set, a), module.Dispatch(request));
    }

    void Pagina(TWebModule1& module, const std::string& naam, const std::string& pad) {
        WebRequest request;
        request.method = "GET";
        request.scriptName = "/Zr_Publicatie.dll";
        request.pathInfo = pad;
        request.host = "example.org:8080";
        Vergelijk(naam, module.Dispatch(request));
    }
};

TEST_F(GoldenAnswersTest, FixtureAnswersWsdlsAndServicePage) {
    test::TestDatabase db(test::Backend::Sqlite);
    test::ServiceHome home(db, 0);
    db.Exec(test::detail::BouwZaak());
    test::detail::AlleHistorie(db);
    const WebModuleSettings settings = Settings();
    TWebModule1 module(settings);
    Pagina(module, "wsdl-rpc.xml", "/wsdl/IPublicatieZaroService");
    Pagina(module, "wsdl-literal.xml", "/wsdl/IPublicatieZaroServiceLiteral");
    Pagina(module, "servicepagina.html", "/");
    // Without a "Modules" setting the list refuses (701); bad input answers 300.
    for (const Aanroep& a : {Lijst("2009-01-01", "2009-03-31"), Lijst("2009-1-1", "2009-03-31"),
                             Detail("123", "B"), Detail("00123", "B", true), Detail("124", "B"),
                             Detail("abc", "B"), Detail("123", "BO"), Detail(" ", "O")}) {
        Roep(module, "fixture", a);
    }
    home.Setting("Modules", "B");
    for (const Aanroep& a :
         {Lijst("2009-01-01", "2009-03-31"), Lijst("2009-01-01", "2009-03-31", true),
          Lijst("2009-04-01", "2009-04-30")}) {
        Roep(module, "fixture-b", a);
    }
}

TEST_F(GoldenAnswersTest, DemoAnswersOfEveryModule) {
    test::TestDatabase db(test::Backend::Sqlite);
    // The demo's rows and settings replace the fixture database's file.
    const fs::path demo = db.Folder() / "demo.db";
    const std::string maak = "/usr/bin/python3 " +
                             (fs::path(ZR_SOURCE_DIR) / "demo" / "make_demo_db.py").string() + " " +
                             demo.string() + " --until 2026-12-18";
    ASSERT_EQ(std::system(maak.c_str()), 0) << maak;
    fs::copy_file(demo, db.Service().Database, fs::copy_options::overwrite_existing);
    test::ServiceHome home(db, 0);
    const WebModuleSettings settings = Settings();
    TWebModule1 web(settings);
    std::vector<Aanroep> aanroepen = {
        Lijst("2026-12-14", "2026-12-18"), Lijst("2026-11-02", "2026-11-04"),
        Lijst("2026-09-01", "2026-09-03"), Lijst("2026-12-14", "2026-12-18", true),
        Lijst("2026-12-19", "2026-12-31"),
    };
    // The demo numbers its cases per module from 1001, 2001, 3001, 4001 and 5001.
    const std::string modules = "BOHMW";
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const std::string letter(1, modules[i]);
        const int eerste = static_cast<int>(i + 1) * 1000;
        for (const int nummer : {1, 37, 74})
            aanroepen.push_back(Detail(std::to_string(eerste + nummer), letter));
        aanroepen.push_back(Detail(std::to_string(eerste + 50), letter, true));
    }
    for (const Aanroep& a : aanroepen) Roep(web, "demo", a);
}

}  // namespace
}  // namespace zr
