/*
 * Turns numbers and query parameters into text, so that a parameter list can serve as a cache key.
 * ParamTekst joins the values in list order with a separator, and the same list therefore gives
 * the same text. Parameter names are not part of it.
 */
#include "data/UObjRij.h"

#include <charconv>
#include <variant>

namespace zr::rij {

std::string GeheelTekst(long long waarde) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, waarde);
    return std::string(buf, end);
}

std::string ParamTekst(const db::Params& params) {
    std::string tekst;
    for (const db::Param& param : params) {
        if (!tekst.empty()) tekst += '\x1f';
        if (const auto* s = std::get_if<std::string>(&param.value)) {
            tekst += *s;
        } else if (const auto* i = std::get_if<long long>(&param.value)) {
            tekst += GeheelTekst(*i);
        } else if (const auto* d = std::get_if<double>(&param.value)) {
            char buf[32];
            // Without a precision to_chars writes the shortest text that reads back as the same
            // double, so close values are not rounded together.
            const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
            tekst.append(buf, end);
        } else if (const auto* t = std::get_if<DateTime>(&param.value)) {
            char buf[32];
            const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, t->days);
            tekst.append(buf, end);
        } else {
            tekst += '\x1e';  // Null differs from the empty text
        }
    }
    return tekst;
}

}  // namespace zr::rij
