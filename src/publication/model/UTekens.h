#pragma once

#include <string_view>

namespace zr {

// Whether the UTF-8 text holds a letter or a decimal digit of any script; blanks, punctuation,
// symbols, format characters (U+200B) and bytes that are no UTF-8 are none.
bool HeeftLetterOfCijfer(std::string_view tekst);

}  // namespace zr
