#pragma once

#include <memory>
#include <string>
#include <string_view>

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
    // The row positioned on.
    const db::Dataset& Rij() const { return *rijen_; }

  private:
    bool OpEigenRij();  // moves forward to a row of this section
    std::string naam_;
    std::shared_ptr<db::Dataset> rijen_;
};

}  // namespace zr
