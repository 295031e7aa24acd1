#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zr {

// Cipher constants; the key is taken from KOLT_CREDENTIAL_KEY (decimal or 0x-hex), default 0x6F4B.
inline constexpr std::uint16_t kCipherMultiplier = 52845;
inline constexpr std::uint16_t kCipherAddend = 22719;
inline constexpr std::uint16_t kDefaultCredentialKey = 0x6F4B;
std::uint16_t CredentialKey();

bool IsHex(std::string_view text);            // true for the empty text
std::string HexToStr(std::string_view text);  // a last odd digit is ignored
// "Decryption-Error" for text that is not hexadecimal.
std::string Decrypt(std::string_view text, std::uint16_t key);
std::string Encrypt(std::string_view plain, std::uint16_t key);  // upper-case hex cipher text

std::string DropSpaces(std::string_view s);  // deletes blanks (code 32) only
std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText);

// Shortest general form, at most 15 significant digits; "." or "," as separator.
std::string FloatToStrSep(double value, char separator);

// ASCII-only case folding and blank trimming (characters <= 32 at both ends, as Delphi's Trim).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
std::string Trim(std::string_view s);
bool IsBlank(std::string_view s);  // empty or only characters with codes up to 32

// Text functions counting UTF-8 characters, never splitting a sequence.
std::string Utf8Left(std::string_view s, std::size_t characters);

// Decimal integer with an optional sign ("12", "-3", "+7"); false for anything else (blanks,
// hex, overflow), leaving `out` unchanged.
bool TryStrToInt(std::string_view s, long long& out);

}  // namespace zr
