// The case sections of the detail response: the parties and the case data.

#include <string>

#include "data/UObjBouwverg.h"
#include "data/UObjContactadres.h"
#include "infrastructure/UBexLib.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

namespace {

constexpr std::string_view kDatumPatroon = "yyyy-mm-dd";
// The web site shows the activity in one line of this many characters.
constexpr std::size_t kBouwwerkzaamheidLengte = 100;

}  // namespace

void TPublicatieZaroWorker::SchrijfContact(const TObjContactadres* contact, std::string_view prefix,
                                           bool altijd, std::string_view naam) {
    if (!altijd && contact == nullptr) return;
    TXMLItem& sectie = FParser->AddItem(FDocument, naam);
    if (contact == nullptr) return;
    const auto waarde = [&](std::string_view suffix, std::string_view tekst) {
        std::string element(prefix);
        element.append(suffix);
        FParser->AddValue(&sectie, element, tekst);
    };
    waarde("Bedrijfsnaam", contact->FBedrijfsnaam);
    waarde("Voorletters", contact->FVoorletters);
    waarde("Tussenvoegsel", contact->FTussenvoegsel);
    waarde("Achternaam", contact->FAchternaam);
    waarde("Straat", contact->FStraat);
    waarde("Huisnummer", contact->FHuisnummer);
    waarde("Huisletter", contact->FHuisletter);
    waarde("Huisnummertoevoeging", contact->FHuisnrToevoeging);
    waarde("Postcode", DropSpaces(contact->Postcode()));
    waarde("Plaats", contact->FPlaats);
}

void TPublicatieZaroWorker::SchrijfVergunningGegevens(const TObjBouwverg& vergunning) {
    TXMLItem& sectie = FParser->AddItem(FDocument, "VergunningGegevens");
    const auto datum = [&](std::string_view naam, DateTime waarde) {
        FParser->AddValue(&sectie, naam, DatumTekst(kDatumPatroon, waarde));
    };
    std::string werkzaamheid = vergunning.FWerkzaamheid;
    if (!werkzaamheid.empty()) werkzaamheid += ' ';
    werkzaamheid += vergunning.FPublBouwwerk;

    FParser->AddValue(&sectie, "Inrichting", vergunning.FInrichting);
    FParser->AddValue(&sectie, "Zaakcode", vergunning.FZaakcode);
    FParser->AddValue(&sectie, "Soortvergunning", vergunning.FSoortVergunning);
    FParser->AddValue(&sectie, "Bouwwerkzaamheid", Utf8Left(werkzaamheid, kBouwwerkzaamheidLengte));
    datum("Ontvangstdatum", vergunning.FOntvangstdatum);
    datum("Ontwerpbesluitdatum", vergunning.FOntwerpbesluitdatum);
    datum("Besluitdatum", vergunning.FBesluitdatum);
    FParser->AddValue(&sectie, "AardBesluit", vergunning.FAardBesluit);
    datum("Verzenddatum", vergunning.FVerzenddatum);
    FParser->AddValue(&sectie, "IPMType", vergunning.FIpmType);
    FParser->AddValue(&sectie, "Status", vergunning.FStatus);
    FParser->AddValue(&sectie, "OLOnummer", vergunning.FOloNummer);
    FParser->AddValue(&sectie, "DMScode", vergunning.FDmsZaakcode);
}

}  // namespace zr
