// One whole detail document per module: each module reads its own case view, contact views and
// history columns, and every difference shows in the text of the response.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "DetailTest.h"
#include "DetailTestData.h"
#include "publication/detail/UDetailOperatie.h"
#include "support/StatementLog.h"
#include "support/TestDatabase.h"
#include "support/TestWorker.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {
namespace {

using namespace test::detail;
using test::Backend;
using test::TestDatabase;
using test::TestHome;
using test::ZetInstelling;

// Builds the party block of a case without contact data: the outer element stays and holds ten
// empty children, their names made of the prefix and a suffix, in the order of the response. An
// applicant without a row is expected this way, while a missing architect leaves no block at all.
std::string LeegContact(std::string_view naam, std::string_view prefix) {
    std::string xml = "<" + std::string(naam) + ">";
    for (const char* suffix :
         {"Bedrijfsnaam", "Voorletters", "Tussenvoegsel", "Achternaam", "Straat", "Huisnummer",
          "Huisletter", "Huisnummertoevoeging", "Postcode", "Plaats"}) {
        xml += "<" + std::string(prefix) + suffix + "/>";
    }
    return xml + "</" + std::string(naam) + ">";
}

// Other permits: no parcel key, house number 0 blanked, an architect link to a missing contact,
// only the last completed step and only dated advices.
std::string OverigZaak() {
    // Steps 3 and 2 are completed on the same day, 2009-06-20, and the expected document shows
    // step 3, Advies, so the tie is part of the test. The dated advice is negative and the undated
    // one positive, so the output tells which was taken. The NULL parcel key leaves coordinates
    // and municipality empty, and no contact 999 is inserted, so no architect block appears.
    return "INSERT INTO TBSOORTOVVERG VALUES ('KAP', 'kapvergunning', 'T');"
           "INSERT INTO TBOVWERKZ VALUES (4, 'Kappen');"
           "INSERT INTO VWOVVERGSTRAAT (DNKEY, DVVERGUNNINGSNR, DVCODESOORTOVVERG, DVSOORTVERGOMS,"
           " DNKEYOVWERKZ, DVPUBLBOUWWERK, DDONTVANGSTDATUM, DDPUBLPROC, DNPERCEELKEY,"
           " DVOBJSTRAAT, DVOBJHUISNUMMER, DVOBJPOSTCODE, DVOBJPLAATS) VALUES (150, 'OV-2009-4',"
           " 'KAP', 'Kapvergunning', 4, 'van twee eiken', " +
           D("2009-06-01") +
           ", NULL, NULL, 'Laan', '0', '', 'Zaandam');"
           "INSERT INTO TBOVCONTACTENNN VALUES (150, 999, 'ARC');"
           "INSERT INTO VWFRMTERMIJNBEWSTAPPEN (DNKEYOVVERGUNNINGEN, DNTRMVOLGNR,"
           " DVTRMPROCEDURENAAM, DVTRMOMSCHRIJVING, DDTRMAFGEHANDELD, DLINGEBRUIK, DVTRMVOORWJN,"
           " DLFATAAL) VALUES"
           " (150, 1, 'Kap', 'Ontvangst', " +
           D("2009-06-01") + ", 'T', 'N', 'T'), (150, 3, 'Kap', 'Advies', " + D("2009-06-20") +
           ", 'T', 'N', 'F'), (150, 2, 'Kap', 'Beoordeling', " + D("2009-06-20") +
           ", 'T', 'N', 'F');"
           "INSERT INTO VWADVIES_INSTANTIE (DNKEYOVVERGUNNINGEN, DVOMSCHRADVIESINSTANTIE,"
           " DLADVIESPOSITIEF, DDADVIESDATUM) VALUES (150, 'Groen', 'F', " +
           D("2009-06-15") + "), (150, 'Zonder datum', 'T', NULL)";
}

// Bouwwerkzaamheid joins the description of works 4, a blank and the text of the case: Kappen plus
// van twee eiken. The empty postcode comes out as a question mark, unlike the other empty fields,
// which become empty elements. Status, OLOnummer and DMScode are empty because this case has no
// row in VWFRMALLEAANVRAGEN.
std::string OverigVerwacht() {
    return Kop("0", "150", "O") + MetaStandaard() + LeegContact("Aanvrager", "Avr") +
           "<Perceeladresgegevens><LokatieStraat>Laan</LokatieStraat><LokatieHuisnummer/>"
           "<LokatieHuisletter/><LokatieHuisnummertoevoeging/><LokatieHuisnrinfo/>"
           "<LokatiePostcode>?</LokatiePostcode><LokatiePlaats>Zaandam</LokatiePlaats>"
           "<X_coordinaat/><Y_coordinaat/><Polygoon/><GemeenteCode/><GemeenteNaam/>"
           "</Perceeladresgegevens><VergunningGegevens><Inrichting/><Zaakcode>OV-2009-4"
           "</Zaakcode><Soortvergunning>Kapvergunning</Soortvergunning>"
           "<Bouwwerkzaamheid>Kappen van twee eiken</Bouwwerkzaamheid>"
           "<Ontvangstdatum>2009-06-01</Ontvangstdatum><Ontwerpbesluitdatum/><Besluitdatum/>"
           "<AardBesluit/><Verzenddatum/><IPMType>kapvergunning</IPMType><Status/><OLOnummer/>"
           "<DMScode/></VergunningGegevens><Toetsing>" +
           Stap("Kap", "Advies", "2009-06-20") +
           "</Toetsing><Adviezen><Advies><Adviesinstantie>Groen</Adviesinstantie>"
           "<Advieswaarde>F</Advieswaarde><DatumAdvies>2009-06-15</DatumAdvies></Advies>"
           "</Adviezen></Document>";
}

// Hospitality: the fixed activity text with the kind of business, a decision code without
// description, a type without IPM text, and only the fatal steps.
std::string HorecaZaak() {
    // Key 200 gets two rows in VWFRMALLEAANVRAGEN. Status and OLO number must come from the one
    // with code C, although the module letter is H; taking the H row would put verkeerd in the
    // document. Fatal step 3 is completed ten days before fatal step 2, so the expected order, 2
    // then 3, shows that the date does not decide it.
    return "INSERT INTO TBHORSRTONDERNEMING VALUES (2, 'caf\xC3\xA9');"
           "INSERT INTO TBSOORTHORVERG VALUES (4, NULL, 'T');"
           "INSERT INTO TBPERCEELADRESSEN VALUES (502, 156000, 464000, NULL);"
           "INSERT INTO VWFRMLOKATIES VALUES (502, '0479', 'Zaanstad');"
           "INSERT INTO VWHORECAVERGSTRAAT (DNKEY, DVVERGNUMMER, DNKEYSOORTVERG,"
           " DVSOORTHORVERGOMS, DNKEYSOORTONDERNEMING, DVZAAKNAAM, DDAANVRAAGDATUM,"
           " DDDATUMBESLUIT, DVCODEAARDBESLUIT, DNKEYPERCEELADRESSEN, DVOBJSTRAAT,"
           " DVOBJHUISNUMMER, DVOBJHUISLETTER, DVOBJPOSTCODE, DVOBJPLAATS) VALUES (200,"
           " 'H-2009-7', 4, 'Exploitatievergunning', 2, 'Caf\xC3\xA9 De Zo\xC3\xAB', " +
           D("2009-04-01") + ", " + D("2009-04-20") +
           ", 'X', 502, 'Marktplein', '9999', 'c', '1234 cd', 'Zaandam');"
           "INSERT INTO VWFRMALLEAANVRAGEN VALUES (200, 'C', 'OLO-H', NULL, 'Afgehandeld',"
           " 'Horeca BV', 'F');"
           "INSERT INTO VWFRMALLEAANVRAGEN VALUES (200, 'H', 'verkeerd', 'verkeerd', 'verkeerd',"
           " 'verkeerd', 'T');"
           "INSERT INTO VWHORECAAVRCONTACTEN VALUES (200, 'Horeca BV', NULL, NULL, 'Bakker',"
           " 'Markt', '1', NULL, NULL, '1234CD', 'Zaandam');"
           "INSERT INTO VWFRMTERMIJNBEWSTAPPEN (DNKEYHORECAVERGUNNINGEN, DNTRMVOLGNR,"
           " DVTRMPROCEDURENAAM, DVTRMOMSCHRIJVING, DDTRMAFGEHANDELD, DLINGEBRUIK, DVTRMVOORWJN,"
           " DLFATAAL) VALUES"
           " (200, 2, 'Horeca', 'Besluit', " +
           D("2009-04-20") + ", 'T', 'N', 'T'), (200, 1, 'Horeca', 'Toets', " + D("2009-04-25") +
           ", 'T', 'N', 'F'), (200, 3, 'Horeca', 'Publicatie', " + D("2009-04-10") +
           ", 'T', 'N', 'T')";
}

// The location postcode 1234 cd loses its blank and goes to upper case, and type 4, whose IPM text
// is NULL, falls back to overig. The coordinates of parcel 502 stay as stored, because no setting
// asks for WGS84. There is no Adviezen section, since this case sets a mode for the steps alone.
std::string HorecaVerwacht() {
    // The accented letters are UTF-8 bytes. A hex escape takes in all hex digits after it, so text
    // that goes on with a digit or a letter from a to f needs a split literal.
    return Kop("0", "200", "H") + MetaStandaard() +
           "<Aanvrager><AvrBedrijfsnaam>Horeca BV</AvrBedrijfsnaam><AvrVoorletters/>"
           "<AvrTussenvoegsel/><AvrAchternaam>Bakker</AvrAchternaam><AvrStraat>Markt</AvrStraat>"
           "<AvrHuisnummer>1</AvrHuisnummer><AvrHuisletter/><AvrHuisnummertoevoeging/>"
           "<AvrPostcode>1234CD</AvrPostcode><AvrPlaats>Zaandam</AvrPlaats></Aanvrager>"
           "<Perceeladresgegevens><LokatieStraat>Marktplein</LokatieStraat>"
           "<LokatieHuisnummer>9999</LokatieHuisnummer><LokatieHuisletter>c</LokatieHuisletter>"
           "<LokatieHuisnummertoevoeging/><LokatieHuisnrinfo/>"
           "<LokatiePostcode>1234CD</LokatiePostcode><LokatiePlaats>Zaandam</LokatiePlaats>"
           "<X_coordinaat>156000</X_coordinaat><Y_coordinaat>464000</Y_coordinaat><Polygoon/>"
           "<GemeenteCode>0479</GemeenteCode><GemeenteNaam>Zaanstad</GemeenteNaam>"
           "</Perceeladresgegevens><VergunningGegevens>"
           "<Inrichting>Caf\xC3\xA9 De Zo\xC3\xAB</Inrichting><Zaakcode>H-2009-7</Zaakcode>"
           "<Soortvergunning>Exploitatievergunning</Soortvergunning>"
           "<Bouwwerkzaamheid>het uitbaten van een caf\xC3\xA9</Bouwwerkzaamheid>"
           "<Ontvangstdatum>2009-04-01</Ontvangstdatum><Ontwerpbesluitdatum/>"
           "<Besluitdatum>2009-04-20</Besluitdatum><AardBesluit/><Verzenddatum/>"
           "<IPMType>overig</IPMType><Status>Afgehandeld</Status><OLOnummer>OLO-H</OLOnummer>"
           "<DMScode/></VergunningGegevens><Toetsing>" +
           Stap("Horeca", "Besluit", "2009-04-20") + Stap("Horeca", "Publicatie", "2009-04-10") +
           "</Toetsing></Document>";
}

// Environment: the draft-decision date from the configured step, an empty activity, the
// applicant published with a small f, an architect.
std::string MilieuZaak() {
    // The step with the draft-decision date goes into TBTERMIJNBEWSTAPPEN, not into
    // VWFRMTERMIJNBEWSTAPPEN, which the O and H cases fill for their Toetsing section. No
    // applicant row is inserted, so the applicant block comes out empty; that it is there at all
    // shows that a small f does not switch it off.
    return "INSERT INTO TBSOORTMILVERG VALUES (5, 'Melding', 'melding activiteitenbesluit', 'T');"
           "INSERT INTO TBTERMIJNBEWSTAPPEN (DNKEYMILVERGUNNINGEN, DVTERMIJNOMSCHRIJVING,"
           " DDAFGEHANDELD) VALUES (300, 'Ontwerpbesluit', " +
           D("2009-05-06") +
           ");"
           "INSERT INTO VWMILVERGOBJSTRAAT (DNKEY, DVVERGNUMMER, DNKEYSOORTMILVERG, DVSOORTVERGOMS,"
           " DVWERKZAAMHEID, DVPUBLBOUWWERK, DVINRICHTINGNAAM, DDONTVANGSTDATUM,"
           " DNKEYPERCEELADRESSEN, DVOBJSTRAAT, DVOBJHUISNUMMER, DVOBJPOSTCODE, DVOBJPLAATS)"
           " VALUES (300, 'M-2009-2', 5, 'Melding', NULL, 'Oprichten van een bakkerij',"
           " 'Bakkerij Smit', " +
           D("2009-04-15") +
           ", NULL, 'Industrieweg', '3', '1500AA', 'Zaandam');"
           "INSERT INTO TBMILVERGCONTACTENNN VALUES (300, 910, 'ARC');"
           "INSERT INTO TBCONTACTADRESSEN VALUES (910, NULL, 'K.', NULL, 'Smit', 'Werf', '2', 'a',"
           " 'III', '1500 ab', 'Zaandam')";
}

// The architect's postcode 1500 ab becomes 1500ab: the blank goes but the letters keep their case,
// whereas a location postcode is also put in upper case. Bouwwerkzaamheid has no leading blank,
// because DVWERKZAAMHEID is NULL and leaves nothing to join. No mode is set for steps or advices,
// so the document ends right after VergunningGegevens.
std::string MilieuVerwacht() {
    return Kop("0", "300", "M") + MetaStandaard() + LeegContact("Aanvrager", "Avr") +
           "<Architect><ArcBedrijfsnaam/><ArcVoorletters>K.</ArcVoorletters><ArcTussenvoegsel/>"
           "<ArcAchternaam>Smit</ArcAchternaam><ArcStraat>Werf</ArcStraat>"
           "<ArcHuisnummer>2</ArcHuisnummer><ArcHuisletter>a</ArcHuisletter>"
           "<ArcHuisnummertoevoeging>III</ArcHuisnummertoevoeging>"
           "<ArcPostcode>1500ab</ArcPostcode><ArcPlaats>Zaandam</ArcPlaats></Architect>"
           "<Perceeladresgegevens><LokatieStraat>Industrieweg</LokatieStraat>"
           "<LokatieHuisnummer>3</LokatieHuisnummer><LokatieHuisletter/>"
           "<LokatieHuisnummertoevoeging/><LokatieHuisnrinfo/>"
           "<LokatiePostcode>1500AA</LokatiePostcode><LokatiePlaats>Zaandam</LokatiePlaats>"
           "<X_coordinaat/><Y_coordinaat/><Polygoon/><GemeenteCode/><GemeenteNaam/>"
           "</Perceeladresgegevens><VergunningGegevens><Inrichting>Bakkerij Smit</Inrichting>"
           "<Zaakcode>M-2009-2</Zaakcode><Soortvergunning>Melding</Soortvergunning>"
           "<Bouwwerkzaamheid>Oprichten van een bakkerij</Bouwwerkzaamheid>"
           "<Ontvangstdatum>2009-04-15</Ontvangstdatum>"
           "<Ontwerpbesluitdatum>2009-05-06</Ontwerpbesluitdatum><Besluitdatum/><AardBesluit/>"
           "<Verzenddatum/><IPMType>melding activiteitenbesluit</IPMType><Status/><OLOnummer/>"
           "<DMScode/></VergunningGegevens></Document>";
}

// Environmental planning: WGS84 coordinates, objection and appeal, part permits without the
// withdrawn one.
std::string OmgevingZaak() {
    // Coordinates are stored as millionths of a degree: 5123456 has to come out as 5.123456 and
    // 52123456 as 52.123456. Objection code o becomes Ongegrond, while the court appeal has a
    // filing date but no ruling. Consent Kappen has a date in its last column and must be left
    // out. The row Ander belongs to key 401, so a query that ignores the key would show an extra
    // consent.
    return "INSERT INTO TBSOORTOMGVERG VALUES (6, 'omgevingsvergunning regulier', 'R', 'T');"
           "INSERT INTO TBPERCEELADRESSEN VALUES (503, 5123456, 52123456, NULL);"
           "INSERT INTO VWFRMLOKATIES VALUES (503, '0479', 'Zaanstad');"
           "INSERT INTO VWOMGVERGOBJSTRAAT (DNKEY, DVZAAKCODE, DNKEYSOORTOMGVERG, DVSOORTAANVRAAG,"
           " DVAANVRAAGNAAM, DDAANVRAAG, DDBESLUITDATUM, DVAARDBESLUIT, DVCODEAARDBESLUIT,"
           " DDBESCHVERZONDEN, DDONTWERPBESL, DDINDIENINGBEZWAAR, DDBEZWBESLUIT, DVBEZWAARDBESL,"
           " DDRBINDIENINGBEROEP, DDRBUITSPRAAK, DVRBAARDBESL, DDRVSINDIENINGBEROEP,"
           " DDRVSUITSPRAAK, DNKEYPERCEELADRESSEN, DVOBJSTRAAT, DVOBJHUISNUMMER, DVOBJPOSTCODE,"
           " DVOBJPLAATS) VALUES (400, 'W-2010-1', 6, 'Omgevingsvergunning', 'Plaatsen "
           "dakkapel', " +
           D("2010-01-04") + ", " + D("2010-03-01") + ", 'Verleend', 'VL', " + D("2010-03-03") +
           ", " + D("2010-02-01") + ", " + D("2010-04-01") + ", " + D("2010-05-01") + ", 'o', " +
           D("2010-06-01") + ", NULL, NULL, " + D("2010-09-01") +
           ", NULL, 503, 'Dijk', '7', '1501 ab', 'Zaandam');"
           "INSERT INTO VWFRMALLEAANVRAGEN VALUES (400, 'W', 'OLO-9', 'DMS-9', 'Verleend',"
           " 'Fam. de Boer', 'T');"
           // Inserted out of order: consents are listed by name, then works, a NULL name last.
           "INSERT INTO VWTOESTEMMINGEN VALUES (400, NULL, 'zonder naam', " +
           D("2010-02-01") + ", NULL), (400, 'Slopen', 'schuur', " + D("2010-02-01") +
           ", NULL), (400, 'Bouwen', 'dakkapel plaatsen', " + D("2010-02-01") +
           ", NULL), (400, 'Kappen', 'boom kappen', " + D("2010-02-01") + ", " + D("2010-02-15") +
           "), (401, 'Ander', 'andere zaak', NULL, NULL);"
           "INSERT INTO VWOMGAVRCONTACTEN VALUES (400, NULL, 'A.', 'de', 'Boer', 'Dijk', '7', NULL,"
           " NULL, '1501 ab', 'Zaandam')";
}

// The meta block says W because of the WGS84 setting. Inrichting is taken from the
// VWFRMALLEAANVRAGEN row, Fam. de Boer, whereas the H case shows its DVZAAKNAAM and not the Horeca
// BV of that view. An appeal without a ruling still gets its elements, left empty.
std::string OmgevingVerwacht() {
    return Kop("0", "400", "W") + MetaStandaard("W") +
           "<Aanvrager><AvrBedrijfsnaam/><AvrVoorletters>A.</AvrVoorletters>"
           "<AvrTussenvoegsel>de</AvrTussenvoegsel><AvrAchternaam>Boer</AvrAchternaam>"
           "<AvrStraat>Dijk</AvrStraat><AvrHuisnummer>7</AvrHuisnummer><AvrHuisletter/>"
           "<AvrHuisnummertoevoeging/><AvrPostcode>1501ab</AvrPostcode><AvrPlaats>Zaandam"
           "</AvrPlaats></Aanvrager><Perceeladresgegevens><LokatieStraat>Dijk</LokatieStraat>"
           "<LokatieHuisnummer>7</LokatieHuisnummer><LokatieHuisletter/>"
           "<LokatieHuisnummertoevoeging/><LokatieHuisnrinfo/>"
           "<LokatiePostcode>1501AB</LokatiePostcode><LokatiePlaats>Zaandam</LokatiePlaats>"
           "<X_coordinaat>5.123456</X_coordinaat><Y_coordinaat>52.123456</Y_coordinaat>"
           "<Polygoon/><GemeenteCode>0479</GemeenteCode><GemeenteNaam>Zaanstad</GemeenteNaam>"
           "</Perceeladresgegevens><VergunningGegevens><Inrichting>Fam. de Boer</Inrichting>"
           "<Zaakcode>W-2010-1</Zaakcode><Soortvergunning>Omgevingsvergunning</Soortvergunning>"
           "<Bouwwerkzaamheid>Plaatsen dakkapel</Bouwwerkzaamheid>"
           "<Ontvangstdatum>2010-01-04</Ontvangstdatum>"
           "<Ontwerpbesluitdatum>2010-02-01</Ontwerpbesluitdatum>"
           "<Besluitdatum>2010-03-01</Besluitdatum><AardBesluit>Verleend</AardBesluit>"
           "<Verzenddatum>2010-03-03</Verzenddatum><IPMType>omgevingsvergunning regulier"
           "</IPMType><Status>Verleend</Status><OLOnummer>OLO-9</OLOnummer><DMScode>DMS-9"
           "</DMScode></VergunningGegevens><BezwaarBeroep>"
           "<BezwaarIngediendDatum>2010-04-01</BezwaarIngediendDatum>"
           "<BezwaarUitspraakDatum>2010-05-01</BezwaarUitspraakDatum>"
           "<BezwaarUitspraak>Ongegrond</BezwaarUitspraak>"
           "<BeroepRbIngediendDatum>2010-06-01</BeroepRbIngediendDatum>"
           "<BeroepRbUitspraakDatum/><BeroepRbUitspraak/>"
           "<BeroepRvSIngediendDatum>2010-09-01</BeroepRvSIngediendDatum>"
           "<BeroepRvSUitspraakDatum/></BezwaarBeroep><Toestemmingen><Toestemming>"
           "<Toestemmingsnaam>Bouwen</Toestemmingsnaam><Werkzaamheden>dakkapel plaatsen"
           "</Werkzaamheden></Toestemming><Toestemming><Toestemmingsnaam>Slopen"
           "</Toestemmingsnaam><Werkzaamheden>schuur</Werkzaamheden></Toestemming><Toestemming>"
           "<Toestemmingsnaam/><Werkzaamheden>zonder naam</Werkzaamheden></Toestemming>"
           "</Toestemmingen></Document>";
}

// One module's request with everything it depends on. Data, settings and expected text are
// functions, so they are built when a loop calls them, after Nieuw() has run for that module. The
// key must be the DNKEY that zaak inserts, and verwacht has to fit the settings too, since a
// setting can add or drop a whole section.
struct ModuleGeval {
    const char* naam;
    const char* sleutel;
    const char* module;
    std::function<std::string()> zaak;
    std::function<void(const TestDatabase&)> instellingen;
    std::function<std::string()> verwacht;
};

// Both tests below loop over this list, so a module added here gets the whole-document comparison
// and the ODBC check of names.
std::vector<ModuleGeval> Gevallen() {
    return {
        {"overig", "150", "O", OverigZaak,
         [](const TestDatabase& db) {
             // A small t counts as on for this switch; house number 0 then gives an empty
             // LokatieHuisnummer.
             ZetInstelling(db, kPublicatieSectie, "GeenNummer0", "L", "t");
             // Mode 1 differs between the two settings: for steps it keeps the one completed last,
             // for advices those with a date.
             ZetInstelling(db, "RUVO-STATUSINFO", "Procedurestappen", "N2", "1");
             ZetInstelling(db, "RUVO-STATUSINFO", "Adviezen", "N2", "1");
         },
         OverigVerwacht},
        {"horeca", "200", "H", HorecaZaak,
         [](const TestDatabase& db) {
             // Mode 3 keeps the fatal steps, so step 1, Toets, is dropped though it is completed.
             ZetInstelling(db, "RUVO-STATUSINFO", "Procedurestappen", "N2", "3");
         },
         HorecaVerwacht},
        {"milieu", "300", "M", MilieuZaak,
         [](const TestDatabase& db) {
             // Names the step whose completion date becomes Ontwerpbesluitdatum. The stored step
             // is called Ontwerpbesluit, so the match has to ignore case.
             ZetInstelling(db, "Ruvo-Publicatielijst", "Stap Milieu Ontwerpbesluit", "S",
                           "ontwerpBESLUIT");
             ZetInstelling(db, kPublicatieSectie, "AanvragerPubliceren", "L", "f");
         },
         MilieuVerwacht},
        {"omgeving", "400", "W", OmgevingZaak,
         [](const TestDatabase& db) {
             // Small letters must be accepted here: the meta block then says W and the coordinates
             // are scaled.
             ZetInstelling(db, "Programma", "Coordinaten", "S", "wgs84");
             ZetInstelling(db, kPublicatieSectie, "BezwaarBeroepPubliceren", "L", "t");
         },
         OmgevingVerwacht},
    };
}

TEST_P(DetailTest, WholeDocumentPerModule) {
    for (const ModuleGeval& geval : Gevallen()) {
        // EXPECT_EQ does not stop the loop, so the trace ties a failure to its module.
        SCOPED_TRACE(geval.naam);
        Nieuw();
        Db().Exec(geval.zaak());
        geval.instellingen(Db());
        // The result of MaakWorker is a temporary that lasts until the full expression ends, so
        // Voer runs while it still exists. Keeping the operation in a variable would need a named
        // worker beside it.
        EXPECT_EQ(TDetailOperatie(*test::MaakWorker()).Voer(geval.sleutel, geval.module),
                  geval.verwacht());
    }
}

// Over ODBC (Oracle, SQL Server with a case-sensitive collation) every statement the detail
// sends for each module has its names in upper case, as the database logged them.
TEST_P(DetailTest, OverOdbcEveryStatementHasItsNamesInUpperCase) {
    if (GetParam() != Backend::Odbc) GTEST_SKIP() << "ODBC only";
    std::size_t statements = 0;
    for (const ModuleGeval& geval : Gevallen()) {
        Nieuw();
        Db().Exec(geval.zaak());
        geval.instellingen(Db());
        // Opened after the case and its settings are stored, so that the statements looked at are
        // those of the request and not the test's own inserts.
        const test::StatementLog log(Db());
        TDetailOperatie(*test::MaakWorker()).Voer(geval.sleutel, geval.module);
        for (const std::string& statement : log.Statements()) {
            ++statements;
            // Values may rightly hold small letters, such as the setting name Procedurestappen, so
            // literals are taken out before the check.
            const std::string namen = test::OutsideLiterals(statement);
            // The range a to z is plain ASCII and does not depend on the locale. A keyword in
            // small letters fails just as a name does.
            EXPECT_TRUE(std::none_of(namen.begin(), namen.end(), [](char c) {
                return c >= 'a' && c <= 'z';
            })) << statement;
        }
    }
    // With an empty log the loop would pass without checking a thing. The floor of 20 statements
    // over the four modules guards against that; it is a minimum, not the exact number.
    EXPECT_GE(statements, 20u);
}

}  // namespace
}  // namespace zr
