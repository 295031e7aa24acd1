#pragma once

#include <string>
#include <string_view>

#include "platform/db/DateTime.h"

namespace zr {

// The dates of a call: read from its request, written into its answers.

// Where the date of the day comes from: Today, or a fixed day for a test.
using DagKlok = DateTime (*)();

// A request's date "yyyy-mm-dd": exactly ten characters, year, month and day read as decimal
// numbers (characters 5 and 8 not looked at); 0 for anything else and for a date that does not
// exist. Never throws.
DateTime StrToDatum(std::string_view text);
// A date as an answer writes it: "" for the date 0, else formatted with `pattern`
// ("yyyy-mm-dd"), blanks trimmed.
std::string DatumTekst(std::string_view pattern, DateTime datum);

}  // namespace zr
