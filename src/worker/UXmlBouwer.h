#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// One element of a response document: a name, a text and ordered children; no attributes.
class TXMLItem {
  public:
    explicit TXMLItem(std::string name, TXMLItem* parent = nullptr)
        : name_(std::move(name)), parent_(parent) {}

    const std::string& Name() const { return name_; }
    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    TXMLItem* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<TXMLItem>>& Children() const { return children_; }
    TXMLItem& Append(std::string name);
    void Clear(std::string name);  // drops children and text, renames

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
    // The declaration line, CR LF and the root element; the last written text is kept.
    const std::string& GetXML();

  private:
    TXMLItem root_{""};
    std::string text_;
};

// Escapes an element text as the writer does: CDATA passes unchanged, & < > " escaped, CR LF ->
// <br/>.
std::string EscapeElementText(std::string_view text);

}  // namespace zr
