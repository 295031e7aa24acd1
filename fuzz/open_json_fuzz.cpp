// The open view's answers carry the permit database's texts and the request's own values to
// anyone. The first byte of the input chooses a writer, the rest gives its texts. Asserted: every
// JSON answer (a document of arbitrary keys and texts, a problem with any detail, a party as the
// item publishes it, the API's documents under any query and public address) parses back as
// JSON, and as the same document when its texts are UTF-8; the Atom feed's tree of texts and
// attribute values, written as the feed is written, parses back as XML with each text and value
// as stored (U+FFFD for what XML cannot carry); the map page's escaping leaves no markup.
#include <fuzzer/FuzzedDataProvider.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzXml.h"
#include "data/UObjContactadres.h"
#include "platform/soap/XmlText.h"
#include "platform/text/UriHost.h"
#include "publication/open/UOpenAntwoord.h"
#include "publication/open/UOpenDienst.h"
#include "publication/open/UOpenPartij.h"
#include "publication/open/UOpenTekst.h"

namespace {

using json = nlohmann::ordered_json;
using namespace zr::open;

void Require(bool condition) {
    if (!condition) std::abort();
}

// The answer's body as JSON; it must be JSON whatever the texts held.
json Parsed(const TOpenAntwoord& answer) {
    Require(zr::fuzz::WellFormedUtf8(answer.body));
    try {
        return json::parse(answer.body);
    } catch (const json::exception&) {
        std::abort();
    }
}

bool AllUtf8(const json& value) {
    if (value.is_string()) return zr::fuzz::WellFormedUtf8(value.get_ref<const std::string&>());
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            if (!zr::fuzz::WellFormedUtf8(key) || !AllUtf8(item)) return false;
        }
    }
    if (value.is_array()) {
        for (const json& item : value) {
            if (!AllUtf8(item)) return false;
        }
    }
    return true;
}

void CheckJson(const json& document, int status) {
    const json back = Parsed(JsonAntwoord(status, document, kGeoJson));
    if (AllUtf8(document)) Require(back == document);
}

json Document(FuzzedDataProvider& input, int depth) {
    json document = json::object();
    for (int i = input.ConsumeIntegralInRange(0, 4); i > 0; --i) {
        const std::string key = input.ConsumeRandomLengthString(40);
        switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0:
                document[key] = input.ConsumeRandomLengthString(200);
                break;
            case 1:
                document[key] = depth < 3 ? Document(input, depth + 1) : json();
                break;
            case 2:
                document[key] = json::array(
                    {input.ConsumeRandomLengthString(100), input.ConsumeFloatingPoint<double>()});
                break;
            default:
                document[key] = input.ConsumeIntegral<std::int64_t>();
                break;
        }
    }
    return document;
}

void CheckParty(FuzzedDataProvider& input) {
    zr::TObjContactadres party;
    for (std::string* field : {&party.FAchternaam, &party.FVoorletters, &party.FTussenvoegsel,
                               &party.FBedrijfsnaam, &party.FStraat, &party.FHuisnummer,
                               &party.FHuisletter, &party.FHuisnrToevoeging, &party.FPlaats})
        *field = input.ConsumeRandomLengthString(80);
    party.ZetPostcode(input.ConsumeRandomLengthString(20));
    const bool persons = input.ConsumeBool();
    const json written = Partij(party, persons);
    if (!persons) Require(written.size() == 2);
    CheckJson(written, 200);
}

void CheckFeed(FuzzedDataProvider& input) {
    std::vector<std::string> texts;
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node feed = document.append_child("feed");
    feed.append_attribute("xmlns") = "http://www.w3.org/2005/Atom";
    for (int i = input.ConsumeIntegralInRange(1, 4); i > 0; --i) {
        pugi::xml_node entry = feed.append_child("entry");
        for (const char* name : {"id", "title", "summary"}) {
            texts.push_back(input.ConsumeRandomLengthString(200));
            entry.append_child(name).text().set(texts.back().data(), texts.back().size());
        }
        pugi::xml_node link = entry.append_child("link");
        texts.push_back(input.ConsumeRandomLengthString(200));
        link.append_attribute("href") = texts.back().c_str();
    }
    const std::string written = zr::soap::CompactXml(document);
    Require(zr::fuzz::XmlReadableText(written));
    pugi::xml_document back;
    const unsigned options =
        (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_wconv_attribute;
    Require(static_cast<bool>(
        back.load_buffer(written.data(), written.size(), options, pugi::encoding_utf8)));
    std::size_t at = 0;
    for (const pugi::xml_node& entry : back.child("feed").children("entry")) {
        // The tree holds C strings: a text ends at a NUL byte.
        const auto stored = [&texts, &at] {
            const std::string& text = texts.at(at++);
            return zr::fuzz::XmlReadable(text.substr(0, text.find('\0')));
        };
        for (const char* name : {"id", "title", "summary"})
            Require(entry.child(name).text().get() == stored());
        Require(entry.child("link").attribute("href").value() == stored());
    }
    Require(at == texts.size());
}

void CheckHtml(std::string_view text) {
    const std::string html = HtmlTekst(text);
    Require(html.find_first_of("<>\"'") == std::string::npos);
    Require(zr::fuzz::XmlReadableText(html));
    HeeftLetterOfCijfer(text);
}

// The documents the open view answers without a database, with the request's query and an
// address as the public-address rule gives it.
void CheckService(FuzzedDataProvider& input) {
    static const char* const kPaths[] = {"/open/v1", "/open/v1/", "/open/v1/conformance",
                                         "/open/v1/elders", "/kaart/onbekend.js"};
    const std::string path = kPaths[input.ConsumeIntegralInRange<std::size_t>(0, 4)];
    std::string host = input.ConsumeRandomLengthString(40);
    if (!zr::IsUriHost(host) || host.empty()) host = "localhost";
    const std::string query = input.ConsumeRemainingBytesAsString();
    static TOpenDienst service("Zr_Publicatie");
    TOpenVerzoek request;
    request.method = "GET";
    request.pad = path;
    request.query = query;
    request.basis = "http://" + host;
    const TOpenAntwoord answer = service.Behandel(request);
    if (answer.contentType.find("json") != std::string::npos) Parsed(answer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
            CheckJson(Document(input, 0), 200);
            break;
        case 1: {
            const int status = input.ConsumeIntegralInRange(400, 599);
            const std::string detail = input.ConsumeRemainingBytesAsString();
            const json back = Parsed(Probleem(status, detail, 300));
            Require(back.at("status") == status && back.at("verwerkingscode") == 300);
            if (zr::fuzz::WellFormedUtf8(detail)) Require(back.at("detail") == detail);
            break;
        }
        case 2:
            CheckParty(input);
            break;
        case 3:
            CheckFeed(input);
            break;
        case 4:
            CheckHtml(input.ConsumeRemainingBytesAsString());
            break;
        default:
            CheckService(input);
            break;
    }
    return 0;
}
