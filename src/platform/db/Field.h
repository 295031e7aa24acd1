#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/db/DbError.h"
#include "platform/db/Value.h"

namespace zr::db {

// Reading rules of a NULL column: "" as text, 0 as integer or number, the date 0 as date-time.
class Field {
  public:
    Field(const Value& value, std::string_view name) : value_(&value), name_(name) {}
    bool IsNull() const { return std::holds_alternative<std::monostate>(*value_); }
    // Numbers in the shortest general form with ".", dates as yyyy-mm-dd hh:nn:ss.
    std::string AsString() const;
    long long AsInteger() const;  // throws ConversionError for text that is no integer
    double AsFloat() const;       // throws ConversionError for text that is no number
    DateTime AsDateTime() const;  // throws ConversionError for text that is no date
    const Value& AsVariant() const { return *value_; }

  private:
    const Value* value_;
    std::string_view name_;
};

}  // namespace zr::db
