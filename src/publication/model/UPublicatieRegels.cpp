/*
 * Turns stored values into the texts an answer may show, by hiding, stripping or cutting them; the
 * functions keep no state and leave the records unchanged.
 */
#include "publication/model/UPublicatieRegels.h"

#include "infrastructure/UBexLib.h"
#include "publication/model/UTekens.h"

namespace zr {

std::string HuisnummerTekst(const THuisnummerRegel& regel, const std::string& waarde) {
    if ((waarde == "0" && regel.geenNummer0) || (waarde == "9999" && regel.geenNummer9999))
        return {};
    return waarde;
}

std::string PostcodeZonderSpaties(std::string_view postcode) {
    return DropSpaces(postcode);
}

std::string Omschrijving(const TObjBouwverg& zaak) {
    std::string tekst = zaak.FWerkzaamheid;
    if (!tekst.empty()) tekst += ' ';
    tekst += zaak.FPublBouwwerk;
    // Cut after joining, so 60 characters of works and the blank leave 39 for what is built.
    return Utf8Left(tekst, kOmschrijvingLengte);
}

std::string IpmTypeKort(const TObjBouwverg& zaak) {
    return Utf8Left(zaak.FIpmType, kIpmTypeLengte);
}

std::string BedrijfsnaamZonderPersonen(const TObjContactadres& partij) {
    return HeeftLetterOfCijfer(partij.FBedrijfsnaam) ? partij.FBedrijfsnaam : std::string();
}

}  // namespace zr
