#pragma once

#include <string>
#include <vector>

#include "support/TestDatabase.h"

namespace zr::test {

// The statements a PostgreSQL test database receives from the moment this object is made, read
// from the server's own log (log_statement is switched on for that database alone, so the
// statements of other tests' databases do not show).
class StatementLog {
  public:
    explicit StatementLog(const TestDatabase& database);
    // The statements logged since, without the ODBC driver's own (session settings and its
    // catalogue look-ups).
    std::vector<std::string> Statements() const;

  private:
    std::string path_;
    long long from_ = 0;
};

// The statement with the literals, quoted identifiers and the driver's parameters ($1, $4::type)
// taken out: what must be in upper case when names are.
std::string OutsideLiterals(const std::string& statement);

}  // namespace zr::test
