/*
 * Keeps the names of prepared statements in a list, last used first. A map leads from each text to
 * its list entry, and both change together. Nothing here reaches the server: Add and Forget hand
 * the dropped name back to the caller.
 */
#include "platform/db/PgStatements.h"

#include <functional>
#include <utility>

namespace zr::db {

const std::string* PgStatements::Find(std::string_view text) {
    const auto found = byText_.find(text);
    if (found == byText_.end()) return nullptr;
    // Moves the entry without invalidating the iterator that byText_ holds.
    byUse_.splice(byUse_.begin(), byUse_, found->second);
    return &found->second->name;
}

bool PgStatements::WorthPreparing(std::string_view text) {
    const std::size_t hash = std::hash<std::string_view>{}(text);
    if (seenOnce_.erase(hash) != 0) return true;
    // Emptied when full, so a text seen once before that starts over.
    if (seenOnce_.size() >= kSightings) seenOnce_.clear();
    seenOnce_.insert(hash);
    return false;
}

std::string PgStatements::NewName() {
    return "zr_" + std::to_string(++named_);
}

std::optional<std::string> PgStatements::Add(std::string_view text, std::string name) {
    std::optional<std::string> evicted = Forget(text);
    // Replacing a text frees its own place, so at most one name comes back.
    if (!evicted && byUse_.size() >= kMaximum) {
        Entry& oldest = byUse_.back();
        evicted = std::move(oldest.name);
        // Needs the entry's text, so it comes before pop_back.
        byText_.erase(oldest.text);
        byUse_.pop_back();
    }
    byUse_.push_front(Entry{std::string(text), std::move(name)});
    byText_.emplace(byUse_.front().text, byUse_.begin());
    return evicted;
}

std::optional<std::string> PgStatements::Forget(std::string_view text) {
    const auto found = byText_.find(text);
    if (found == byText_.end()) return std::nullopt;
    const auto entry = found->second;
    std::string name = std::move(entry->name);
    byText_.erase(found);
    byUse_.erase(entry);
    return name;
}

void PgStatements::ForgetAll() {
    byText_.clear();
    byUse_.clear();
}

}  // namespace zr::db
