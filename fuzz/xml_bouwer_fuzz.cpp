// The list and detail documents carry the permit database's texts as they are stored. Built
// from texts of the input, a document as the SOAP answer delivers it (U+FFFD for what XML cannot
// carry) must parse back with every text as it was set (a CR LF is written as a <br/> element, a
// text that is one whole CDATA section goes out as that section), so that no stored text can add
// elements or leave a document no parser reads; and a document streamed in batches, as a long
// list is, must be byte for byte the document written whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzXml.h"
#include "infrastructure/UBexLib.h"
#include "worker/UXmlBouwer.h"

namespace {

using zr::TXmlBouwer;
using zr::TXMLItem;

void Require(bool condition) {
    if (!condition) std::abort();
}

const char* const kNames[] = {"Omschrijving", "Straat", "Plaats", "Toelichting", "Kenmerk"};

struct Entry {
    std::vector<std::pair<const char*, std::string>> values;
};

// The document's text as a reader gets it from an element: its texts, sections and line breaks.
std::string TextRead(const pugi::xml_node& element) {
    std::string text;
    for (const pugi::xml_node& child : element.children()) {
        switch (child.type()) {
            case pugi::node_pcdata:
                text += child.value();
                break;
            case pugi::node_cdata:
                text += "<![CDATA[" + std::string(child.value()) + "]]>";
                break;
            case pugi::node_element:
                Require(std::string_view(child.name()) == "br" && !child.first_child());
                text += "\r\n";
                break;
            default:
                std::abort();
        }
    }
    return text;
}

// The list as the list operation builds it: a Meta block with a title, then the entries.
void Build(TXmlBouwer& bouwer, const std::string& title, const std::vector<Entry>& entries,
           std::size_t batch) {
    TXMLItem& root = bouwer.CreateDocument("Publicatielijst");
    TXMLItem& meta = bouwer.AddItem(&root, "Meta");
    bouwer.AddValue(&meta, "Titel", title);
    TXMLItem& list = bouwer.AddItem(&root, "Aanvragen");
    std::size_t count = 0;
    for (const Entry& entry : entries) {
        TXMLItem& item = bouwer.AddItem(&list, "Aanvraag");
        for (const auto& [name, value] : entry.values) bouwer.AddValue(&item, name, value);
        if (batch != 0 && ++count % batch == 0) bouwer.Flush(list);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t batch = input.ConsumeIntegralInRange<std::size_t>(1, 4);
    const std::string title = input.ConsumeRandomLengthString(200);
    std::vector<Entry> entries(input.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (Entry& entry : entries) {
        for (int i = input.ConsumeIntegralInRange(0, 4); i > 0; --i)
            entry.values.emplace_back(kNames[input.ConsumeIntegralInRange<std::size_t>(0, 4)],
                                      input.ConsumeRandomLengthString(300));
    }

    TXmlBouwer whole;
    Build(whole, title, entries, 0);
    const std::string document = whole.GetXML();

    std::string streamed;
    TXmlBouwer stream;
    stream.StreamInto([&streamed](std::string_view bytes) { streamed.append(bytes); });
    Build(stream, title, entries, batch);
    const std::string& head = stream.GetXML();
    if (stream.Streamed()) {
        Require(streamed == document);
        Require(stream.StreamedSize() == document.size());
        Require(document.starts_with(head));
    } else {
        Require(head == document);
    }

    // Read as a client gets it: the SOAP answer carries the document as text, with U+FFFD for
    // what XML cannot carry; the declaration's Latin-1 stands for the service's UTF-8 text, and
    // line ends stay as written.
    const std::string delivered = zr::fuzz::XmlReadable(document);
    pugi::xml_document parsed;
    const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;
    Require(static_cast<bool>(
        parsed.load_buffer(delivered.data(), delivered.size(), options, pugi::encoding_utf8)));
    const pugi::xml_node root = parsed.child("Publicatielijst");
    Require(static_cast<bool>(root));
    const auto expected = [](const std::string& text) {
        return zr::IsBlank(text) ? std::string() : zr::fuzz::XmlReadable(text);
    };
    Require(TextRead(root.child("Meta").child("Titel")) == expected(title));
    pugi::xml_node item = root.child("Aanvragen").child("Aanvraag");
    for (const Entry& entry : entries) {
        Require(static_cast<bool>(item));
        pugi::xml_node value = item.first_child();
        for (const auto& [name, text] : entry.values) {
            Require(static_cast<bool>(value) && std::string_view(value.name()) == name);
            Require(TextRead(value) == expected(text));
            value = value.next_sibling();
        }
        Require(!value);
        item = item.next_sibling();
    }
    Require(!item);
    return 0;
}
