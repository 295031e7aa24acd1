#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace zr::db {

// Which statement texts one connection keeps prepared, each with what the engine needs to run it
// again (`Kept`: a server-side name, a statement handle).
//
// A text is prepared on its second run after one that succeeded, not on its first: texts with a
// composed key list vary from call to call, and preparing those would cost the server work each and
// push out the fixed texts that run on every call. Past the bound the statement used longest ago
// gives way; the caller receives it to release.
template <typename Kept>
class KeptStatements {
  public:
    static constexpr std::size_t kMaximum = 256;
    // Texts seen once are remembered by their hash only; the set is emptied when it reaches
    // this size, which merely delays preparing a text that comes back.
    static constexpr std::size_t kSightings = 4096;

    // What `text` is kept with, or nullptr; a found text counts as the most recently used. The
    // pointer stays valid until the next call that changes the set.
    Kept* Find(std::string_view text) {
        const auto found = byText_.find(text);
        if (found == byText_.end()) return nullptr;
        byUse_.splice(byUse_.begin(), byUse_, found->second);
        return &found->second->kept;
    }

    // Whether `text`, not kept, ran before and so is worth preparing now; the sighting is used
    // up.
    bool RanBefore(std::string_view text) {
        return seenOnce_.erase(std::hash<std::string_view>{}(text)) != 0;
    }
    // Remembers that `text` ran once, unprepared, and succeeded: a text that fails is not worth
    // keeping, and a driver may word a failed prepare otherwise than a failed run.
    void RanOnce(std::string_view text) {
        if (seenOnce_.size() >= kSightings) seenOnce_.clear();
        seenOnce_.insert(std::hash<std::string_view>{}(text));
    }

    // Keeps `text` with `kept`; returns what gave way to it (the same text's earlier statement,
    // or the one used longest ago).
    std::optional<Kept> Add(std::string_view text, Kept kept) {
        std::optional<Kept> evicted = Forget(text);
        if (!evicted && byUse_.size() >= kMaximum) {
            Entry& oldest = byUse_.back();
            evicted = std::move(oldest.kept);
            byText_.erase(oldest.text);
            byUse_.pop_back();
        }
        byUse_.push_front(Entry{std::string(text), std::move(kept)});
        byText_.emplace(byUse_.front().text, byUse_.begin());
        return evicted;
    }

    // `text` is no longer kept; returns what it was kept with.
    std::optional<Kept> Forget(std::string_view text) {
        const auto found = byText_.find(text);
        if (found == byText_.end()) return std::nullopt;
        const auto entry = found->second;
        std::optional<Kept> kept(std::move(entry->kept));
        byText_.erase(found);
        byUse_.erase(entry);
        return kept;
    }

    void ForgetAll() {
        byText_.clear();
        byUse_.clear();
    }

    std::size_t Size() const { return byText_.size(); }

  private:
    struct Entry {
        std::string text;
        Kept kept;
    };
    std::list<Entry> byUse_;  // most recently used first
    std::unordered_map<std::string_view, typename std::list<Entry>::iterator>
        byText_;  // keys in byUse_
    std::unordered_set<std::size_t> seenOnce_;
};

}  // namespace zr::db
