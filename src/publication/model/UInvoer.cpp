#include "publication/model/UInvoer.h"

#include <array>

#include "infrastructure/UBexLib.h"

namespace zr {

namespace {

// One two- or four-digit field of a "yyyy-mm-dd" text; 0 when it is not a decimal number.
int DatumDeel(std::string_view text) {
    long long value = 0;
    if (!TryStrToInt(text, value) || value < 0 || value > 9999) return 0;
    return static_cast<int>(value);
}

}  // namespace

DateTime StrToDatum(std::string_view text) {
    // Positions count characters: a separator outside ASCII is one character like "-".
    std::array<std::size_t, 11> begin{};
    std::size_t tekens = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (tekens == 10) return DateTime{};
        begin[tekens++] = i;
    }
    if (tekens != 10) return DateTime{};
    begin[10] = text.size();
    const auto deel = [&](std::size_t eerste, std::size_t aantal) {
        return DatumDeel(text.substr(begin[eerste], begin[eerste + aantal] - begin[eerste]));
    };
    const int jaar = deel(0, 4);
    const int maand = deel(5, 2);
    const int dag = deel(8, 2);
    if (jaar == 0 || maand == 0 || dag == 0) return DateTime{};
    return EncodeDate(jaar, maand, dag).value_or(DateTime{});
}

std::string DatumTekst(std::string_view pattern, DateTime datum) {
    if (datum.IsZero()) return {};
    return Trim(FormatDateTime(pattern, datum));
}

}  // namespace zr
