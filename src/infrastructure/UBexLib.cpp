/*
 * Provides a byte-wise cipher carried as hexadecimal text, number formatting and parsing that do
 * not depend on the locale, and small text helpers. Encrypt and Decrypt step the same 16-bit state
 * through NextState, feeding it the cipher byte, so with equal keys both produce the same key
 * stream. The functions share no state between calls.
 */
#include "infrastructure/UBexLib.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "platform/ini/KoltIni.h"
#include "platform/text/AsciiCase.h"

namespace zr {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
// count as blank.
bool IsBlankChar(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// The product can reach about 3.48 billion, beyond a 32-bit int, so it is formed as unsigned; the
// outer cast keeps the low 16 bits. State 0 with byte 1 gives 52845 + 22719 = 75564, kept as
// 10028.
std::uint16_t NextState(std::uint16_t state, unsigned char cipherByte) {
    return static_cast<std::uint16_t>(
        (cipherByte + state) * static_cast<unsigned>(kCipherMultiplier) + kCipherAddend);
}

}  // namespace

std::uint16_t CredentialKey() {
    // Read on every call: cheap, and the variable is set before the process starts.
    // An invalid value gives the default here; the host refuses to start with one.
    const char* text = std::getenv("KOLT_CREDENTIAL_KEY");
    if (text == nullptr) return kDefaultCredentialKey;
    return ini::ParseCredentialKey(text).value_or(kDefaultCredentialKey);
}

bool IsHex(std::string_view text) {
    for (const char c : text) {
        if (HexValue(c) < 0) return false;
    }
    return true;
}

std::string HexToStr(std::string_view text) {
    std::string result;
    result.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        // A character that is no hex digit counts as 0, so "G1" gives the byte 0x01. Decrypt does
        // not reach that case, because it checks IsHex first.
        result.push_back(static_cast<char>(((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low)));
    }
    return result;
}

std::string Decrypt(std::string_view text, std::uint16_t key) {
    if (!IsHex(text)) return "Decryption-Error";
    std::string result = HexToStr(text);
    std::uint16_t state = key;
    for (char& c : result) {
        // Saved before c is overwritten, since the next state depends on the cipher byte and not
        // on the plain one.
        const auto cipherByte = static_cast<unsigned char>(c);
        c = static_cast<char>(cipherByte ^ (state >> 8));
        state = NextState(state, cipherByte);
    }
    return result;
}

std::string Encrypt(std::string_view plain, std::uint16_t key) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(plain.size() * 2);
    std::uint16_t state = key;
    for (const char p : plain) {
        // Only the high byte of the state masks the text: with state 0x0100 the letter A (0x41)
        // becomes 0x40 and is written as "40".
        const auto cipherByte =
            static_cast<unsigned char>(static_cast<unsigned char>(p) ^ (state >> 8));
        result.push_back(kDigits[cipherByte >> 4]);
        result.push_back(kDigits[cipherByte & 0x0F]);
        state = NextState(state, cipherByte);
    }
    return result;
}

std::string DropSpaces(std::string_view s) {
    std::string result;
    result.reserve(s.size());
    for (const char c : s) {
        if (c != ' ') result.push_back(c);
    }
    return result;
}

std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText) {
    // An empty oldText would match at each position without moving i, and the loop would not end.
    if (oldText.empty()) return std::string(s);
    std::string result;
    result.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, oldText.size(), oldText) == 0) {
            result.append(newText);
            // Continues after the match, so inserted text is not searched again: replacing "a" by
            // "aa" in "aba" gives "aabaa".
            i += oldText.size();
        } else {
            result.push_back(s[i]);
            ++i;
        }
    }
    return result;
}

std::string FloatToStrSep(double value, char separator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0.0) return "0";

    // Fifteen significant digits, then trailing zeros dropped: the shortest general form.
    char buffer[64];
    // The precision counts the 14 digits after the point, next to the one before it. 1234.5 leaves
    // digits "12345" and exponent 3 once the zeros are dropped.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    if (ec != std::errc{}) return "0";
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));

    const bool negative = text.front() == '-';
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (const char c : text.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0))) {
        if (c != '.') digits.push_back(c);
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int exponent = 0;
    const std::string_view expText = text.substr(ePos + 1);
    // from_chars accepts no plus sign, so "+03" is read from its second character.
    std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0),
                    expText.data() + expText.size(), exponent);

    std::string result = negative ? "-" : "";
    // The exponent picks the notation: 1e15 becomes "1E15" and 0.000001 becomes "1E-6", while
    // 0.00001, with exponent -5, is still written out in full.
    if (exponent >= 15 || exponent < -5) {
        result += digits[0];
        if (digits.size() > 1) {
            result += '.';
            result.append(digits, 1);
        }
        result += 'E';
        if (exponent < 0) result += '-';
        result += std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        // Dropped zeros before the point must come back: 1200 has digits "12" and exponent 3, so
        // two zeros are added to reach four integer digits.
        if (digits.size() <= integerDigits) {
            result += digits;
            result.append(integerDigits - digits.size(), '0');
        } else {
            result.append(digits, 0, integerDigits);
            result += '.';
            result.append(digits, integerDigits);
        }
    } else {
        result += "0.";
        // The first digit stands at place -exponent after the point, so 0.05, with exponent -2,
        // gets one zero.
        result.append(static_cast<std::size_t>(-exponent - 1), '0');
        result += digits;
    }

    // A separator other than the comma leaves the point in place.
    if (separator == ',') {
        const std::size_t point = result.find('.');
        if (point != std::string::npos) result[point] = ',';
    }
    return result;
}

std::string UpperCase(std::string_view s) {
    return AsciiUpperCase(s);
}

std::string LowerCase(std::string_view s) {
    return AsciiLowerCase(s);
}

bool SameText(std::string_view a, std::string_view b) {
    return EqualsIgnoringCase(a, b);
}

std::string Trim(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && IsBlankChar(s[begin])) ++begin;
    while (end > begin && IsBlankChar(s[end - 1])) --end;
    return std::string(s.substr(begin, end - begin));
}

bool IsBlank(std::string_view s) {
    for (const char c : s) {
        if (!IsBlankChar(c)) return false;
    }
    return true;
}

// Counts a character at its first byte and then takes its continuation bytes along: two characters
// of "aéb" are three bytes. A shorter text comes back whole, and a combining mark counts as a
// character of its own.
std::string Utf8Left(std::string_view s, std::size_t characters) {
    std::size_t i = 0;
    std::size_t count = 0;
    while (i < s.size() && count < characters) {
        ++i;
        // Continuation bytes (10xxxxxx) belong to the character just started.
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++count;
    }
    return std::string(s.substr(0, i));
}

bool TryStrToInt(std::string_view s, long long& out) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // from_chars takes a minus sign itself, so without this look "+-3" would pass as -3.
        if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    // Parsing stops at the first character that does not fit, so "12a" succeeds with 12; comparing
    // the end pointer rejects it.
    if (ec != std::errc{} || end != s.data() + s.size()) return false;
    out = value;
    return true;
}

}  // namespace zr
