#pragma once

#include <cstdint>
#include <string>

#include "platform/db/KeptStatements.h"

namespace zr::db {

// The statements one PostgreSQL connection holds prepared on the server, by their names. Only
// names: the server drops the statements with the session, so nothing needs to be released when
// the connection closes; one that gives way to another is deallocated by the caller.
class PgStatements : public KeptStatements<std::string> {
  public:
    // A name no statement on this connection had before.
    std::string NewName() { return "zr_" + std::to_string(++named_); }

  private:
    std::uint64_t named_ = 0;
};

}  // namespace zr::db
