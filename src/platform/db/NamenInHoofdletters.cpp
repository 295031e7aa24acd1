#include "platform/db/NamenInHoofdletters.h"

#include "platform/text/AsciiCase.h"

namespace zr::db {

std::string NamenInHoofdletters(std::string_view sql) {
    std::string out(sql);
    char quote = '\0';  // the quote of the literal or identifier we are in
    for (char& c : out) {
        if (quote != '\0') {
            // A doubled quote closes and reopens at once, which leaves the state as it was.
            if (c == quote) quote = '\0';
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else {
            c = AsciiUpper(c);
        }
    }
    return out;
}

}  // namespace zr::db
