#include "publication/model/UHistorie.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

TEST(TBezwaarBeroep, UitspraakTekst) {
    struct Geval {
        const char* code;
        const char* tekst;
    };
    const Geval gevallen[] = {
        {"", ""},
        {"N", "Niet ontvankelijk"},
        {"n", "Niet ontvankelijk"},
        {"O", "Ongegrond"},
        {"o", "Ongegrond"},
        {"G", "Gegrond"},
        {"X", "Gegrond"},
        // Only the one-letter codes have a text of their own.
        {"NO", "Gegrond"},
    };
    for (const Geval& geval : gevallen) {
        EXPECT_EQ(TBezwaarBeroep::UitspraakTekst(geval.code), geval.tekst) << geval.code;
    }
}

}  // namespace
}  // namespace zr
