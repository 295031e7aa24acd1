#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace sqlite_api {
struct sqlite3_stmt;
}

namespace zr::db {

// The SQLite statements one connection has prepared, by their text as sent, so that a text the
// connection ran before is not parsed and planned again. Lives as long as its connection.
class PreparedStatements {
  public:
    // The program's fixed texts number a few dozen; texts with a composed key list vary, so the
    // set is emptied when it reaches this size instead of growing without bound.
    static constexpr std::size_t kMaximum = 128;

    // The statement prepared for `text`, or nullptr.
    sqlite_api::sqlite3_stmt* Find(const std::string& text) const;
    // Takes ownership of a prepared statement.
    void Keep(const std::string& text, sqlite_api::sqlite3_stmt* statement);

  private:
    struct Finalizer {
        void operator()(sqlite_api::sqlite3_stmt* statement) const;
    };
    std::unordered_map<std::string, std::unique_ptr<sqlite_api::sqlite3_stmt, Finalizer>> byText_;
};

}  // namespace zr::db
