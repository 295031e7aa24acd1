#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zr {

// One value of a page template: the marker's name and the text that replaces it. The text goes
// in as given, so the caller escapes it for the place the marker stands in (text, attribute).
using TemplateValue = std::pair<std::string_view, std::string_view>;

// The template with every "{{name}}" replaced by the value of that name; a marker may stand more
// than once. Throws std::logic_error for a marker without a value, an unclosed "{{" and a value
// no marker names, so that a template and its writer cannot drift apart unnoticed.
inline std::string FillTemplate(std::string_view text,
                                std::initializer_list<TemplateValue> values) {
    constexpr std::string_view kOpen = "{{";
    constexpr std::string_view kClose = "}}";
    std::vector<bool> used(values.size(), false);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t open; (open = text.find(kOpen, pos)) != std::string_view::npos;) {
        const std::size_t close = text.find(kClose, open + kOpen.size());
        if (close == std::string_view::npos) {
            throw std::logic_error("template: \"{{\" at " + std::to_string(open) +
                                   " is not closed");
        }
        const std::string_view name = text.substr(open + kOpen.size(), close - open - kOpen.size());
        std::size_t i = 0;
        for (const TemplateValue& value : values) {
            if (value.first == name) break;
            ++i;
        }
        if (i == values.size()) {
            throw std::logic_error("template: no value for {{" + std::string(name) + "}}");
        }
        used[i] = true;
        out.append(text.substr(pos, open - pos));
        out.append((values.begin() + i)->second);
        pos = close + kClose.size();
    }
    out.append(text.substr(pos));
    std::size_t i = 0;
    for (const TemplateValue& value : values) {
        if (!used[i++]) {
            throw std::logic_error("template: no marker {{" + std::string(value.first) + "}}");
        }
    }
    return out;
}

}  // namespace zr
