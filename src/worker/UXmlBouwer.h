#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// One element of a response document: a name, a text and ordered children; no attributes.
class TXMLItem {
  public:
    using Spares = std::vector<std::unique_ptr<TXMLItem>>;

    explicit TXMLItem(std::string_view name, TXMLItem* parent = nullptr)
        : name_(name), parent_(parent) {}

    const std::string& Name() const { return name_; }
    const std::string& Text() const { return text_; }
    void SetText(std::string_view text) { text_.assign(text); }
    TXMLItem* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<TXMLItem>>& Children() const { return children_; }
    // Appends a child, made of a spare element when there is one.
    TXMLItem& Append(std::string_view name, Spares& spares);
    // Moves the children and all below them to spares (already written out).
    void DropChildrenInto(Spares& spares);
    void Clear(std::string_view name);  // drops children and text, renames

  private:
    std::string name_;
    std::string text_;
    TXMLItem* parent_;
    std::vector<std::unique_ptr<TXMLItem>> children_;
};

// The response document builder (the design's TBexParser): builds a document element by element
// in document order and writes it in its exact compact text form.
class TXmlBouwer {
  public:
    TXMLItem& CreateDocument(std::string_view rootName);
    // Appends under parent, or under the document root when parent is null.
    TXMLItem& AddItem(TXMLItem* parent, std::string_view name);
    // As AddItem, with the value as text unless it is blank (empty or only codes <= 32).
    TXMLItem& AddValue(TXMLItem* parent, std::string_view name, std::string_view value);
    // The declaration line, CR LF and the root element; the last written text is kept. After
    // a Flush it writes the rest of the document to the sink instead and answers the document's
    // first bytes (StreamedSize tells its whole size).
    const std::string& GetXML();

    // Lets Flush write the document out to sink as it grows; without one Flush does nothing.
    void StreamInto(std::function<void(std::string_view)> sink) { sink_ = std::move(sink); }
    // Writes what is final of the document, through the children of parent written so far, and
    // drops those children. parent and its ancestors must be the last elements of their
    // parents from now on, so the document's order stays that of GetXML.
    void Flush(TXMLItem& parent);
    bool Streamed() const { return streamed_ != nullptr; }
    std::size_t StreamedSize() const { return streamedSize_; }

  private:
    void Emit(std::string_view text);

    TXMLItem root_{""};
    // Elements written out, kept with their buffers for the next batch: a long list then
    // builds each batch in the memory of the one before instead of allocating every element,
    // its name and text anew.
    TXMLItem::Spares spares_;
    std::string text_;
    std::function<void(std::string_view)> sink_;
    TXMLItem* streamed_ = nullptr;  // the element whose children are being written out
    std::size_t streamedSize_ = 0;
};

// Escapes an element text as the writer does: a text that is one whole CDATA section (upper
// case, ending in "]]>", none inside) passes unchanged; any other has & < > " escaped and CR LF
// written as <br/>.
std::string EscapeElementText(std::string_view text);

}  // namespace zr
