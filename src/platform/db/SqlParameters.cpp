/*
 * Rewrites the named parameters of an SQL text as a driver's placeholders and collects their
 * values in the order they appear. BindParameters goes through the text once, stepping over quoted
 * parts and comments with SkipLiteral and asking ParamLookup for each name. HoldsOneStatement uses
 * the same skipping to see whether anything follows a semicolon. The collected values point into
 * the caller's Params, which must outlive the BoundSql.
 */
#include "platform/db/SqlParameters.h"

#include <charconv>
#include <string>
#include <unordered_map>

#include "platform/db/DbError.h"
#include "platform/text/AsciiCase.h"

namespace zr::db {

namespace {

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// The first parameter of each name, ignoring case. A short list is searched as it stands; a
// long one (a read-ahead binds a thousand keys) is indexed once, as searching it for every
// placeholder would cost the square of its length.
class ParamLookup {
  public:
    explicit ParamLookup(const Params& params) : params_(params) {
        if (params.size() <= kSearched) return;
        first_.reserve(params.size());
        // try_emplace leaves an earlier entry alone, so the first of two equal names wins, as in
        // the linear search.
        for (const Param& p : params) first_.try_emplace(AsciiUpperCase(p.name), &p.value);
    }

    const Value* Find(std::string_view name) const {
        // Empty means a short list: more than kSearched parameters leave at least one entry.
        if (first_.empty()) {
            for (const Param& p : params_) {
                if (EqualsIgnoringCase(p.name, name)) return &p.value;
            }
            return nullptr;
        }
        const auto found = first_.find(AsciiUpperCase(name));
        return found == first_.end() ? nullptr : found->second;
    }

  private:
    static constexpr std::size_t kSearched = 16;
    const Params& params_;
    std::unordered_map<std::string, const Value*> first_;
};

// The end of a quoted part that starts at `at`; a doubled quote stays inside.
std::size_t SkipQuoted(std::string_view sql, std::size_t at) {
    const char quote = sql[at];
    for (std::size_t i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != quote) continue;
        // In 'it''s' the middle pair is passed over as one, and only the last quote ends the part.
        if (i + 1 < sql.size() && sql[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

// The index just past the quoted part or comment that starts at `at`; `at` itself when none
// starts there.
std::size_t SkipLiteral(std::string_view sql, std::size_t at) {
    const char c = sql[at];
    if (c == '\'' || c == '"') return SkipQuoted(sql, at);
    if (c == '-' && at + 1 < sql.size() && sql[at + 1] == '-') {
        const std::size_t eol = sql.find('\n', at);
        return eol == std::string_view::npos ? sql.size() : eol;
    }
    if (c == '/' && at + 1 < sql.size() && sql[at + 1] == '*') {
        const std::size_t close = sql.find("*/", at + 2);
        return close == std::string_view::npos ? sql.size() : close + 2;
    }
    return at;
}

}  // namespace

// With Dollar, a = :id OR b = :ID becomes a = $1 OR b = $2: a repeated name gets a new number and
// its value is listed again.
BoundSql BindParameters(std::string_view sql, const Params& params, Placeholder placeholder) {
    const ParamLookup lookup(params);
    BoundSql bound;
    bound.text.reserve(sql.size() + 8);
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (const std::size_t past = SkipLiteral(sql, i); past != i) {
            i = past;
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            // Steps over both colons of a cast, or a::text would read as a parameter named text.
            i += 2;
        } else if (c == ':' && i + 1 < sql.size() && IsNameStart(sql[i + 1])) {
            std::size_t end = i + 1;
            while (end < sql.size() && IsNameChar(sql[end])) ++end;
            const std::string_view name = sql.substr(i + 1, end - i - 1);
            const Value* value = lookup.Find(name);
            if (value == nullptr) {
                throw DbError("no value for parameter :" + std::string(name));
            }
            bound.text.append(sql.substr(copied, i - copied));
            // Pushed before the number is written, so that size() counts from 1.
            bound.values.push_back(value);
            if (placeholder == Placeholder::Question) {
                bound.text += '?';
            } else {
                char digits[24];
                const auto [last, ec] =
                    std::to_chars(digits, digits + sizeof digits, bound.values.size());
                (void)ec;
                bound.text += placeholder == Placeholder::Dollar ? "$" : ":p";
                bound.text.append(digits, last);
            }
            copied = i = end;
        } else {
            ++i;
        }
    }
    bound.text.append(sql.substr(copied));
    return bound;
}

// A semicolon alone does not make two: SELECT 1; passes, also with spaces or comments after it,
// while SELECT 1; SELECT 2 fails at the second S.
bool HoldsOneStatement(std::string_view sql) {
    bool ended = false;
    for (std::size_t i = 0; i < sql.size();) {
        if (const std::size_t past = SkipLiteral(sql, i); past != i) {
            i = past;
            continue;
        }
        const char c = sql[i++];
        if (c == ';') {
            ended = true;
        } else if (ended && static_cast<unsigned char>(c) > ' ') {
            return false;
        }
    }
    return true;
}

}  // namespace zr::db
