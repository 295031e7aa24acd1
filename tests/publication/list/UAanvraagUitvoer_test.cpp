/*
 * Checks how one case is written into the publication list: its classification followed by its
 * permit data. Each test fills a case object in memory, hands it to the fixture, which runs both
 * writers under one parent element, and compares the resulting text. The case data is never stored
 * in a database. The tests cover the order of the elements, the cuts at 100 and 50 characters and
 * the place of the activities of an environmental case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/UObjBouwverg.h"
#include "data/UObjOmgevingsverg.h"
#include "publication/list/LijstTestDb.h"
#include "publication/list/UAanvraagUitvoer.h"

namespace zr::test {
namespace {

// "é" is two bytes in UTF-8: a cut counted in bytes would split it.
std::string Herhaal(const std::string& stuk, int keer) {
    std::string uit;
    for (int i = 0; i < keer; ++i) uit += stuk;
    return uit;
}

class AanvraagUitvoerTest : public ZaakDbTest {
  protected:
    // Takes over the case, which is gone when the call returns, so a test needs a new one for each
    // document. The two writers run in this order because Indeling has to stand before
    // VergunningGegevens.
    std::string Schrijf(std::unique_ptr<TObjBouwverg> zaak) {
        Home();
        SchrijfWorker worker;
        worker.Init();
        return worker.Schrijf([&](TXMLItem& ouder) {
            lijst::SchrijfIndeling(*worker.Parser(), ouder, *zaak);
            lijst::SchrijfVergunningGegevens(*worker.Parser(), ouder, *zaak);
        });
    }
};

// The fields that are not set here matter too: the tests expect them as empty elements, or as
// false for BezwaarBeroep.
std::unique_ptr<TObjBouwverg> Zaak() {
    auto zaak = std::make_unique<TObjBouwverg>();
    zaak->FSleutel = 4711;
    zaak->FModule = "B";
    zaak->FCategorie = "V";
    zaak->FSoortVergunning = "Bouwen";
    zaak->FZaakcode = "2024-0001";
    zaak->FWerkzaamheid = "Bouwen";
    zaak->FPublBouwwerk = "van een garage";
    zaak->FOntvangstdatum = *EncodeDate(2024, 1, 2);
    zaak->FBesluitdatum = *EncodeDate(2024, 3, 4);
    zaak->FIpmType = "Bouwvergunning";
    zaak->FFase = "vergunning verleend";
    return zaak;
}

// Compares the whole parent element, so an extra, missing or moved element fails the test,
// including the empty ones.
TEST_P(AanvraagUitvoerTest, EveryElementInOrder) {
    EXPECT_EQ(Element(Schrijf(Zaak()), "Ouder"),
              "<Ouder><Indeling><Module>B</Module><Categorie>V</Categorie><Soort>Bouwen</Soort>"
              "</Indeling><VergunningGegevens><Zaaknummer>4711</Zaaknummer>"
              "<Zaakcode>2024-0001</Zaakcode><Activiteit>Bouwen van een garage</Activiteit>"
              "<Ontvangstdatum>2024-01-02</Ontvangstdatum><Ontwerpbesluitdatum/>"
              "<Besluitdatum>2024-03-04</Besluitdatum><IPMType>Bouwvergunning</IPMType>"
              "<IPMFase>vergunning verleend</IPMFase><OLOnummer/><DMScode/><Status/>"
              "<Inrichting/><BezwaarBeroep>false</BezwaarBeroep></VergunningGegevens></Ouder>");
}

TEST_P(AanvraagUitvoerTest, ActivityAndTypeAreCutInCharacters) {
    struct Geval {
        std::string werkzaamheid;
        std::string bouwwerk;
        std::string ipmType;
        std::string activiteit;
        std::string type;
    };
    // With both parts filled a blank joins them and counts towards the 100: 60 + 1 + 39 leaves 39
    // of the 69 ë's. In the last row 99 a's and the blank already make 100, so bc disappears and
    // the blank stays at the end. The type is cut at 50: of 60 ü's 50 remain, and 50 t's fit
    // exactly.
    const std::vector<Geval> gevallen{
        {"", "van een garage", "x", "<Activiteit>van een garage</Activiteit>",
         "<IPMType>x</IPMType>"},
        {"Slopen", "", "", "<Activiteit>Slopen </Activiteit>", "<IPMType/>"},
        {Herhaal("é", 60), Herhaal("ë", 69), Herhaal("ü", 60),
         "<Activiteit>" + Herhaal("é", 60) + " " + Herhaal("ë", 39) + "</Activiteit>",
         "<IPMType>" + Herhaal("ü", 50) + "</IPMType>"},
        {Herhaal("a", 99), "bc", Herhaal("t", 50),
         "<Activiteit>" + Herhaal("a", 99) + " </Activiteit>",
         "<IPMType>" + Herhaal("t", 50) + "</IPMType>"},
    };
    for (const Geval& geval : gevallen) {
        auto zaak = Zaak();
        zaak->FWerkzaamheid = geval.werkzaamheid;
        zaak->FPublBouwwerk = geval.bouwwerk;
        zaak->FIpmType = geval.ipmType;
        const std::string xml = Schrijf(std::move(zaak));
        EXPECT_EQ(Element(xml, "Activiteit"), geval.activiteit) << geval.werkzaamheid;
        EXPECT_EQ(Element(xml, "IPMType"), geval.type) << geval.ipmType;
    }
}

TEST_P(AanvraagUitvoerTest, IpmActivitiesStandBetweenTypeAndPhase) {
    auto zaak = std::make_unique<TObjOmgevingsverg>();
    zaak->FSleutel = 8;
    zaak->FModule = "W";
    zaak->FIpmType = "Omgevingsvergunning";
    zaak->FFase = "aanvraag ontvangen";
    zaak->FIpmActiviteiten->assign({"Bouwen", "Kappen", "Slopen"});
    zaak->FHeeftBezwaarBeroep = true;
    const std::string xml = Schrijf(std::move(zaak));
    // The search text is one unbroken piece, so it is only found when the three activities follow
    // each other in list order with nothing between them and their neighbours.
    EXPECT_NE(xml.find("<IPMType>Omgevingsvergunning</IPMType><IPMActiviteit>Bouwen</IPMActiviteit>"
                       "<IPMActiviteit>Kappen</IPMActiviteit><IPMActiviteit>Slopen</IPMActiviteit>"
                       "<IPMFase>aanvraag ontvangen</IPMFase>"),
              std::string::npos);
    EXPECT_EQ(Element(xml, "BezwaarBeroep"), "<BezwaarBeroep>true</BezwaarBeroep>");
    // An empty list writes no activity at all.
    auto leeg = std::make_unique<TObjOmgevingsverg>();
    EXPECT_EQ(Element(Schrijf(std::move(leeg)), "IPMActiviteit"), "");
}

ZR_DB_TEST_SUITE(AanvraagUitvoerTest);

}  // namespace
}  // namespace zr::test
