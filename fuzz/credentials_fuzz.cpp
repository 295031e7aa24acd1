// The enciphered User and Password of KOLT.INI are deciphered at every configuration load, and a
// driver's message has its credentials removed before it reaches the log or a client.
// Asserted: text that is not hexadecimal deciphers to "Decryption-Error"; hexadecimal text of
// even length deciphers to half as many bytes and enciphers back to itself in upper case; any
// plain text enciphers and deciphers back to itself, under any key. A password of the connect
// string the service composes never stays in a message where it stands as a word of its own,
// nor its user name where it stands in quotes, nor any value of a password= or pwd= pair.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/UConnectionAlgemeen.h"
#include "infrastructure/UBexLib.h"
#include "platform/db/Credentials.h"
#include "platform/text/AsciiCase.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void CheckCipher(std::string_view text, std::uint16_t key) {
    const std::string plain = zr::Decrypt(text, key);
    if (!zr::IsHex(text)) {
        Require(plain == "Decryption-Error");
    } else {
        Require(plain.size() == text.size() / 2);
        if (text.size() % 2 == 0) Require(zr::Encrypt(plain, key) == zr::AsciiUpperCase(text));
    }
    const std::string cipher = zr::Encrypt(text, key);
    Require(cipher.size() == 2 * text.size() && zr::IsHex(cipher));
    Require(zr::Decrypt(cipher, key) == text);
}

std::string Word(FuzzedDataProvider& input) {
    std::string word = input.ConsumeRandomLengthString(24);
    std::erase_if(word, [](char c) { return !IsAlnum(c); });
    return word;
}

// A message of a driver about a connect string the service composed (libpq's or ODBC's form,
// the other values anything): the password where it stands as a word, the user name where it
// stands in quotes, as drivers write them.
void CheckRemoval(FuzzedDataProvider& input) {
    const std::string user = Word(input);
    const std::string password = Word(input);
    std::string host = input.ConsumeRandomLengthString(60);
    std::string database = input.ConsumeRandomLengthString(60);
    const bool libpq = input.ConsumeBool();
    if (!libpq) {
        // The removal reads a value that starts with a quote as quoted, as libpq does, which
        // ODBC does not: no server or database name of ODBC's form is written so.
        const auto quote = [](char c) { return c == '\'' || c == '"'; };
        std::erase_if(host, quote);
        std::erase_if(database, quote);
    }
    const std::string connect =
        libpq ? "host=" + zr::LibpqWaarde(host) + " dbname=" + zr::LibpqWaarde(database) +
                    " user=" + zr::LibpqWaarde(user) + " password=" + zr::LibpqWaarde(password)
              : "DRIVER={x};SERVER=" + zr::OdbcWaarde(host) +
                    ";DATABASE=" + zr::OdbcWaarde(database) + ";UID=" + zr::OdbcWaarde(user) +
                    ";PWD=" + zr::OdbcWaarde(password);
    const std::string message = input.ConsumeRandomLengthString(300) + " " + password + " " +
                                input.ConsumeRandomLengthString(100) + " \"" + user + "\" " +
                                input.ConsumeRemainingBytesAsString();
    const std::string out = zr::db::RemoveCredentials(message, connect);
    if (!password.empty()) Require(out.find(" " + password + " ") == std::string::npos);
    if (!user.empty()) Require(out.find(" \"" + user + "\" ") == std::string::npos);
    // What follows a secret key and its '=' is the mark alone.
    for (const std::string_view key : {"password", "pwd"}) {
        for (std::size_t at = 0; at < out.size(); ++at) {
            if (!zr::MatchesIgnoringCaseAt(out, at, key)) continue;
            const char before = at == 0 ? ' ' : out[at - 1];
            if (IsAlnum(before) || before == '_' || static_cast<unsigned char>(before) >= 0x80)
                continue;
            std::size_t i = at + key.size();
            while (i < out.size() && out[i] == ' ') ++i;
            if (i == out.size() || out[i] != '=') continue;
            ++i;
            while (i < out.size() && out[i] == ' ') ++i;
            Require(std::string_view(out).substr(i, 3) == "***");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        CheckRemoval(input);
        return 0;
    }
    const auto key = input.ConsumeIntegral<std::uint16_t>();
    const std::string text = input.ConsumeRemainingBytesAsString();
    CheckCipher(text, key);
    CheckCipher(text, zr::kDefaultCredentialKey);
    return 0;
}
