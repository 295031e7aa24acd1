#pragma once

#include <string>
#include <string_view>

#include "platform/db/Dataset.h"
#include "platform/db/DateTime.h"

namespace zr {

// The history records of one case. Each copies the current row of a dataset; a NULL text
// reads as empty and a NULL date as the date 0. Database and conversion errors propagate.

// One completed procedure step.
struct TToetsing {
    std::string FProcedureNaam;
    std::string FOmschrijving;
    DateTime FDatumAfgehandeld;

    void Lees(const db::Dataset& dataset);
};

// One advice of an advisory body; the flag text is kept as stored.
struct TAdvies {
    std::string FInstantie;
    std::string FWaarde;
    DateTime FDatum;

    void Lees(const db::Dataset& dataset);
};

// One part permit of an environmental-planning case.
struct TToestemming {
    std::string FNaam;
    std::string FWerkzaamheden;

    void Lees(const db::Dataset& dataset);
};

// Objection and appeal dates and rulings of an environmental-planning case, read from its case
// row. The higher appeal has dates only; its ruling is not registered as a code.
struct TBezwaarBeroep {
    DateTime FBezwaarIngediend;
    DateTime FBezwaarUitspraakDatum;
    std::string FBezwaarUitspraak;
    DateTime FBeroepRbIngediend;
    DateTime FBeroepRbUitspraakDatum;
    std::string FBeroepRbUitspraak;
    DateTime FBeroepRvSIngediend;
    DateTime FBeroepRvSUitspraakDatum;

    void Lees(const db::Dataset& dataset);

    // The ruling text of a decision code: "" for an empty code, N (either case) "Niet
    // ontvankelijk", O (either case) "Ongegrond", any other code "Gegrond".
    static std::string UitspraakTekst(std::string_view code);
};

}  // namespace zr
