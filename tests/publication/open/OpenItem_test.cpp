// What one item publishes of its parties, read from the database on every backend: the company
// names of the privacy rule stored as the applicant's and the architect's, with and without
// OpenData_Personen.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "publication/open/UOpenDienst.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

namespace zr::test {
namespace {

using json = nlohmann::ordered_json;

// Each call makes its own service, so nothing held in a service object carries over from one
// request to the next. The id goes into the path as it stands, without escaping.
open::TOpenAntwoord Item(const std::string& id) {
    open::TOpenDienst dienst(kTestDll);
    return dienst.Behandel(
        {"GET", "/open/v1/collections/publicaties/items/" + id, "", "", "http://test"});
}

// One stored company name and the name expected in the answer while persons are not published.
// Once they are published, the stored name is expected unchanged.
struct Bedrijfsnaam {
    const char* opgeslagen;
    const char* gepubliceerd;
};

// The first three hold no letter or digit, only a dash or a blank that does not show, and are
// published as an empty text. The position counts: entry 0 becomes case B-1, entry 5 case B-6.
const Bedrijfsnaam kNamen[] = {
    {"-", ""},
    {"\xC2\xA0", ""},      // U+00A0
    {"\xE2\x80\x8B", ""},  // U+200B
    {"n.v.t.", "n.v.t."},
    {"Timmerbedrijf J. de Vries", "Timmerbedrijf J. de Vries"},
    {"Bouwbedrijf Jansen B.V.", "Bouwbedrijf Jansen B.V."},
};

// Case k has an applicant and an architect, both with the company name kNamen[k - 1].
void VulZaken(const TestDatabase& database) {
    // All the cases refer to this one kind of plan through DNSOORTPLAN 1, so it goes in before
    // them.
    database.Exec(
        "INSERT INTO TBSOORTPLAN (DNKEY, DVIPMOMS, DLPUBLICEREN) VALUES (1, 'bouwvergunning', "
        "'T')");
    for (std::size_t i = 0; i < std::size(kNamen); ++i) {
        const std::string k = std::to_string(i + 1);
        // Contact addresses get keys from 901 on, so case 1 has address 901 and the two number
        // ranges do not overlap.
        const std::string arc = std::to_string(900 + i + 1);
        // The name is quoted but not escaped, so a name with an apostrophe in kNamen would break
        // the statements below.
        const std::string naam = std::string("'") + kNamen[i].opgeslagen + "'";
        // The applicant's row hangs directly on the case key. The architect is reached in two
        // steps: the link row with code ARC names the address key, and the address row holds the
        // name and town.
        database.Exec(
            "INSERT INTO VWBOUWVERGOBJSTRSP (DNKEY, DVBOUWNR, DNSOORTPLAN, DVSOORTPLANOMS)"
            " VALUES (" +
            k + ", 'B-" + k +
            "', 1, 'Bouwen');"
            "INSERT INTO VWBOUWAVRCONTACTEN (DNKEYBOUWVERGUNNINGEN, DVAVRBEDRIJFSNAAM, DVAVRVOORL,"
            " DVAVRNAAM, DVAVRSTRAATNAAM, DVAVRHUISNUMMER, DVAVRPOSTCODE, DVAVRWOONPLAATS)"
            " VALUES (" +
            k + ", " + naam +
            ", 'J.', 'Vries', 'Dorpsstraat', '12', '1234 AB',"
            " 'Zwolle');"
            "INSERT INTO TBBOUWCONTACTENNN (DNKEYBOUWVERGUNNINGEN, DNKEYCONTACTADRESSEN,"
            " DVCODEADRESSOORT) VALUES (" +
            k + ", " + arc +
            ", 'ARC');"
            "INSERT INTO TBCONTACTADRESSEN (DNKEY, DVBEDRIJFSNAAM, DVACHTERNAAM, DVSTRAATNAAM,"
            " DVPOSTCODE, DVWOONPLAATSNAAM) VALUES (" +
            arc + ", " + naam +
            ", 'Bakker',"
            " 'Kerkweg', '1000 AA', 'Delft')");
    }
}

class OpenItem : public ::testing::TestWithParam<Backend> {};

TEST_P(OpenItem, PartiesAreTownAndCompanyNameUnlessPersonsArePublished) {
    const TestDatabase database(GetParam());
    const TestHome home(database);
    VulZaken(database);
    for (std::size_t i = 0; i < std::size(kNamen); ++i) {
        SCOPED_TRACE(kNamen[i].opgeslagen);
        const open::TOpenAntwoord antwoord = Item("B-" + std::to_string(i + 1));
        ASSERT_EQ(antwoord.status, 200) << antwoord.body;
        const json properties = json::parse(antwoord.body)["properties"];
        // The whole object is compared, so a surname or street that slips in fails the test as
        // much as a wrong name does. An ordered_json comparison also takes the order of the
        // members into account.
        EXPECT_EQ(properties["aanvrager"],
                  (json{{"bedrijfsnaam", kNamen[i].gepubliceerd}, {"plaats", "Zwolle"}}));
        EXPECT_EQ(properties["architect"],
                  (json{{"bedrijfsnaam", kNamen[i].gepubliceerd}, {"plaats", "Delft"}}));
    }
    // Only the setting changes here; the second round reads the same rows.
    ZetInstelling(database, "RuVo-Publicatielijst", "OpenData_Personen", "L", "T");
    for (std::size_t i = 0; i < std::size(kNamen); ++i) {
        SCOPED_TRACE(kNamen[i].opgeslagen);
        const json properties = json::parse(Item("B-" + std::to_string(i + 1)).body)["properties"];
        EXPECT_EQ(properties["aanvrager"]["bedrijfsnaam"], kNamen[i].opgeslagen);
        EXPECT_EQ(properties["aanvrager"]["achternaam"], "Vries");
        EXPECT_EQ(properties["aanvrager"]["straat"], "Dorpsstraat");
        // Stored as '1234 AB'; the answer leaves out the blank.
        EXPECT_EQ(properties["aanvrager"]["postcode"], "1234AB");
        EXPECT_EQ(properties["architect"]["achternaam"], "Bakker");
        EXPECT_EQ(properties["architect"]["straat"], "Kerkweg");
    }
    // One id per case: another spelling of the same key is no item.
    EXPECT_EQ(Item("B-01").status, 404);
    // Case B-1 exists, so the 404 comes from the spelling of the id and not from an absent case.
    EXPECT_EQ(Item("B-+1").status, 404);
}

INSTANTIATE_TEST_SUITE_P(Backends, OpenItem, ::testing::ValuesIn(AvailableBackends()),
                         BackendParamName);

}  // namespace
}  // namespace zr::test
