/*
 * Checks that a new contact address starts empty and that its postcode is stored unchanged, in
 * contrast with the normalising done for parcel addresses.
 */
#include "data/UObjContactadres.h"

#include <gtest/gtest.h>

#include "data/UObjPerceeladres.h"

namespace zr {
namespace {

TEST(TObjContactadres, NewContactIsEmpty) {
    const TObjContactadres contact;
    // Pointers to the members avoid copying nine strings.
    for (const std::string* veld :
         {&contact.FAchternaam, &contact.FVoorletters, &contact.FTussenvoegsel,
          &contact.FBedrijfsnaam, &contact.FStraat, &contact.FHuisnummer, &contact.FHuisletter,
          &contact.FHuisnrToevoeging, &contact.FPlaats}) {
        EXPECT_TRUE(veld->empty());
    }
    EXPECT_TRUE(contact.Postcode().empty());
}

// A party's postcode is shown as the party wrote it; only a parcel address is normalised.
TEST(TObjContactadres, PostcodeIsKeptAsStored) {
    struct Geval {
        const char* invoer;
        const char* perceeladres;
    };
    // The third column shows what the parcel rule would have made of the same input. It sets
    // letters in capitals and puts a blank after the fourth character, so "1234ab" becomes "1234
    // AB". It would also split the foreign code "B-1000" into "B-10 00", which is why a contact
    // keeps its own text.
    const Geval gevallen[] = {
        {"1234ab", "1234 AB"}, {"1234 ab", "1234 AB"}, {" 1234AB ", " 123 4A"}, {"", ""},
        {"B-1000", "B-10 00"},
    };
    for (const Geval& geval : gevallen) {
        TObjContactadres contact;
        contact.ZetPostcode(geval.invoer);
        EXPECT_EQ(contact.Postcode(), geval.invoer);
        EXPECT_EQ(TObjPerceeladres::NormaliseerPostcode(geval.invoer), geval.perceeladres)
            << geval.invoer;
    }
}

TEST(TObjContactadres, ZetPostcodeReplacesThePreviousValue) {
    TObjContactadres contact;
    contact.ZetPostcode("9999 ZZ");
    contact.ZetPostcode("1000aa");
    EXPECT_EQ(contact.Postcode(), "1000aa");
}

}  // namespace
}  // namespace zr
