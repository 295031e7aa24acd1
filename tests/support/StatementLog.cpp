/*
 * Collects the SQL that reaches a PostgreSQL test database by noting the size of the server's log
 * at construction and later reading on from that offset, and strips a statement of its quoted
 * parts for checks on letter case.
 */
#include "support/StatementLog.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

namespace zr::test {

StatementLog::StatementLog(const TestDatabase& database)
    : path_(std::string(std::getenv("ZR_PG_SOCKET")) + "/server.log") {
    // A database setting reaches only sessions that start after it, so one already open keeps its
    // own log level.
    database.Exec("ALTER DATABASE " + database.Service().Database + " SET log_statement = 'all'");
    from_ = static_cast<long long>(std::filesystem::file_size(path_));
}

std::vector<std::string> StatementLog::Statements() const {
    std::ifstream in(path_);
    in.seekg(from_);
    std::vector<std::string> statements;
    for (std::string line; std::getline(in, line);) {
        for (const char* mark : {"LOG:  statement: ", "LOG:  execute "}) {
            const std::size_t pos = line.find(mark);
            if (pos == std::string::npos) continue;
            std::string text = line.substr(pos + std::strlen(mark));
            // The seventh character tells the two marks apart; "<unnamed>: SELECT 1" is cut after
            // its first ": " and leaves "SELECT 1".
            if (mark[6] == 'e') text = text.substr(text.find(": ") + 2);  // "<unnamed>: "
            if (text.starts_with("SET ") || text.starts_with("set ") || text.starts_with("show ") ||
                text.find("pg_") != std::string::npos) {
                continue;
            }
            statements.push_back(std::move(text));
        }
    }
    return statements;
}

std::string OutsideLiterals(const std::string& statement) {
    static const std::regex kParameter("\\$[0-9]+(::[a-z ]+)?");
    const std::string text = std::regex_replace(statement, kParameter, "?");
    std::string out;
    char quote = '\0';
    for (const char c : text) {
        if (quote != '\0') {
            // A doubled quote closes and reopens the literal at once, so 'it''s' vanishes whole.
            if (c == quote) quote = '\0';
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace zr::test
