#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace zr::db {

// Which statement texts one PostgreSQL connection holds prepared on the server, and under which
// name. Only names: the server drops the statements with the session, so nothing here needs to
// be released when the connection closes, and nothing talks to the server.
//
// A text is prepared on its second run, not its first: texts with a composed key list vary from
// call to call, and preparing those would cost a round trip each and push out the fixed texts
// that run on every call. Past the bound the statement used longest ago gives way, and the
// caller deallocates it on the server.
class PgStatements {
  public:
    static constexpr std::size_t kMaximum = 256;
    // Texts seen once are remembered by their hash only; the set is emptied when it reaches
    // this size, which merely delays preparing a text that comes back.
    static constexpr std::size_t kSightings = 4096;

    // The name `text` is prepared under, or nullptr; a found text counts as the most recently
    // used. The pointer stays valid until the next call that changes the set.
    const std::string* Find(std::string_view text);
    // Whether `text`, not prepared, should be prepared now: true when it ran before.
    bool WorthPreparing(std::string_view text);
    // A name no statement on this connection had before.
    std::string NewName();
    // Records that `text` is now prepared as `name`; returns the name of the statement that gave
    // way to it, which the caller deallocates.
    std::optional<std::string> Add(std::string_view text, std::string name);
    // The statement of `text` is no longer prepared (its name is returned, to deallocate).
    std::optional<std::string> Forget(std::string_view text);
    // The server holds none of them any more.
    void ForgetAll();

    std::size_t Size() const { return byText_.size(); }

  private:
    struct Entry {
        std::string text;
        std::string name;
    };
    std::list<Entry> byUse_;  // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> byText_;  // into byUse_
    std::unordered_set<std::size_t> seenOnce_;
    std::uint64_t named_ = 0;
};

}  // namespace zr::db
