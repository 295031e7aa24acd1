/*
 * Builds both sides of a detail test: SQL text that fills the fixture database, and the XML
 * fragments the response should then hold. A test runs BouwZaak, optionally AlleHistorie, and
 * joins fragments in document order, from Kop through the meta block to the parts of the case. The
 * fragments repeat the values of the rows by hand, so a change in BouwZaak must be carried into
 * the matching fragment. Element and LogBevat serve tests that look at one part only.
 */
#pragma once

// Cases of every module for the detail tests: rows of the case views with their location,
// applicant, architect and history, and the text of the response parts they give.

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DateTime.h"
#include "support/TestDatabase.h"
#include "support/TestWorker.h"

namespace zr::test::detail {

// The declaration line and the envelope with the echo of the request.
inline std::string Kop(std::string_view code, std::string_view sleutel, std::string_view module) {
    // Document is opened here and left open, so the caller must add the closing tag, as kLeegSlot
    // does. The line break after the declaration is the only one in the text.
    std::string kop = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<Document><Versie>3.2";
    // The date is taken at the moment of this call, so the expected text has to be built on the
    // same day as the response.
    kop += "</Versie><Datum>" + FormatDateTime("yyyy-mm-dd", Today()) + "</Datum>";
    kop += "<Verwerkingscode>" + std::string(code) + "</Verwerkingscode>";
    // Key and module are inserted as they are; a value with an ampersand or angle bracket must be
    // passed already escaped.
    kop += "<Sleutel>" + std::string(sleutel) + "</Sleutel>";
    kop +=
        module.empty() ? std::string("<Module/>") : "<Module>" + std::string(module) + "</Module>";
    return kop;
}

// The meta block of a database without presentation settings.
inline std::string MetaStandaard(std::string_view stelsel = "R") {
    // The whole block is one literal because the elements have a fixed order and no white space
    // between them. Only the coordinate system varies; a test that stores a presentation setting
    // needs its own text for that element.
    return "<Meta><coordinaatstelsel>" + std::string(stelsel) +
           "</coordinaatstelsel><documents_searchpath>documents/</documents_searchpath>"
           "<template>default</template><back_to_index>Naar het weekoverzicht</back_to_index>"
           "<show_detail_title>false</show_detail_title>"
           "<name_detail_title>Zaakgegevens</name_detail_title><map_version>bgt</map_version>"
           "<map_detail_type>road</map_detail_type><map_detail_zoom>19</map_detail_zoom>"
           "<aanvrager_title>Aanvrager</aanvrager_title>"
           "<architect_title>Architect</architect_title><locatie_title>Locatie</locatie_title>"
           "<vergunning_title>Zaak</vergunning_title><toetsing_title>Toetsing</toetsing_title>"
           "<adviezen_title>Adviezen</adviezen_title>"
           "<toestemmingen_title>Onderdelen</toestemmingen_title>"
           "<bezwaarberoep_title>Bezwaar en beroep</bezwaarberoep_title><more_info/></Meta>";
}

// What a request without a case ends with.
inline constexpr std::string_view kLeegSlot =
    "<Perceeladresgegevens/><VergunningGegevens/></Document>";

// The first element `naam` of a document as text (empty-element form included); "" when absent.
inline std::string Element(const std::string& xml, std::string_view naam) {
    // Only a tag without attributes is found, since the name must be followed directly by its
    // closing bracket or slash.
    const std::string open = "<" + std::string(naam) + ">";
    const std::string leeg = "<" + std::string(naam) + "/>";
    const std::size_t a = xml.find(open);
    const std::size_t b = xml.find(leeg);
    // The form that comes first in the document wins, so an empty element is not skipped in favour
    // of a later filled one with the same name.
    if (b != std::string::npos && (a == std::string::npos || b < a)) return leeg;
    if (a == std::string::npos) return {};
    const std::string sluit = "</" + std::string(naam) + ">";
    // The search starts at the opening tag and stops at the first closing tag, so the element may
    // not contain another of its own name. For A in a document X with A holding 1, the opening tag
    // is at 3 and the closing tag at 7, which gives 7 + 4 - 3 = 8 characters.
    const std::size_t eind = xml.find(sluit, a);
    if (eind == std::string::npos) return {};
    return xml.substr(a, eind + sluit.size() - a);
}

// Whether a line of the home's log, from line `vanaf` on, contains `tekst`.
inline bool LogBevat(const TestHome& home, std::string_view tekst, std::size_t vanaf = 0) {
    const std::vector<std::string> regels = home.LogRegels();
    // A test can pass the number of lines it counted before an action to look only at what the
    // action logged. A start at or past the end finds nothing.
    for (std::size_t i = vanaf; i < regels.size(); ++i) {
        if (regels[i].find(tekst) != std::string::npos) return true;
    }
    return false;
}

// A date literal in the form every backend stores and reads back as a date-time.
inline std::string D(std::string_view datum) {
    // The quotes are part of the result, so it goes into a statement as it stands: 2009-01-05
    // becomes '2009-01-05 00:00:00'.
    return "'" + std::string(datum) + " 00:00:00'";
}

// Module B, key 123: a granted building permit with applicant, architect, steps and advices.
inline std::string BouwZaak() {
    // One script of statements parted by semicolons, without one at the end. Inserts without a
    // column list depend on the column order of the fixture tables. Several rows exist only to be
    // left out: contact 901, named Verkeerd, is linked as AVR although the expected applicant is
    // the one in VWBOUWAVRCONTACTEN, and the rows of key 124 belong to another case. The steps are
    // inserted as 2, 1, 3, so their order in the response has to come from DNTRMVOLGNR. Step 2 is
    // the only one of those three with DLFATAAL F.
    return "INSERT INTO TBPERCEELADRESSEN (DNKEY, DNXCOORDINAAT, DNYCOORDINAAT, DVGMLPOLYGOON)"
           " VALUES (501, 155000, 463000, '<gml:Polygon>1 2</gml:Polygon>');"
           "INSERT INTO VWFRMLOKATIES VALUES (501, '0363', 'Amsterdam');"
           "INSERT INTO TBSOORTPLAN VALUES (7, 'bouwvergunning regulier', 'T');"
           "INSERT INTO TBBOUWWERKZ VALUES (3, 'Bouwen');"
           "INSERT INTO TBAARDBESLUIT VALUES ('VL', 'T');"
           "INSERT INTO VWBOUWVERGOBJSTRSP (DNKEY, DVBOUWNR, DNSOORTPLAN, DVSOORTPLANOMS,"
           " DNKEYBOUWWERKZ, DVPUBLBOUWWERK, DDONTVANGSTDATUM, DDBESLUITDATUM, DVAARDBESLUIT,"
           " DVCODEAARDBESLUIT, DDPUBLPROC, DNPERCEELKEY, DVOBJSTRAAT, DVOBJHUISNUMMER,"
           " DVOBJHUISLETTER, DVOBJHUISNRTOEVOEG, DVOBJHUISNRINFO, DVOBJPOSTCODE, DVOBJPLAATS,"
           " DVSECTIE, DVPERCEELNUMMER, DVIDENTIFICATIECODE, DVDEFKADGEM) VALUES (123,"
           " 'BV-2009-001', 7, 'Reguliere bouwvergunning', 3, 'van een garage & berging', " +
           D("2009-01-05") + ", " + D("2009-03-02") + ", 'Verleend', 'VL', " + D("2009-02-01") +
           ", 501, 'Dorpsstraat', '12', 'a', 'bis', 'achterzijde', '1234ab', 'Amsterdam', 'K',"
           " '1234', '0363010000012345', 'ASD01');"
           "INSERT INTO VWFRMALLEAANVRAGEN VALUES (123, 'B', 'OLO-1', 'DMS-1', 'In behandeling',"
           " 'Garage Jansen', 'F');"
           "INSERT INTO VWBOUWAVRCONTACTEN VALUES (123, 'Jansen BV', 'J.', 'van', 'Jansen',"
           " 'Kerkweg', '5', 'b', '2', '1234 ab', 'Zaandam');"
           "INSERT INTO TBBOUWCONTACTENNN VALUES (123, 901, 'AVR');"
           "INSERT INTO TBBOUWCONTACTENNN VALUES (123, 900, 'ARC');"
           "INSERT INTO TBCONTACTADRESSEN VALUES (900, 'Bureau Ontwerp', 'P.', 'de', 'Vries',"
           " 'Stationsplein', '1', NULL, NULL, '1000 AA', 'Haarlem');"
           "INSERT INTO TBCONTACTADRESSEN VALUES (901, 'Verkeerd', NULL, NULL, 'Verkeerd', NULL,"
           " NULL, NULL, NULL, NULL, NULL);"
           // In use, no condition, completed: only these three are procedure steps to show.
           "INSERT INTO VWFRMTERMIJNBEWSTAPPEN (DNKEYBOUWVERGUNNINGEN, DNTRMVOLGNR,"
           " DVTRMPROCEDURENAAM, DVTRMOMSCHRIJVING, DDTRMAFGEHANDELD, DLINGEBRUIK, DVTRMVOORWJN,"
           " DLFATAAL) VALUES"
           " (123, 2, 'Regulier', 'Ontvankelijkheid', " +
           D("2009-01-20") +
           ", 'T', 'N', 'F'),"
           " (123, 1, 'Regulier', 'Ontvangst', " +
           D("2009-01-05") +
           ", 'T', 'N', 'T'),"
           " (123, 3, 'Regulier', 'Besluit', " +
           D("2009-03-02") +
           ", 'T', 'N', 'T'),"
           " (123, 4, 'Regulier', 'Niet in gebruik', " +
           D("2009-03-03") +
           ", 'F', 'N', 'T'),"
           " (123, 5, 'Regulier', 'Voorwaarde', " +
           D("2009-03-04") +
           ", 'T', 'J', 'T'),"
           " (123, 6, 'Regulier', 'Open', NULL, 'T', 'N', 'T'),"
           " (124, 1, 'Ander', 'Andere zaak', " +
           D("2009-03-05") +
           ", 'T', 'N', 'T');"
           "INSERT INTO VWADVIES_INSTANTIE (DNKEYBOUWVERGUNNINGEN, DVOMSCHRADVIESINSTANTIE,"
           " DLADVIESPOSITIEF, DDADVIESDATUM) VALUES (123, 'Welstand', 'T', " +
           D("2009-02-10") + "), (123, 'Brandweer', NULL, NULL), (124, 'Andere zaak', 'F', " +
           D("2009-02-11") + ")";
}

inline std::string BouwAanvrager() {
    // The postcode loses its blank but keeps its lower case: 1234 ab becomes 1234ab.
    return "<Aanvrager><AvrBedrijfsnaam>Jansen "
           "BV</AvrBedrijfsnaam><AvrVoorletters>J.</AvrVoorletters>"
           "<AvrTussenvoegsel>van</AvrTussenvoegsel><AvrAchternaam>Jansen</AvrAchternaam>"
           "<AvrStraat>Kerkweg</AvrStraat><AvrHuisnummer>5</AvrHuisnummer>"
           "<AvrHuisletter>b</AvrHuisletter><AvrHuisnummertoevoeging>2</AvrHuisnummertoevoeging>"
           "<AvrPostcode>1234ab</AvrPostcode><AvrPlaats>Zaandam</AvrPlaats></Aanvrager>";
}

inline std::string BouwArchitect() {
    // This is contact 900, linked to the case as ARC. Its NULL house letter and addition still
    // give elements, only empty ones.
    return "<Architect><ArcBedrijfsnaam>Bureau Ontwerp</ArcBedrijfsnaam>"
           "<ArcVoorletters>P.</ArcVoorletters><ArcTussenvoegsel>de</ArcTussenvoegsel>"
           "<ArcAchternaam>Vries</ArcAchternaam><ArcStraat>Stationsplein</ArcStraat>"
           "<ArcHuisnummer>1</ArcHuisnummer><ArcHuisletter/><ArcHuisnummertoevoeging/>"
           "<ArcPostcode>1000AA</ArcPostcode><ArcPlaats>Haarlem</ArcPlaats></Architect>";
}

inline std::string BouwLokatie() {
    // Unlike the applicant's, the postcode is expected in capitals: 1234ab is stored and 1234AB
    // comes out. The polygon is stored as markup and must arrive escaped, as text. The row also
    // has a section, parcel number and identification code, but the detail form carries no
    // cadastral elements.
    return "<Perceeladresgegevens><LokatieStraat>Dorpsstraat</LokatieStraat>"
           "<LokatieHuisnummer>12</LokatieHuisnummer><LokatieHuisletter>a</LokatieHuisletter>"
           "<LokatieHuisnummertoevoeging>bis</LokatieHuisnummertoevoeging>"
           "<LokatieHuisnrinfo>achterzijde</LokatieHuisnrinfo>"
           "<LokatiePostcode>1234AB</LokatiePostcode><LokatiePlaats>Amsterdam</LokatiePlaats>"
           "<X_coordinaat>155000</X_coordinaat><Y_coordinaat>463000</Y_coordinaat>"
           "<Polygoon>&lt;gml:Polygon&gt;1 2&lt;/gml:Polygon&gt;</Polygoon>"
           "<GemeenteCode>0363</GemeenteCode><GemeenteNaam>Amsterdam</GemeenteNaam>"
           "</Perceeladresgegevens>";
}

inline std::string BouwVergunning() {
    // Bouwwerkzaamheid joins two sources, Bouwen from TBBOUWWERKZ and the description in the case
    // row, with the ampersand escaped. Soortvergunning and IPMType look alike but come from the
    // case row and from TBSOORTPLAN. Ontwerpbesluitdatum is the stored DDPUBLPROC, and
    // Verzenddatum is empty because the script stores no value for it.
    return "<VergunningGegevens><Inrichting>Garage Jansen</Inrichting>"
           "<Zaakcode>BV-2009-001</Zaakcode><Soortvergunning>Reguliere bouwvergunning"
           "</Soortvergunning><Bouwwerkzaamheid>Bouwen van een garage &amp; berging"
           "</Bouwwerkzaamheid><Ontvangstdatum>2009-01-05</Ontvangstdatum>"
           "<Ontwerpbesluitdatum>2009-02-01</Ontwerpbesluitdatum>"
           "<Besluitdatum>2009-03-02</Besluitdatum><AardBesluit>Verleend</AardBesluit>"
           "<Verzenddatum/><IPMType>bouwvergunning regulier</IPMType>"
           "<Status>In behandeling</Status><OLOnummer>OLO-1</OLOnummer><DMScode>DMS-1</DMScode>"
           "</VergunningGegevens>";
}

// One Procedurestap element.
inline std::string Stap(std::string_view naam, std::string_view onderdeel, std::string_view datum) {
    // The date is expected without its time, so pass 2009-01-05 and not the result of D. The texts
    // are inserted without escaping.
    return "<Procedurestap><ProcedureNaam>" + std::string(naam) + "</ProcedureNaam>" +
           "<ProcedureOnderdeel>" + std::string(onderdeel) + "</ProcedureOnderdeel>" +
           "<DatumAfgehandeld>" + std::string(datum) + "</DatumAfgehandeld></Procedurestap>";
}

// The three steps of the building case that are shown, in step order.
inline std::string BouwStappen() {
    // Steps 4, 5 and 6 each fail one condition: not in use, a condition of J, and no completion
    // date.
    return Stap("Regulier", "Ontvangst", "2009-01-05") +
           Stap("Regulier", "Ontvankelijkheid", "2009-01-20") +
           Stap("Regulier", "Besluit", "2009-03-02");
}

inline std::string WelstandAdvies() {
    // The stored T is passed on as it is, not turned into true as the flags of the meta block are.
    return "<Advies><Adviesinstantie>Welstand</Adviesinstantie><Advieswaarde>T</Advieswaarde>"
           "<DatumAdvies>2009-02-10</DatumAdvies></Advies>";
}

inline std::string BrandweerAdvies() {
    // Both columns are NULL: an advice still without an answer is listed with empty elements
    // rather than left out.
    return "<Advies><Adviesinstantie>Brandweer</Adviesinstantie><Advieswaarde/>"
           "<DatumAdvies/></Advies>";
}

// Shows all procedure steps and all advices.
inline void AlleHistorie(const TestDatabase& db) {
    // The two rows spell the section differently, so both take effect only as long as sections are
    // matched ignoring case. Call this before the response is made.
    ZetInstelling(db, "RUVO-STATUSINFO", "Procedurestappen", "N2", "2");
    ZetInstelling(db, "Ruvo-StatusInfo", "adviezen", "N2", "2");
}

}  // namespace zr::test::detail
