/*
 * Copies text between single quotes, writing each embedded one twice: it's becomes 'it''s'.
 */
#include "platform/db/QuotedStr.h"

namespace zr::db {

std::string QuotedStr(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (const char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

}  // namespace zr::db
