#pragma once

#include <memory>

#include "platform/db/KeptStatements.h"

namespace zr::db {

// An ODBC statement handle (SQLHSTMT), freed with its owner.
struct OdbcStatementCloser {
    void operator()(void* statement) const;
};
using OdbcStatement = std::unique_ptr<void, OdbcStatementCloser>;

// The statements one ODBC connection keeps prepared, by their text and the kinds of the values
// bound to them (a driver may fix a parameter's type when it prepares). The handles must be
// freed before their connection closes: the connection owns this set after its session.
class OdbcStatements : public KeptStatements<OdbcStatement> {};

}  // namespace zr::db
