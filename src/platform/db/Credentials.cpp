#include "platform/db/Credentials.h"

#include <array>
#include <vector>

#include "platform/text/AsciiCase.h"

namespace zr::db {

namespace {

constexpr std::string_view kHidden = "***";
// Password keys first, then user keys.
constexpr std::size_t kFirstUserKey = 2;
constexpr std::array<std::string_view, 5> kSecretKeys = {"password", "pwd", "user_name", "user",
                                                         "uid"};

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The end of the value that starts at `at`: a quoted value up to its closing quote ('' or \'
// stay inside), a braced ODBC value up to '}' ("}}" stays inside), otherwise up to a blank, ';'
// or line end.
std::size_t ValueEnd(std::string_view text, std::size_t at) {
    if (at >= text.size()) return at;
    const char open = text[at];
    if (open == '\'' || open == '"' || open == '{') {
        const char close = open == '{' ? '}' : open;
        for (std::size_t i = at + 1; i < text.size(); ++i) {
            // A backslash escapes in libpq's quotes only; ODBC's braces know just "}}".
            if (open != '{' && text[i] == '\\' && i + 1 < text.size()) {
                ++i;
            } else if (text[i] == close) {
                if (i + 1 < text.size() && text[i + 1] == close) {
                    ++i;
                    continue;
                }
                return i + 1;
            }
        }
        return text.size();
    }
    std::size_t i = at;
    while (i < text.size() && text[i] != ' ' && text[i] != ';' && text[i] != '\n' &&
           text[i] != '\r' && text[i] != '\t') {
        ++i;
    }
    return i;
}

struct Secret {
    std::string value;
    bool isUser = false;
};

// Where a key=value pair of a secret key starts at `at`, the position of its value.
std::size_t SecretValueStart(std::string_view text, std::size_t at, bool& isUser) {
    if (at > 0 && IsWordChar(text[at - 1])) return std::string_view::npos;
    for (std::size_t k = 0; k < kSecretKeys.size(); ++k) {
        const std::string_view key = kSecretKeys[k];
        isUser = k >= kFirstUserKey;
        if (!MatchesIgnoringCaseAt(text, at, key)) continue;
        std::size_t i = at + key.size();
        while (i < text.size() && text[i] == ' ') ++i;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && text[i] == ' ') ++i;
            return i;
        }
    }
    return std::string_view::npos;
}

// Where the value of a key=value pair of any key starts at `at`; npos when no pair starts there.
std::size_t AnyValueStart(std::string_view text, std::size_t at) {
    if (at > 0 && IsWordChar(text[at - 1])) return std::string_view::npos;
    std::size_t i = at;
    while (i < text.size() && IsWordChar(text[i])) ++i;
    if (i == at) return std::string_view::npos;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size() || text[i] != '=') return std::string_view::npos;
    ++i;
    while (i < text.size() && text[i] == ' ') ++i;
    return i;
}

std::string Unquote(std::string_view value) {
    if (value.size() >= 2 &&
        (value.front() == '\'' || value.front() == '"' || value.front() == '{')) {
        std::string out;
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
            if (value.front() != '{' && value[i] == '\\' && i + 2 < value.size())
                ++i;
            else if (i + 2 < value.size() && value[i] == value[i + 1] && value[i] == value.front())
                ++i;
            out += value[i];
        }
        return out;
    }
    return std::string(value);
}

std::string RemovePairs(std::string_view text, std::vector<Secret>* secrets) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool isUser = false;
        const std::size_t valueStart = SecretValueStart(text, i, isUser);
        if (valueStart == std::string_view::npos) {
            // The connect string is the service's own list of pairs: another key's value is
            // passed over whole, so that a quoted database or host name holding "pwd={" is
            // not read as a pair that swallows the user and password after it.
            const std::size_t otherStart =
                secrets != nullptr ? AnyValueStart(text, i) : std::string_view::npos;
            if (otherStart == std::string_view::npos) {
                out += text[i++];
                continue;
            }
            const std::size_t otherEnd = ValueEnd(text, otherStart);
            out.append(text.substr(i, otherEnd - i));
            i = otherEnd;
            continue;
        }
        const std::size_t valueEnd = ValueEnd(text, valueStart);
        out.append(text.substr(i, valueStart - i));
        out += kHidden;
        if (secrets != nullptr && valueEnd > valueStart) {
            secrets->push_back({Unquote(text.substr(valueStart, valueEnd - valueStart)), isUser});
        }
        i = valueEnd;
    }
    return out;
}

// Replaces every occurrence of the secret that is not part of a longer word. A user name only
// goes where it stands in quotes, as drivers name it ("for user 'x'"): a short name may well be
// part of a path or a host name that the message needs.
std::string HideWord(const std::string& text, const Secret& entry) {
    const std::string& secret = entry.value;
    if (secret.empty()) return text;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 1)) {
        const std::size_t end = at + secret.size();
        const bool alone =
            (at == 0 || !IsWordChar(text[at - 1]) || !IsWordChar(secret.front())) &&
            (end == text.size() || !IsWordChar(text[end]) || !IsWordChar(secret.back()));
        const bool quoted = at > 0 && end < text.size() && text[at - 1] == text[end] &&
                            (text[end] == '"' || text[end] == '\'');
        if (!alone || at < from || (entry.isUser && !quoted)) continue;
        out.append(text, from, at - from);
        out += kHidden;
        from = end;
    }
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace

std::string RemoveCredentials(std::string_view message, std::string_view connectString) {
    std::vector<Secret> secrets;
    RemovePairs(connectString, &secrets);
    // Known values first, so that a value the pair rule would cut short (a blank inside)
    // goes as a whole.
    std::string out(message);
    for (const Secret& secret : secrets) out = HideWord(out, secret);
    return RemovePairs(out, nullptr);
}

}  // namespace zr::db
