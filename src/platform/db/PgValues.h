#pragma once

#include <optional>
#include <string>

#include "platform/db/Value.h"

namespace zr::db {

// The text forms in which values travel to and from PostgreSQL. They are the ones the service
// always used (those of SOCI's PostgreSQL backend): the server infers a parameter's type from
// the statement alone, so the same texts keep every comparison and every value read the same.

// How the values of one result column are read.
enum class PgColumn { Text, Date, Number, Integer, BigInteger };

// The reading of a column of type `oid`; `variableText` tells whether the server sends it as
// text of variable length, the form every other type is read in. Throws DbError for a type
// that cannot be read as a value.
PgColumn PgColumnOf(unsigned oid, bool variableText, int position, const char* name);

// The value of a non-null field as the server sent it. Throws DbError naming `columnName` when
// the text does not read as the column's kind.
Value PgRead(const char* text, PgColumn column, const std::string& columnName);

// The text the server receives for a parameter; nullopt for NULL.
std::optional<std::string> PgParameterText(const Value& value);

}  // namespace zr::db
