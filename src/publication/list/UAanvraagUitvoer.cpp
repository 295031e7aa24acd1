/*
 * Builds the XML of one case in the list response. SchrijfAanvraag adds the entry's element and
 * has the other writers fill it in turn, with the location written by the routine the case page
 * also uses. The writers share no state: each adds its element under the parent it is given and
 * returns a reference to it.
 */
#include "publication/list/UAanvraagUitvoer.h"

#include <charconv>
#include <string>

#include "publication/UPerceeladresgegevens.h"
#include "publication/model/UInvoer.h"
#include "publication/model/UPublicatieRegels.h"

namespace zr::lijst {

namespace {

std::string IntegerText(long long waarde) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    const auto [einde, fout] = std::to_chars(std::begin(buffer), std::end(buffer), waarde);
    (void)fout;  // 24 characters hold every 64-bit integer
    // to_chars writes no terminating zero, so the end pointer has to bound the text.
    return std::string(buffer, einde);
}

}  // namespace

TXMLItem& SchrijfIndeling(TXmlBouwer& bouwer, TXMLItem& aanvraag, const TObjBouwverg& zaak) {
    TXMLItem& item = bouwer.AddItem(&aanvraag, "Indeling");
    bouwer.AddValue(&item, "Module", zaak.FModule);
    bouwer.AddValue(&item, "Categorie", zaak.FCategorie);
    bouwer.AddValue(&item, "Soort", zaak.FSoortVergunning);
    return item;
}

// Differs from the case page's writer of the same name in its elements and their order, so a
// change to one does not carry over.
TXMLItem& SchrijfVergunningGegevens(TXmlBouwer& bouwer, TXMLItem& aanvraag,
                                    const TObjBouwverg& zaak) {
    const auto datum = [](DateTime waarde) { return DatumTekst("yyyy-mm-dd", waarde); };
    TXMLItem& item = bouwer.AddItem(&aanvraag, "VergunningGegevens");
    bouwer.AddValue(&item, "Zaaknummer", IntegerText(zaak.FSleutel));
    bouwer.AddValue(&item, "Zaakcode", zaak.FZaakcode);
    bouwer.AddValue(&item, "Activiteit", Omschrijving(zaak));
    bouwer.AddValue(&item, "Ontvangstdatum", datum(zaak.FOntvangstdatum));
    bouwer.AddValue(&item, "Ontwerpbesluitdatum", datum(zaak.FOntwerpbesluitdatum));
    bouwer.AddValue(&item, "Besluitdatum", datum(zaak.FBesluitdatum));
    bouwer.AddValue(&item, "IPMType", IpmTypeKort(zaak));
    // The list is optional and must be tested before it is read. Three activities give three
    // IPMActiviteit elements side by side, without a wrapper; an absent or empty list gives none.
    if (zaak.FIpmActiviteiten) {
        for (const std::string& activiteitIpm : *zaak.FIpmActiviteiten)
            bouwer.AddValue(&item, "IPMActiviteit", activiteitIpm);
    }
    bouwer.AddValue(&item, "IPMFase", zaak.FFase);
    bouwer.AddValue(&item, "OLOnummer", zaak.FOloNummer);
    bouwer.AddValue(&item, "DMScode", zaak.FDmsZaakcode);
    bouwer.AddValue(&item, "Status", zaak.FStatus);
    bouwer.AddValue(&item, "Inrichting", zaak.FInrichtingnaam);
    // Tells only whether such data exists, and is written in both cases.
    bouwer.AddValue(&item, "BezwaarBeroep", zaak.FHeeftBezwaarBeroep ? "true" : "false");
    return item;
}

TXMLItem& SchrijfAanvraag(TXmlBouwer& bouwer, TXMLItem& aanvragen,
                          const TObjPublicatieVerzoek& entry, const THuisnummerRegel& huisnummers) {
    TXMLItem& aanvraag = bouwer.AddItem(&aanvragen, "Aanvraag");
    // Both the case and the address of `entry` are dereferenced untested, so they must be set
    // before the call.
    SchrijfIndeling(bouwer, aanvraag, *entry.FVergunning);
    SchrijfPerceeladresgegevens(bouwer, aanvraag, *entry.FPerceeladres, huisnummers,
                                TLokatieInhoud::MetKadaster);
    SchrijfVergunningGegevens(bouwer, aanvraag, *entry.FVergunning);
    return aanvraag;
}

}  // namespace zr::lijst
