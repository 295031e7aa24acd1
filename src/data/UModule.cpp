/*
 * Describes the five modules of the permit database as constant data: view, table and column
 * names, SQL fragments for publishable kinds and dated cases, and a factory for the case record.
 * The descriptors hold spans over the small arrays above them, so those arrays need static
 * storage. No SQL runs here; callers fetch a descriptor by order or by letter and build their
 * statements from its fragments, each with its parameter name and value. Module() turns the null
 * of ZoekModule() into an exception, and ModulesVoorSoorten() relies on it to offer the same
 * descriptors in another order.
 */
#include "data/UModule.h"

#include <stdexcept>

#include "data/UCategorie.h"
#include "data/UObjHorecaverg.h"
#include "data/UObjMilieuverg.h"
#include "data/UObjOmgevingsverg.h"

namespace zr {

namespace {

// Lets a descriptor create its record through a plain function pointer. T must be TObjBouwverg or
// derive publicly from it, as the unique_ptr is converted to one of the base; deletion then goes
// through the base, which needs a virtual destructor for a derived T.
template <class T>
std::unique_ptr<TObjBouwverg> Maak() {
    return std::make_unique<T>();
}

// The nulls in the first row stand for this module's own TBSOORTPLAN and DNKEY. The second row
// reads TBPROCEDURES, which the O rows query too, so :VanToepOp is bound to B to take this
// module's procedures alone. The extra text starts with " and ", so it has to follow an existing
// condition.
constexpr TSoortRij kSoortenBouw[] = {
    {0, "B", nullptr, nullptr, "", nullptr, nullptr},
    {kCategorieProcedures, "PB", "TBPROCEDURES", "DNVOLGNR", " and DvvanToepOp = :VanToepOp",
     "VanToepOp", "B"},
};
// Building and other permits are listed by the same dates.
constexpr TZaakQuery kZaakQueriesVergunning[] = {
    {kCategorieAanvragen, "DDPUBLAANVRG >= :DatumVan and DDPUBLAANVRG <= :DatumTm ", "", nullptr,
     nullptr,
     " order by case when DDONTVANGSTDATUM is null then 1 else 0 end, DDONTVANGSTDATUM, DNKEY"},
    {kCategorieBesluiten,
     "DDBESLUITDATUM is not null and DDBESLUITDATUM >= :DatumVan and DDBESLUITDATUM <= :DatumTm ",
     "", nullptr, nullptr, " order by DDBESLUITDATUM, DNKEY"},
};

// The label PO keeps a DNVOLGNR key from TBPROCEDURES apart from a DVCODE key of TBSOORTOVVERG,
// which is labelled O.
constexpr TSoortRij kSoortenOverig[] = {
    {0, "O", nullptr, nullptr, "", nullptr, nullptr},
    {kCategorieProcedures, "PO", "TBPROCEDURES", "DNVOLGNR", " and DvvanToepOp = :VanToepOp",
     "VanToepOp", "O"},
};

// Splits one kinds table on its description: kinds with "melding" in it need category M to be
// published, the others are taken whatever the categories. The M constant in the first field is
// the category, the "M" in the second is the module letter.
constexpr TSoortRij kSoortenMilieu[] = {
    {0, "M", nullptr, nullptr, " and DvOmschrijving not like :Melding", "Melding", "%melding%"},
    {kCategorieMeldingen, "M", nullptr, nullptr, " and DvOmschrijving like :Melding", "Melding",
     "%melding%"},
};
// Repeats the split of the kinds on the case view, through DvSoortVergOms; keep both patterns
// equal, or cases and kinds are divided differently. Decisions have no query here because
// TExtraSelectie::Stappen selects them. The period tests DDPUBLAANVRG but the order uses
// DDONTVANGSTDATUM, so a selected case may lack its sort date: 5 March, NULL and 3 March get flags
// 0, 1 and 0 and are listed as 3 March, 5 March, NULL.
constexpr TZaakQuery kZaakQueriesMilieu[] = {
    {kCategorieAanvragen, "DDPUBLAANVRG >= :DatumVan and DDPUBLAANVRG <= :DatumTm ",
     " and DvSoortVergOms not like :Melding ", "Melding", "%melding%",
     " order by case when DDONTVANGSTDATUM is null then 1 else 0 end, DDONTVANGSTDATUM, DNKEY"},
    {kCategorieMeldingen, "DDPUBLAANVRG >= :DatumVan and DDPUBLAANVRG <= :DatumTm ",
     " and DvSoortVergOms like :Melding ", "Melding", "%melding%",
     " order by case when DDONTVANGSTDATUM is null then 1 else 0 end, DDONTVANGSTDATUM, DNKEY"},
};

// One row without a condition is enough, since this module has no notification query that would
// call for a split of its kinds.
constexpr TSoortRij kSoortenHoreca[] = {
    {0, "H", nullptr, nullptr, "", nullptr, nullptr},
};
// Each query sorts on the date it filters on. A NULL date fails the period test and never reaches
// the sort, so the order needs no NULL flag.
constexpr TZaakQuery kZaakQueriesHoreca[] = {
    {kCategorieAanvragen, "DDAANVRAAGDATUM >= :DatumVan and DDAANVRAAGDATUM <= :DatumTm ", "",
     nullptr, nullptr, " order by DDAANVRAAGDATUM, DNKEY"},
    {kCategorieBesluiten,
     "DDDATUMBESLUIT is not null and DDDATUMBESLUIT >= :DatumVan and DDDATUMBESLUIT <= :DatumTm ",
     "", nullptr, nullptr, " order by DDDATUMBESLUIT, DNKEY"},
};

// The split goes by an exact code instead of a text pattern. The bound "M" is a value of
// DvSoortProc, not the module letter, which is W.
constexpr TSoortRij kSoortenOmgeving[] = {
    {0, "W", nullptr, nullptr, " and DvSoortProc <> :SoortProc", "SoortProc", "M"},
    {kCategorieMeldingen, "W", nullptr, nullptr, " and DvSoortProc = :SoortProc", "SoortProc", "M"},
};
// Category V has two queries, by decision date and by withdrawal date. For a period of 1 to 31
// January, a case decided on the 10th and withdrawn on the 20th, with a SoortProc other than M,
// meets both. The procedures query binds no SoortProc, so a draft decision date in the period is
// enough there, whatever the code.
constexpr TZaakQuery kZaakQueriesOmgeving[] = {
    {kCategorieAanvragen, "DDPUBLAANVRG >= :DatumVan and DDPUBLAANVRG <= :DatumTm ",
     " and DvSoortProc <> :SoortProc ", "SoortProc", "M",
     " order by case when DDAANVRAAG is null then 1 else 0 end, DDAANVRAAG, DNKEY"},
    {kCategorieBesluiten,
     "DDBESLUITDATUM is not null and DDBESLUITDATUM >= :DatumVan and DDBESLUITDATUM <= :DatumTm ",
     " and DvSoortProc <> :SoortProc ", "SoortProc", "M", " order by DDBESLUITDATUM, DNKEY"},
    {kCategorieBesluiten,
     "DDINGETROKKEN is not null and DDINGETROKKEN >= :DatumVan and DDINGETROKKEN <= :DatumTm ",
     " and DvSoortProc <> :SoortProc ", "SoortProc", "M", " order by DDINGETROKKEN, DNKEY"},
    {kCategorieProcedures, "DDONTWERPBESL >= :DatumVan and DDONTWERPBESL <= :DatumTm ", "", nullptr,
     nullptr, " order by DDONTWERPBESL, DNKEY"},
    {kCategorieMeldingen, "DDPUBLAANVRG >= :DatumVan and DDPUBLAANVRG <= :DatumTm ",
     " and DvSoortProc = :SoortProc ", "SoortProc", "M",
     " order by case when DDAANVRAAG is null then 1 else 0 end, DDAANVRAAG, DNKEY"},
};

// The order here is the order of Modules() and ModuleLetters(). Do not derive aanvraagModule from
// the letter: M has code E and H has code C. A filled procedureTekst goes with a TBPROCEDURES row
// in the module's kinds, as for B and O; change the two together. Designated initialisers must
// follow the field order of TModule.
const std::array<TModule, 5> kModules{{
    {
        .letter = 'B',
        .omschrijving = "bouw- en sloopvergunningen",
        .kortNaam = "Bouw/sloop",
        .zaakView = "VWBOUWVERGOBJSTRSP",
        .soortKolom = "DNSOORTPLAN",
        .perceelKolom = "DNPERCEELKEY",
        .perceelNullIsNul = false,
        .soortTabel = "TBSOORTPLAN",
        .soortSleutel = "DNKEY",
        .soortSleutelIsTekst = false,
        .aanvragerView = "VWBOUWAVRCONTACTEN",
        .contactTabel = "TBBOUWCONTACTENNN",
        .moduleSleutel = "DNKEYBOUWVERGUNNINGEN",
        .aanvraagModule = "B",
        .zaakcodeKolom = "DVBOUWNR",
        .soortOmsKolom = "DVSOORTPLANOMS",
        .werkTabel = "TBBOUWWERKZ",
        .werkKolom = "DNKEYBOUWWERKZ",
        .procedureTekst = "Procedures bouw",
        .faseOnherroepelijk = false,
        .faseIngetrokken = true,
        .faseOntwerpbesluit = false,
        .bezwaarEnToestemmingen = false,
        .soorten = kSoortenBouw,
        .zaakQueries = kZaakQueriesVergunning,
        .extraSelectie = TExtraSelectie::Geen,
        .maakZaak = Maak<TObjBouwverg>,
    },
    {
        .letter = 'O',
        .omschrijving = "overige vergunningen",
        .kortNaam = "Overig",
        .zaakView = "VWOVVERGSTRAAT",
        .soortKolom = "DVCODESOORTOVVERG",
        .perceelKolom = "DNPERCEELKEY",
        .perceelNullIsNul = false,
        .soortTabel = "TBSOORTOVVERG",
        .soortSleutel = "DVCODE",
        .soortSleutelIsTekst = true,
        .aanvragerView = "VWOVAVRCONTACTEN",
        .contactTabel = "TBOVCONTACTENNN",
        .moduleSleutel = "DNKEYOVVERGUNNINGEN",
        .aanvraagModule = "O",
        .zaakcodeKolom = "DVVERGUNNINGSNR",
        .soortOmsKolom = "DVSOORTVERGOMS",
        .werkTabel = "TBOVWERKZ",
        .werkKolom = "DNKEYOVWERKZ",
        .procedureTekst = "Procedures overig",
        .faseOnherroepelijk = false,
        .faseIngetrokken = true,
        .faseOntwerpbesluit = false,
        .bezwaarEnToestemmingen = false,
        .soorten = kSoortenOverig,
        .zaakQueries = kZaakQueriesVergunning,
        .extraSelectie = TExtraSelectie::Geen,
        .maakZaak = Maak<TObjBouwverg>,
    },
    {
        .letter = 'M',
        .omschrijving = "milieuvergunningen",
        .kortNaam = "Milieu",
        .zaakView = "VWMILVERGOBJSTRAAT",
        .soortKolom = "DNKEYSOORTMILVERG",
        .perceelKolom = "DNKEYPERCEELADRESSEN",
        .perceelNullIsNul = true,
        .soortTabel = "TBSOORTMILVERG",
        .soortSleutel = "DNKEY",
        .soortSleutelIsTekst = false,
        .aanvragerView = "VWMILVERGAVRCONTACTEN",
        .contactTabel = "TBMILVERGCONTACTENNN",
        .moduleSleutel = "DNKEYMILVERGUNNINGEN",
        .aanvraagModule = "E",
        .zaakcodeKolom = {},
        .soortOmsKolom = {},
        .werkTabel = {},
        .werkKolom = {},
        .procedureTekst = {},
        .faseOnherroepelijk = false,
        .faseIngetrokken = true,
        .faseOntwerpbesluit = true,
        .bezwaarEnToestemmingen = false,
        .soorten = kSoortenMilieu,
        .zaakQueries = kZaakQueriesMilieu,
        .extraSelectie = TExtraSelectie::Stappen,
        .maakZaak = Maak<TObjMilieuverg>,
    },
    {
        .letter = 'H',
        .omschrijving = "horecavergunningen",
        .kortNaam = "Horeca",
        .zaakView = "VWHORECAVERGSTRAAT",
        .soortKolom = "DNKEYSOORTVERG",
        .perceelKolom = "DNKEYPERCEELADRESSEN",
        .perceelNullIsNul = true,
        .soortTabel = "TBSOORTHORVERG",
        .soortSleutel = "DNKEY",
        .soortSleutelIsTekst = false,
        .aanvragerView = "VWHORECAAVRCONTACTEN",
        .contactTabel = "TBHORECACONTACTENNN",
        .moduleSleutel = "DNKEYHORECAVERGUNNINGEN",
        .aanvraagModule = "C",
        .zaakcodeKolom = {},
        .soortOmsKolom = {},
        .werkTabel = {},
        .werkKolom = {},
        .procedureTekst = {},
        .faseOnherroepelijk = false,
        .faseIngetrokken = false,
        .faseOntwerpbesluit = false,
        .bezwaarEnToestemmingen = false,
        .soorten = kSoortenHoreca,
        .zaakQueries = kZaakQueriesHoreca,
        .extraSelectie = TExtraSelectie::Geen,
        .maakZaak = Maak<TObjHorecaverg>,
    },
    {
        .letter = 'W',
        .omschrijving = "omgevingsvergunningen",
        .kortNaam = "Omgeving",
        .zaakView = "VWOMGVERGOBJSTRAAT",
        .soortKolom = "DNKEYSOORTOMGVERG",
        .perceelKolom = "DNKEYPERCEELADRESSEN",
        .perceelNullIsNul = true,
        .soortTabel = "TBSOORTOMGVERG",
        .soortSleutel = "DNKEY",
        .soortSleutelIsTekst = false,
        .aanvragerView = "VWOMGAVRCONTACTEN",
        .contactTabel = "TBOMGVERGCONTACTENNN",
        .moduleSleutel = "DNKEYOMGVERGUNNINGEN",
        .aanvraagModule = "W",
        .zaakcodeKolom = {},
        .soortOmsKolom = {},
        .werkTabel = {},
        .werkKolom = {},
        .procedureTekst = {},
        .faseOnherroepelijk = true,
        .faseIngetrokken = true,
        .faseOntwerpbesluit = true,
        .bezwaarEnToestemmingen = true,
        .soorten = kSoortenOmgeving,
        .zaakQueries = kZaakQueriesOmgeving,
        .extraSelectie = TExtraSelectie::Toestemmingen,
        .maakZaak = Maak<TObjOmgevingsverg>,
    },
}};

}  // namespace

const std::array<TModule, 5>& Modules() {
    return kModules;
}

// The pointers lead into kModules, which lives as long as the program, so callers may keep them
// but must not delete them.
const std::array<const TModule*, 5>& ModulesVoorSoorten() {
    // Filled once, at the first call, with concurrent callers waiting for it. The string must hold
    // exactly as many letters as the array has places: a sixth would write past the end, a missing
    // one would leave a null pointer. A letter without a descriptor makes Module() throw, and the
    // next call tries again.
    static const std::array<const TModule*, 5> volgorde = [] {
        std::array<const TModule*, 5> modules{};
        std::size_t i = 0;
        for (const char letter : std::string_view("BOHMW")) modules[i++] = &Module(letter);
        return modules;
    }();
    return volgorde;
}

// The match is exact: 'B' gives the first descriptor, 'b' gives null, so callers must test the
// result before using it.
const TModule* ZoekModule(char letter) {
    for (const TModule& module : kModules) {
        if (module.letter == letter) return &module;
    }
    return nullptr;
}

// The message ends with the letter asked for: Module('X') throws "no module X".
const TModule& Module(char letter) {
    const TModule* module = ZoekModule(letter);
    if (module == nullptr) throw std::invalid_argument(std::string("no module ") + letter);
    return *module;
}

// Built from the table, so a new descriptor's letter appears here by itself, whereas the string in
// ModulesVoorSoorten() has to be extended by hand.
std::string ModuleLetters() {
    std::string letters;
    for (const TModule& module : kModules) letters.push_back(module.letter);
    return letters;
}

}  // namespace zr
