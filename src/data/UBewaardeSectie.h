#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Dataset.h"

namespace zr {

// The settings rows of one section that a call keeps (see TdmZaro::BewaarVoorDeAanroep). The
// sections a call reads are fetched in one query, so several may share one result set; each
// walks only its own rows, in the order the database returned them.
class TBewaardeSectie {
  public:
    TBewaardeSectie(std::string naam, std::shared_ptr<db::Dataset> rijen);

    const std::string& Naam() const { return naam_; }  // upper case
    // Positions on the first row of `item`, ignoring case; false when the section has none.
    bool Zoek(std::string_view item);
    // Positions on the section's first row, then on each next one; false past the last.
    bool Eerste();
    bool Volgende();
    // The row positioned on, and its DVITEM in upper case.
    const db::Dataset& Rij() const { return *rijen_; }
    const std::string& Item() const { return regels_[positie_].item; }

  private:
    bool Op(std::size_t positie);

    // A row of this section: its number in the result set and its item, read once, as every
    // lookup of the call compares items.
    struct Regel {
        std::size_t rij;
        std::string item;
    };
    std::string naam_;
    std::shared_ptr<db::Dataset> rijen_;
    std::vector<Regel> regels_;
    std::size_t positie_ = 0;
};

}  // namespace zr
