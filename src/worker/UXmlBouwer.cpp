#include "worker/UXmlBouwer.h"

#include "infrastructure/UBexLib.h"

namespace zr {
namespace {

constexpr std::string_view kDeclaratie = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n";
constexpr std::string_view kCdata = "<![CDATA[";

bool BeginsWithCdata(std::string_view text) {
    return text.size() >= kCdata.size() && SameText(text.substr(0, kCdata.size()), kCdata);
}

// Appends the text as the writer escapes it, without a copy per element.
void EscapeInto(std::string_view text, std::string& out) {
    if (BeginsWithCdata(text)) {
        out += text;
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') {
                    out += "<br/>";
                    ++i;
                } else {
                    out += c;
                }
                break;
            default:
                out += c;
        }
    }
}

void WriteElement(const TXMLItem& item, std::string& out) {
    const bool hasText = !IsBlank(item.Text());
    if (!hasText && item.Children().empty()) {
        out += '<';
        out += item.Name();
        out += "/>";
        return;
    }
    out += '<';
    out += item.Name();
    out += '>';
    if (hasText) EscapeInto(item.Text(), out);
    for (const auto& child : item.Children()) WriteElement(*child, out);
    out += "</";
    out += item.Name();
    out += '>';
}

}  // namespace

TXMLItem& TXMLItem::Append(std::string name) {
    children_.push_back(std::make_unique<TXMLItem>(std::move(name), this));
    return *children_.back();
}

void TXMLItem::Clear(std::string name) {
    children_.clear();
    text_.clear();
    name_ = std::move(name);
}

TXMLItem& TXmlBouwer::CreateDocument(std::string_view rootName) {
    root_.Clear(std::string(rootName));
    return root_;
}

TXMLItem& TXmlBouwer::AddItem(TXMLItem* parent, std::string_view name) {
    return (parent != nullptr ? *parent : root_).Append(std::string(name));
}

TXMLItem& TXmlBouwer::AddValue(TXMLItem* parent, std::string_view name, std::string_view value) {
    TXMLItem& item = AddItem(parent, name);
    if (!IsBlank(value)) item.SetText(std::string(value));
    return item;
}

const std::string& TXmlBouwer::GetXML() {
    std::string text(kDeclaratie);
    WriteElement(root_, text);
    text_ = std::move(text);
    return text_;
}

std::string EscapeElementText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    EscapeInto(text, out);
    return out;
}

}  // namespace zr
