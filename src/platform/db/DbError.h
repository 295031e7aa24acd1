#pragma once

#include <stdexcept>
#include <string>

namespace zr::db {

// A database failure. The database's own message is kept apart from where it happened (the
// dataset and the statement), so that a caller can show one and log the other; what() joins
// them as "<dataset>: <message> [<statement>]", leaving out the parts that are empty. None of
// the texts holds credentials.
class DbError : public std::runtime_error {
  public:
    explicit DbError(const std::string& message) : DbError(message, {}, {}) {}
    DbError(std::string message, std::string datasetName, std::string statement,
            std::string sqlState = {});

    // The database's (or the data layer's) own text, without dataset or statement.
    const std::string& Message() const { return message_; }
    // The dataset the statement ran on; empty when it did not run on one.
    const std::string& DatasetName() const { return datasetName_; }
    // The statement as it was sent; empty when the failure is not about one.
    const std::string& Statement() const { return statement_; }
    // The SQLSTATE the driver reported for a failed connect; empty when it gave none.
    const std::string& SqlState() const { return sqlState_; }

  private:
    std::string message_;
    std::string datasetName_;
    std::string statement_;
    std::string sqlState_;
};

// A logon or statement that ran out of its time limit. The connection it ran on is dropped:
// it must not be lent again, as the server may still be working on (or frozen in) the statement.
class TimeoutError : public DbError {
  public:
    using DbError::DbError;
};

// A column value that cannot be converted to the requested type (an integer read of "abc").
class ConversionError : public DbError {
  public:
    using DbError::DbError;
};

}  // namespace zr::db
