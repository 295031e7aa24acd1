/*
 * Builds the JSON object for one party: company name and town alone, or the full name and address,
 * as one flag decides.
 */
#include "publication/open/UOpenPartij.h"

#include "publication/model/UPublicatieRegels.h"

namespace zr::open {

nlohmann::ordered_json Partij(const TObjContactadres& partij, bool personen) {
    if (!personen) {
        // Here the company name passes through BedrijfsnaamZonderPersonen, whereas the full form
        // below writes FBedrijfsnaam as stored.
        return {{"bedrijfsnaam", BedrijfsnaamZonderPersonen(partij)}, {"plaats", partij.FPlaats}};
    }
    return {{"bedrijfsnaam", partij.FBedrijfsnaam},
            {"plaats", partij.FPlaats},
            {"voorletters", partij.FVoorletters},
            {"tussenvoegsel", partij.FTussenvoegsel},
            {"achternaam", partij.FAchternaam},
            {"straat", partij.FStraat},
            {"huisnummer", partij.FHuisnummer},
            {"huisletter", partij.FHuisletter},
            {"huisnummertoevoeging", partij.FHuisnrToevoeging},
            {"postcode", PostcodeZonderSpaties(partij.Postcode())}};
}

}  // namespace zr::open
