#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zr {

// Where a setting of the publication section is taken from: the kept rows of a section, or a
// test's own table.
class TMetaBron {
  public:
    virtual ~TMetaBron() = default;
    virtual std::string Tekst(std::string_view item) const = 0;            // DVSTRING
    virtual std::string Logic(std::string_view item) const = 0;            // D1LOGIC as text
    virtual std::optional<double> Getal(std::string_view item) const = 0;  // nullopt without row
};

}  // namespace zr
