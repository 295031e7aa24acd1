// The case sections of the detail response: the parties and the case data.

#include "publication/detail/UDetailSecties.h"

#include <string>

#include "publication/model/UInvoer.h"
#include "publication/model/UPublicatieRegels.h"

namespace zr::detail {

namespace {

// The history sections and the list entry each hold their own copy of this pattern, so a change of
// date format has to be made there too.
constexpr std::string_view kDatumPatroon = "yyyy-mm-dd";

}  // namespace

void SchrijfContact(TXmlBouwer& bouwer, TXMLItem& document, const TObjContactadres* contact,
                    std::string_view prefix, bool altijd, std::string_view naam) {
    // This test comes before the section is added, so an absent optional party leaves no empty
    // element behind.
    if (!altijd && contact == nullptr) return;
    TXMLItem& sectie = bouwer.AddItem(&document, naam);
    // Reached with null only when `altijd` is set: the section then exists but has no fields.
    if (contact == nullptr) return;
    // Joins prefix and suffix per field, so "Avr" with "Postcode" gives AvrPostcode and the same
    // code serves both parties.
    const auto waarde = [&](std::string_view suffix, std::string_view tekst) {
        std::string element(prefix);
        element.append(suffix);
        bouwer.AddValue(&sectie, element, tekst);
    };
    waarde("Bedrijfsnaam", contact->FBedrijfsnaam);
    waarde("Voorletters", contact->FVoorletters);
    waarde("Tussenvoegsel", contact->FTussenvoegsel);
    waarde("Achternaam", contact->FAchternaam);
    waarde("Straat", contact->FStraat);
    waarde("Huisnummer", contact->FHuisnummer);
    waarde("Huisletter", contact->FHuisletter);
    waarde("Huisnummertoevoeging", contact->FHuisnrToevoeging);
    waarde("Postcode", PostcodeZonderSpaties(contact->Postcode()));
    waarde("Plaats", contact->FPlaats);
}

// No field is tested here: an empty one is still handed to the builder, in this fixed order.
void SchrijfVergunningGegevens(TXmlBouwer& bouwer, TXMLItem& document,
                               const TObjBouwverg& vergunning) {
    TXMLItem& sectie = bouwer.AddItem(&document, "VergunningGegevens");
    const auto datum = [&](std::string_view naam, DateTime waarde) {
        bouwer.AddValue(&sectie, naam, DatumTekst(kDatumPatroon, waarde));
    };
    bouwer.AddValue(&sectie, "Inrichting", vergunning.FInrichting);
    bouwer.AddValue(&sectie, "Zaakcode", vergunning.FZaakcode);
    bouwer.AddValue(&sectie, "Soortvergunning", vergunning.FSoortVergunning);
    // Derived from the case as a whole; the list entry publishes the same text as Activiteit.
    bouwer.AddValue(&sectie, "Bouwwerkzaamheid", Omschrijving(vergunning));
    datum("Ontvangstdatum", vergunning.FOntvangstdatum);
    datum("Ontwerpbesluitdatum", vergunning.FOntwerpbesluitdatum);
    datum("Besluitdatum", vergunning.FBesluitdatum);
    bouwer.AddValue(&sectie, "AardBesluit", vergunning.FAardBesluit);
    datum("Verzenddatum", vergunning.FVerzenddatum);
    // The type as stored, whereas the list entry fills its own IPMType through IpmTypeKort, so the
    // two can differ for one case.
    bouwer.AddValue(&sectie, "IPMType", vergunning.FIpmType);
    bouwer.AddValue(&sectie, "Status", vergunning.FStatus);
    bouwer.AddValue(&sectie, "OLOnummer", vergunning.FOloNummer);
    bouwer.AddValue(&sectie, "DMScode", vergunning.FDmsZaakcode);
}

}  // namespace zr::detail
