/*
 * Builds the joined what() text of a database error and keeps its parts.
 */
#include "platform/db/DbError.h"

#include <utility>

namespace zr::db {

namespace {

std::string Joined(const std::string& message, const std::string& datasetName,
                   const std::string& statement) {
    std::string text;
    if (!datasetName.empty()) text = datasetName + ": ";
    text += message;
    if (!statement.empty()) text += " [" + statement + "]";
    return text;
}

}  // namespace

// The base class is initialised before the members, so Joined still reads the full texts; the
// moves that empty the parameters come afterwards.
DbError::DbError(std::string message, std::string datasetName, std::string statement,
                 std::string sqlState)
    : std::runtime_error(Joined(message, datasetName, statement)),
      message_(std::move(message)),
      datasetName_(std::move(datasetName)),
      statement_(std::move(statement)),
      sqlState_(std::move(sqlState)) {}

}  // namespace zr::db
