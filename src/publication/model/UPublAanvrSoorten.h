#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Dataset.h"

namespace zr {

// One publishable kind: what it applies to (a module letter, or "PB"/"PO" for the procedures of
// module B or O) and the kind's key as text, compared exactly with a case row's kind column.
struct TPublAanvrSoort {
    std::string DvVanToepOp;  // at most 10 characters
    std::string DvKeySoort;   // at most 9 characters
    db::Value Sleutel;        // the key as the type table holds it, to bind it in a case query
};

// The in-memory table of publishable kinds of one list call. Rows keep their insertion order; a
// filter on DvVanToepOp decides which rows are visible, as each selection step sets it.
class TPublAanvrSoorten {
  public:
    static constexpr std::size_t kVanToepOpLengte = 10;
    static constexpr std::size_t kKeySoortLengte = 9;

    void Leeg();
    // Appends a row; longer texts are cut to the field widths (whole characters).
    void VoegToe(std::string_view vanToepOp, std::string_view keySoort, db::Value sleutel);
    bool IsEmpty() const { return rijen_.empty(); }
    const std::vector<TPublAanvrSoort>& Rijen() const { return rijen_; }

    // Shows only the rows whose DvVanToepOp equals `vanToepOp`.
    void ZetFilter(std::string_view vanToepOp);
    // The visible rows, in table order.
    const std::vector<const TPublAanvrSoort*>& Zichtbaar() const { return zichtbaar_; }
    // How many visible rows have this key (each one makes its own entry).
    std::size_t AantalZichtbaar(std::string_view keySoort) const;

  private:
    std::vector<TPublAanvrSoort> rijen_;
    std::vector<const TPublAanvrSoort*> zichtbaar_;
    std::unordered_map<std::string, std::size_t> aantalPerSleutel_;  // of the visible rows
};

}  // namespace zr
