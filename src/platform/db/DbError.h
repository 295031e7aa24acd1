#pragma once

#include <stdexcept>

namespace zr::db {

// A database failure; the message names the dataset and the query, never credentials.
class DbError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A column value that cannot be converted to the requested type (an integer read of "abc").
class ConversionError : public DbError {
  public:
    using DbError::DbError;
};

}  // namespace zr::db
