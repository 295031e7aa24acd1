#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/FZaroDatamodule.h"
#include "data/UObjPerceeladres.h"
#include "platform/db/Dataset.h"

namespace zr {

// Coordinate-system letters.
inline constexpr std::string_view kStelselWgs84 = "W";  // degrees, stored without decimal point
inline constexpr std::string_view kStelselRd = "R";     // Dutch national grid, metres

// Turns the whole numbers stored for a parcel into decimal coordinates of the installation's
// coordinate system, and blanks both coordinates of a location outside the configured box.
// One object lives for one list call or one detail reader; the box is read once.
class TCoordinaten {
  public:
    // Stores the system letter and reads the box: from the data module's kept settings, else
    // through its TblTbWorker. Database errors propagate (the dataset is closed).
    void Initialiseer(TdmZaro& datamodule, std::string_view stelsel);
    // True when all four box edges were found in the settings table, each once.
    bool LeesBox(TdmZaro& datamodule);

    // The stored text for axis "X" or "Y" as a coordinate; 0 for text that is no 32-bit integer
    // and for any other axis.
    double Converteer(std::string_view tekst, std::string_view as) const;
    // Stored longitude digits to degrees with one integer digit (0 stays 0).
    static double SchaalX(std::int32_t waarde);
    // Stored latitude digits to degrees with two integer digits (0 stays 0).
    static double SchaalY(std::int32_t waarde);
    // True without a loaded box; the edges count as inside.
    bool BinnenBox(double x, double y) const;
    // Converts and checks FXCoordinaat and FYCoordinaat in place: a location outside the box
    // loses both, and a coordinate 0 becomes empty.
    void ZetPerceeladres(TObjPerceeladres& perceeladres) const;

    const std::string& Stelsel() const { return FStelsel; }
    bool BoxGeladen() const { return FBoxGeladen; }
    // The box as read: west, south, east and north edge; none when it was not loaded.
    std::optional<std::array<double, 4>> Box() const {
        if (!FBoxGeladen) return std::nullopt;
        return std::array<double, 4>{FXZW, FYZW, FXNO, FYNO};
    }

  private:
    // The settings row of an edge's item, positioned on; nullptr when there is none.
    using HoekZoeker = std::function<const db::Dataset*(std::string_view item)>;
    // The edges from settings rows of which `hoekrijen` are edge rows.
    bool LeesHoeken(std::size_t hoekrijen, const HoekZoeker& zoek);

    std::string FStelsel{kStelselWgs84};
    double FXZW = 0;
    double FXNO = 0;
    double FYZW = 0;
    double FYNO = 0;
    bool FBoxGeladen = false;
};

}  // namespace zr
