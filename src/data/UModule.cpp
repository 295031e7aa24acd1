/*
 * Holds a constant table with one descriptor per permit module, and the lookups on it. An entry
 * names the views, tables and key columns of its module, flags the phases its cases can reach and
 * points at a function that makes an empty case object of the right type. Callers either walk the
 * whole table or find an entry by its letter, with a null pointer or an exception for an unknown
 * one. The table has static storage, so the pointers and references handed out stay valid and are
 * not owned by the caller.
 */
#include "data/UModule.h"

#include <stdexcept>

#include "data/UObjHorecaverg.h"
#include "data/UObjMilieuverg.h"
#include "data/UObjOmgevingsverg.h"

namespace zr {

namespace {

// Gives each case type a plain function that fits the maakZaak pointer. T must derive from
// TObjBouwverg, and since the owner deletes the object through that base, the base needs a virtual
// destructor.
template <class T>
std::unique_ptr<TObjBouwverg> Maak() {
    return std::make_unique<T>();
}

// The order is visible outside, through Modules and ModuleLetters. Initializers must follow the
// field order of TModule, and a field left out silently becomes empty or false. Only B and O fill
// the columns of the shared case reader; M, H and W leave them empty, which makes
// TObjBouwverg::Lees skip that part. The letter and aanvraagModule are separate codes: M goes with
// "E" and H with "C". Only O has a text as its kind key. A sixth module also changes the array
// size here and in the return type of Modules.
const std::array<TModule, 5> kModules{{
    {
        .letter = 'B',
        .omschrijving = "bouw- en sloopvergunningen",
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
        .maakZaak = Maak<TObjBouwverg>,
    },
    {
        .letter = 'O',
        .omschrijving = "overige vergunningen",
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
        .maakZaak = Maak<TObjBouwverg>,
    },
    {
        .letter = 'M',
        .omschrijving = "milieuvergunningen",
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
        .maakZaak = Maak<TObjMilieuverg>,
    },
    {
        .letter = 'H',
        .omschrijving = "horecavergunningen",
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
        .maakZaak = Maak<TObjHorecaverg>,
    },
    {
        .letter = 'W',
        .omschrijving = "omgevingsvergunningen",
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
        .maakZaak = Maak<TObjOmgevingsverg>,
    },
}};

}  // namespace

const std::array<TModule, 5>& Modules() {
    return kModules;
}

// Compares the letter exactly, so 'b' yields null while 'B' finds the first entry. The letters in
// the table must stay unique, as the first match wins.
const TModule* ZoekModule(char letter) {
    for (const TModule& module : kModules) {
        if (module.letter == letter) return &module;
    }
    return nullptr;
}

// For callers to whom an unknown letter is an error; the exception text ends with the letter that
// was asked for.
const TModule& Module(char letter) {
    const TModule* module = ZoekModule(letter);
    if (module == nullptr) throw std::invalid_argument(std::string("no module ") + letter);
    return *module;
}

// Built from the table on each call, so a new descriptor shows up here without further change.
std::string ModuleLetters() {
    std::string letters;
    for (const TModule& module : kModules) letters.push_back(module.letter);
    return letters;
}

}  // namespace zr
