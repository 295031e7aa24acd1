#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zr {

class TObjBouwverg;

// One row of the list's table of publishable kinds: the rows of a kinds table marked for
// publication, taken when the category (0: whatever the categories) is published.
struct TSoortRij {
    char categorie;
    const char* vanToepOp;     // what the kinds apply to: the module letter, or P and the letter
    const char* tabel;         // null: the module's kinds table
    const char* sleutelkolom;  // null: the key column of the module's kinds table
    const char* extra;         // a further condition, binding `parameter` with `waarde`
    const char* parameter;
    const char* waarde;
};

// One query of the list on a module's case view: the cases of a category in the period.
struct TZaakQuery {
    char categorie;
    const char* conditie;  // on the module's case view; the municipality filter follows it
    const char* suffix;    // then this, binding `parameter` with `waarde`
    const char* parameter;
    const char* waarde;
    // The case key breaks ties, so every engine lists the same order; a date that may be NULL
    // (not the one the period filters on) puts its NULLs last on every engine, as Oracle does.
    const char* order;
};

// What the list selects of a module besides its case queries and published procedures, and
// reads ahead for its case records.
enum class TExtraSelectie {
    Geen,
    Stappen,        // decisions and draft decisions by the dates of their steps (environment)
    Toestemmingen,  // draft decisions of consents; IPM activities read ahead (planning)
};

// Everything the program knows of one module of the permit database: the names of its views,
// tables and key columns, how its case record is read, and the object that reads it. List,
// detail and the case objects take a module's names from here and nowhere else, so a module is
// added by one more descriptor (and its case object when the shared one does not fit).
struct TModule {
    char letter;  // B, O, M, H or W: the letter of the settings and the SOAP call
    std::string_view omschrijving;
    std::string_view kortNaam;  // the short caption of a filter

    // The case view, one row per case, and its columns the program looks up by.
    std::string_view zaakView;
    std::string_view soortKolom;    // the case's kind: a key of the kinds table
    std::string_view perceelKolom;  // the case's parcel address
    bool perceelNullIsNul;          // a NULL parcel key reads as 0, instead of "no location"

    // The kinds table, of which the rows marked for publication are published.
    std::string_view soortTabel;
    std::string_view soortSleutel;  // its key column, compared with soortKolom
    bool soortSleutelIsTekst;       // the key is a code text rather than an integer

    // The parties and the history of a case.
    std::string_view aanvragerView;  // the applicant of each case
    std::string_view contactTabel;   // links cases to contact addresses
    // The module's case key column in the step, advice, contact and consent tables and views.
    std::string_view moduleSleutel;
    // The module code of the case in the all-applications view VwFrmAlleAanvragen.
    std::string_view aanvraagModule;

    // Columns the shared case reader (TObjBouwverg::Lees) reads; empty for the modules whose case
    // object reads its own.
    std::string_view zaakcodeKolom;
    std::string_view soortOmsKolom;
    std::string_view werkTabel;  // the code table of the works, keyed by werkKolom
    std::string_view werkKolom;
    // The category text under which the list publishes the module's procedures; its case
    // records then are of the type of a local exemption. Empty: no published procedures.
    std::string_view procedureTekst;

    // The phases the module's cases can reach besides received, granted and refused.
    bool faseOnherroepelijk;  // final or annulled decisions (DdOnherroepelijk, DdVernietigd)
    bool faseIngetrokken;     // withdrawn applications (DdIngetrokken)
    bool faseOntwerpbesluit;  // a draft decision
    // Objection and appeal data and part permits on the case page.
    bool bezwaarEnToestemmingen;

    // The list's rows of publishable kinds and its case queries, in their order.
    std::span<const TSoortRij> soorten;
    std::span<const TZaakQuery> zaakQueries;
    TExtraSelectie extraSelectie;

    // A new, empty case record of the module.
    std::unique_ptr<TObjBouwverg> (*maakZaak)();
};

// Every module, in the order the list selects them and the "Modules" setting's letters are
// taken: B, O, M, H, W.
const std::array<TModule, 5>& Modules();
// Every module, in the order the list fills its table of publishable kinds: B, O, H, M, W.
const std::array<const TModule*, 5>& ModulesVoorSoorten();
// The module of a letter (exact, upper case); null for a letter that names no module.
const TModule* ZoekModule(char letter);
// As ZoekModule; throws std::invalid_argument for a letter that names no module.
const TModule& Module(char letter);
// The letters of every module, in the order of Modules(): "BOMHW".
std::string ModuleLetters();

}  // namespace zr
