#include "worker/UXmlBouwer.h"

#include "infrastructure/UBexLib.h"
#include "infrastructure/ULog.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace zr {
namespace {

constexpr std::string_view kDeclaratie = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n";
constexpr std::string_view kCdataStart = "<![CDATA[";
constexpr std::string_view kCdataEnd = "]]>";

// Whether the text is one whole CDATA section, which the writer may pass on as markup. A text
// that only begins like one (cut short, a second section or markup after the first, another
// letter case, which XML does not know) would leave the document ill-formed or let the
// text add elements, so it is escaped like any other.
bool IsOneCdataSection(std::string_view text) {
    return text.size() >= kCdataStart.size() + kCdataEnd.size() && text.starts_with(kCdataStart) &&
           text.find(kCdataEnd, kCdataStart.size()) == text.size() - kCdataEnd.size();
}

// Whether the writer copies a byte as it is; runs of such bytes are appended whole.
constexpr std::array<bool, 256> PlainBytes() {
    std::array<bool, 256> plain{};
    plain.fill(true);
    plain['&'] = plain['<'] = plain['>'] = plain['"'] = plain['\r'] = false;
    return plain;
}
constexpr std::array<bool, 256> kPlain = PlainBytes();

// Appends the text as the writer escapes it, without a copy per element.
void EscapeInto(std::string_view text, std::string& out) {
    if (IsOneCdataSection(text)) {
        out += text;
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t end = i;
        while (end < text.size() && kPlain[static_cast<unsigned char>(text[end])]) ++end;
        if (end > i) {
            out.append(text.data() + i, end - i);
            i = end - 1;
            continue;
        }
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
            default:  // '\r'
                if (i + 1 < text.size() && text[i + 1] == '\n') {
                    out += "<br/>";
                    ++i;
                } else {
                    out += c;
                }
        }
    }
}

void WriteElement(const TXMLItem& item, std::string& out) {
    // A blank text counts as none: without children the element is written as an empty tag, with
    // children the blanks are left out.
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

TXMLItem& TXMLItem::Append(std::string_view name, Spares& spares) {
    if (spares.empty()) {
        children_.push_back(std::make_unique<TXMLItem>(name, this));
    } else {
        std::unique_ptr<TXMLItem> item = std::move(spares.back());
        spares.pop_back();
        // Assigning keeps the buffers of the spare. Its children need no clearing, because
        // DropChildrenInto emptied them before it became a spare.
        item->name_.assign(name);
        item->text_.clear();
        item->parent_ = this;
        children_.push_back(std::move(item));
    }
    return *children_.back();
}

void TXMLItem::DropChildrenInto(Spares& spares) {
    for (auto& child : children_) {
        // Depth first, so that an element has no children left when it becomes a spare; Append
        // relies on this.
        child->DropChildrenInto(spares);
        spares.push_back(std::move(child));
    }
    children_.clear();
}

void TXMLItem::Clear(std::string_view name) {
    children_.clear();
    text_.clear();
    name_.assign(name);
}

TXMLItem& TXmlBouwer::CreateDocument(std::string_view rootName) {
    // The root object itself stays in place, but references to elements of the previous document
    // are invalid after this.
    root_.Clear(rootName);
    return root_;
}

TXMLItem& TXmlBouwer::AddItem(TXMLItem* parent, std::string_view name) {
    return (parent != nullptr ? *parent : root_).Append(name, spares_);
}

TXMLItem& TXmlBouwer::AddValue(TXMLItem* parent, std::string_view name, std::string_view value) {
    TXMLItem& item = AddItem(parent, name);
    if (!IsBlank(value)) item.SetText(value);
    return item;
}

const std::string& TXmlBouwer::GetXML() {
    if (streamed_ != nullptr) {
        // The rest: the children not yet written, then the end tags up to the root.
        std::string text;
        for (const auto& child : streamed_->Children()) WriteElement(*child, text);
        for (const TXMLItem* open = streamed_; open != nullptr; open = open->Parent()) {
            text += "</";
            text += open->Name();
            text += '>';
        }
        streamed_->DropChildrenInto(spares_);
        Emit(text);
        return text_;
    }
    std::string text(kDeclaratie);
    WriteElement(root_, text);
    // text_ is replaced only once the new text is complete, so an exception while writing leaves
    // the previous text intact.
    text_ = std::move(text);
    return text_;
}

void TXmlBouwer::Emit(std::string_view text) {
    // The first bytes stay for the log's result line.
    if (text_.size() < kLogDataLimit + 1) {
        text_.append(text.substr(0, kLogDataLimit + 1 - text_.size()));
    }
    streamedSize_ += text.size();
    sink_(text);
}

void TXmlBouwer::Flush(TXMLItem& parent) {
    if (!sink_ || parent.Children().empty()) return;
    std::string text;
    if (streamed_ == nullptr) {
        // The start: every element before parent's line whole, the start tags of parent and its
        // ancestors, each with its text.
        std::vector<const TXMLItem*> line;
        for (const TXMLItem* open = &parent; open != nullptr; open = open->Parent()) {
            // Inserting at the front turns the walk upwards into an order from the root down to
            // parent.
            line.insert(line.begin(), open);
        }
        text = kDeclaratie;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const TXMLItem& open = *line[i];
            text += '<';
            text += open.Name();
            text += '>';
            if (!IsBlank(open.Text())) EscapeInto(open.Text(), text);
            if (i + 1 < line.size()) {
                for (const auto& child : open.Children()) {
                    // This child is on the line itself: its start tag follows in the next round,
                    // and its end tag waits for GetXML.
                    if (child.get() == line[i + 1]) break;
                    WriteElement(*child, text);
                }
            }
        }
        text_.clear();
        streamed_ = &parent;
    } else if (streamed_ != &parent) {
        throw std::logic_error("a document streams the children of one element only");
    }
    for (const auto& child : parent.Children()) WriteElement(*child, text);
    // The text already holds a copy of these children. Pointers to them must not be used after
    // this, since the next AddItem may hand the same objects out again.
    parent.DropChildrenInto(spares_);
    Emit(text);
}

std::string EscapeElementText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    EscapeInto(text, out);
    return out;
}

}  // namespace zr
