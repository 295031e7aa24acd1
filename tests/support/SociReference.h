#pragma once

#include <string>

#include "platform/db/QueryRunner.h"

namespace zr::test {

// Runs a statement on a PostgreSQL connection through SOCI's own statements (a one-time query,
// values bound through SOCI, rows read through soci::row): the reading the service's own
// PostgreSQL runner must give value for value, message for message.
long long RunThroughSoci(db::Connection& connection, const std::string& sql,
                         const db::Params& params, db::ResultSet* result);

}  // namespace zr::test
