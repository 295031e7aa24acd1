/*
 * Produces the list of database tables and views, with their columns, that the service's
 * statements read. A fixed table of rules holds the names, some of them written as placeholders
 * that point at a field of a module's descriptor. On the first request the rules are walked once,
 * the placeholders are replaced by the descriptors' real names, one applicant view per module is
 * added, and everything is sorted. The result is kept for the rest of the program, so later
 * changes to a descriptor would not show in it.
 */
#include "data/UCatalogus.h"

#include <algorithm>
#include <stdexcept>

#include "data/UModule.h"

namespace zr {

namespace {

// What the statements of the list, the detail and the set-up read, column by column; a table
// read with "select *" lists every column the service may take from it. A module's own views,
// tables and key columns are written "@<letter>.<field>" and taken from its descriptor;
// "@*.<field>" stands for that field of every module (the history views that the detail of every
// module reads point at the case through each module's key column). Kept in step with the
// statements by the test that runs them all under SQLite's authorizer.
struct Regel {
    // May be a plain name or "@<letter>.<field>". The form "@*." is expanded for columns only; as
    // an object name it would be looked up as a module with the letter "*".
    const char* naam;
    std::vector<const char*> kolommen;
};

// Every module's applicant view has the same columns besides the module's own key.
const std::vector<const char*> kAanvragerKolommen = {
    "DVAVRBEDRIJFSNAAM", "DVAVRHUISLETTER", "DVAVRHUISNRTOEV", "DVAVRHUISNUMMER",
    "DVAVRNAAM",         "DVAVRPOSTCODE",   "DVAVRSTRAATNAAM", "DVAVRTUSSENV",
    "DVAVRVOORL",        "DVAVRWOONPLAATS"};

// The order of rules and columns here is free, because the finished catalogue is sorted after the
// names are resolved. A placeholder is not checked when this table is built but when the catalogue
// is first asked for, so a mistyped field name shows up only then, as an exception. The table is
// filled during the program's static initialisation, so the catalogue must not be requested from a
// static initialiser in another source file, which may run earlier.
const std::vector<Regel> kRegels = {
    {"TB33GEMEENTE", {"DVGEMEENTECODE", "DVOMSCHRIJVING"}},
    {"TBAARDBESLUIT", {"DLVERLEEND", "DVCODE"}},
    {"@B.contactTabel", {"@B.moduleSleutel", "DNKEYCONTACTADRESSEN", "DVCODEADRESSOORT"}},
    {"TBBOUWWERKZ", {"DNKEY", "DVOMSCHRIJVING"}},
    {"TBCONTACTADRESSEN",
     {"DNKEY", "DVACHTERNAAM", "DVBEDRIJFSNAAM", "DVHUISLETTER", "DVHUISNUMMER",
      "DVHUISNUMMERTOEVOEGING", "DVPOSTCODE", "DVSTRAATNAAM", "DVVOORLETTERS", "DVVOORVOEGSEL",
      "DVWOONPLAATSNAAM"}},
    {"TBHORAARDBESLUIT", {"DVCODE", "DVOMSCHRIJVING"}},
    {"@H.contactTabel", {"DNKEYCONTACTADRESSEN", "@H.moduleSleutel", "DVCODEADRESSOORT"}},
    {"TBHORSRTONDERNEMING", {"DNKEY", "DVOMSCHRIJVING"}},
    {"TBINITIALISATIE",
     {"D1LOGIC", "DDDATUM", "DFNUMBER1", "DFNUMBER2", "DVINFO", "DVITEM", "DVSECTIE", "DVSTRING"}},
    {"@M.contactTabel", {"DNKEYCONTACTADRESSEN", "@M.moduleSleutel", "DVCODEADRESSOORT"}},
    {"@W.contactTabel", {"DNKEYCONTACTADRESSEN", "@W.moduleSleutel", "DVCODEADRESSOORT"}},
    {"@O.contactTabel", {"DNKEYCONTACTADRESSEN", "@O.moduleSleutel", "DVCODEADRESSOORT"}},
    {"TBOVWERKZ", {"DNKEY", "DVOMSCHRIJVING"}},
    {"TBPERCEELADRESSEN", {"DNKEY", "DNXCOORDINAAT", "DNYCOORDINAAT", "DVGMLPOLYGOON"}},
    {"TBPROCEDURES", {"DLPUBLICEREN", "DNKEY", "DNVOLGNR", "DVPROCNAAM", "DVVANTOEPOP"}},
    {"@H.soortTabel", {"DLPUBLICEREN", "DNKEY", "DVIPMOMS"}},
    {"@M.soortTabel", {"DLPUBLICEREN", "DNKEY", "DVIPMOMS", "DVOMSCHRIJVING"}},
    {"@W.soortTabel", {"DLPUBLICEREN", "DNKEY", "DVIPMOMS", "DVSOORTPROC"}},
    {"@O.soortTabel", {"DLPUBLICEREN", "DVCODE", "DVIPMOMS"}},
    {"@B.soortTabel", {"DLPUBLICEREN", "DNKEY", "DVIPMOMS"}},
    {"TBSRTTOESTEMMING", {"DNKEY", "DVIPMACTIVITEIT"}},
    {"TBTERMIJNBEWSTAPPEN",
     {"DDAFGEHANDELD", "DDDEADLINE", "DLINGEBRUIK", "@B.moduleSleutel", "@M.moduleSleutel",
      "DNKEYORGPROCEDURE", "@O.moduleSleutel", "DNVOLGNR", "DVTERMIJNOMSCHRIJVING",
      "DVVOORWAARDEJN"}},
    {"TBTOESTEMMINGEN", {"@W.moduleSleutel", "DNKEYSRTTOESTEMMING"}},
    {"VWADM_DATABASE_INFO", {"DATABASEVERSIE"}},
    {"VWADM_VIEWS", {"DVNAAM"}},
    {"@B.zaakView", {"DDBESLUITDATUM",  "DDINGETROKKEN",   "DDONTVANGSTDATUM",
                     "DDPUBLAANVRG",    "DDPUBLPROC",      "DNKEY",
                     "DNKEYBOUWWERKZ",  "DNPERCEELKEY",    "@B.soortKolom",
                     "DVAARDBESLUIT",   "DVBOUWNR",        "DVCODEAARDBESLUIT",
                     "DVDEFKADGEM",     "DVGEMCODE",       "DVIDENTIFICATIECODE",
                     "DVOBJHUISLETTER", "DVOBJHUISNRINFO", "DVOBJHUISNRTOEVOEG",
                     "DVOBJHUISNUMMER", "DVOBJPLAATS",     "DVOBJPOSTCODE",
                     "DVOBJSTRAAT",     "DVPERCEELNUMMER", "DVPUBLBOUWWERK",
                     "DVSECTIE",        "DVSOORTPLANOMS"}},
    {"VWADVIES_INSTANTIE",
     {"DDADVIESDATUM", "DLADVIESPOSITIEF", "DVOMSCHRADVIESINSTANTIE", "@*.moduleSleutel"}},
    {"VWFRMALLEAANVRAGEN",
     {"DLBEZWAARBEROEP", "DNKEYMODULE", "DVDMSZAAKCODE", "DVINRICHTINGNAAM", "DVMODULE",
      "DVOLONUMMER", "DVSTATUS"}},
    {"VWFRMLOKATIES", {"DNKEYPERCEELADRESSEN", "DVGEMEENTEID", "DVGEMEENTENAAM"}},
    {"VWFRMTERMIJNBEWSTAPPEN",
     {"DDTRMAFGEHANDELD", "DLFATAAL", "DLINGEBRUIK", "DNTRMVOLGNR", "DVTRMOMSCHRIJVING",
      "DVTRMPROCEDURENAAM", "DVTRMVOORWJN", "@*.moduleSleutel"}},
    {"@H.zaakView",
     {"DDAANVRAAGDATUM",
      "DDDATUMBESLUIT",
      "DNKEY",
      "DNKEYPERCEELADRESSEN",
      "DNKEYSOORTONDERNEMING",
      "@H.soortKolom",
      "DVCODEAARDBESLUIT",
      "DVDEFKADGEM",
      "DVGEMCODE",
      "DVIDENTIFICATIECODE",
      "DVOBJHUISLETTER",
      "DVOBJHUISNRINFO",
      "DVOBJHUISNRTOEVOEG",
      "DVOBJHUISNUMMER",
      "DVOBJPLAATS",
      "DVOBJPOSTCODE",
      "DVOBJSTRAAT",
      "DVPERCEELNUMMER",
      "DVSECTIE",
      "DVSOORTHORVERGOMS",
      "DVVERGNUMMER",
      "DVZAAKNAAM"}},
    {"@M.zaakView", {"DDBESLUITDATUM",     "DDINGETROKKEN",   "DDONTVANGSTDATUM",
                     "DDPUBLAANVRG",       "DNKEY",           "DNKEYPERCEELADRESSEN",
                     "@M.soortKolom",      "DVAARDBESLUIT",   "DVCODEAARDBESLUIT",
                     "DVDEFKADGEM",        "DVGEMCODE",       "DVIDENTIFICATIECODE",
                     "DVINRICHTINGNAAM",   "DVOBJHUISLETTER", "DVOBJHUISNRINFO",
                     "DVOBJHUISNRTOEVOEG", "DVOBJHUISNUMMER", "DVOBJPLAATS",
                     "DVOBJPOSTCODE",      "DVOBJSTRAAT",     "DVPERCEELNUMMER",
                     "DVPUBLBOUWWERK",     "DVSECTIE",        "DVSOORTVERGOMS",
                     "DVVERGNUMMER",       "DVWERKZAAMHEID"}},
    {"@W.zaakView",
     {"DDAANVRAAG",
      "DDBESCHVERZONDEN",
      "DDBESLUITDATUM",
      "DDBEZWBESLUIT",
      "DDINDIENINGBEZWAAR",
      "DDINGETROKKEN",
      "DDONHERROEPELIJK",
      "DDONTWERPBESL",
      "DDPUBLAANVRG",
      "DDRBINDIENINGBEROEP",
      "DDRBUITSPRAAK",
      "DDRVSINDIENINGBEROEP",
      "DDRVSUITSPRAAK",
      "DDVERNIETIGD",
      "DNKEY",
      "DNKEYPERCEELADRESSEN",
      "@W.soortKolom",
      "DVAANVRAAGNAAM",
      "DVAARDBESLUIT",
      "DVBEZWAARDBESL",
      "DVCODEAARDBESLUIT",
      "DVDEFKADGEM",
      "DVGEMCODE",
      "DVIDENTIFICATIECODE",
      "DVOBJHUISLETTER",
      "DVOBJHUISNRINFO",
      "DVOBJHUISNRTOEVOEG",
      "DVOBJHUISNUMMER",
      "DVOBJPLAATS",
      "DVOBJPOSTCODE",
      "DVOBJSTRAAT",
      "DVPERCEELNUMMER",
      "DVRBAARDBESL",
      "DVSECTIE",
      "DVSOORTAANVRAAG",
      "DVSOORTPROC",
      "DVZAAKCODE"}},
    {"@O.zaakView", {"DDBESLUITDATUM",    "DDINGETROKKEN",       "DDONTVANGSTDATUM",
                     "DDPUBLAANVRG",      "DDPUBLPROC",          "DNKEY",
                     "DNKEYOVWERKZ",      "DNPERCEELKEY",        "DVAARDBESLUIT",
                     "DVCODEAARDBESLUIT", "@O.soortKolom",       "DVDEFKADGEM",
                     "DVGEMCODE",         "DVIDENTIFICATIECODE", "DVOBJHUISLETTER",
                     "DVOBJHUISNRINFO",   "DVOBJHUISNRTOEVOEG",  "DVOBJHUISNUMMER",
                     "DVOBJPLAATS",       "DVOBJPOSTCODE",       "DVOBJSTRAAT",
                     "DVPERCEELNUMMER",   "DVPUBLBOUWWERK",      "DVSECTIE",
                     "DVSOORTVERGOMS",    "DVVERGUNNINGSNR"}},
    {"VWTOESTEMMINGEN",
     {"DDINGETROKKEN", "DDPUBLPROC", "@W.moduleSleutel", "DVTOESTEMMINGNAAM", "DVWERKZAAMHEDEN"}},
};

// A name of the catalogue: itself, or the descriptor field "@<letter>.<field>" names.
std::string Naam(std::string_view naam) {
    // The test for empty comes first because front() on an empty view is undefined behaviour.
    if (naam.empty() || naam.front() != '@') return std::string(naam);
    // The letter is the second character, so "@B.zaakView" asks for the descriptor of module B. A
    // lone "@" makes at() throw std::out_of_range.
    const TModule& module = Module(naam.at(1));
    // Skips "@", the letter and the dot: "@B.zaakView" leaves "zaakView". The third character is
    // dropped without a look at what it is, so the module part must be exactly one letter long.
    const std::string_view veld = naam.substr(3);
    // Each descriptor field that a rule may name needs its own line in this chain; a new kind of
    // placeholder starts here. The comparison is exact, including case.
    if (veld == "zaakView") return std::string(module.zaakView);
    if (veld == "soortTabel") return std::string(module.soortTabel);
    if (veld == "soortKolom") return std::string(module.soortKolom);
    if (veld == "aanvragerView") return std::string(module.aanvragerView);
    if (veld == "contactTabel") return std::string(module.contactTabel);
    if (veld == "moduleSleutel") return std::string(module.moduleSleutel);
    // Reached for a misspelled field and also for "@B." with nothing after the dot. The error
    // leaves through Catalogus while its static is being initialised, so that static stays
    // uninitialised and the next call builds, and fails, again.
    throw std::logic_error("the catalogue names an unknown descriptor field: " + std::string(naam));
}

}  // namespace

// Returns a reference to one shared list that lives until the program ends. The language runs the
// initialiser of a local static once even when several threads arrive together; the others wait
// for it, and afterwards the list is only read.
const std::vector<TCatalogusObject>& Catalogus() {
    static const std::vector<TCatalogusObject> catalogus = [] {
        std::vector<TCatalogusObject> objecten;
        for (const Regel& regel : kRegels) {
            TCatalogusObject object{Naam(regel.naam), {}};
            for (const std::string_view kolom : regel.kolommen) {
                // A wildcard column becomes one column per module, so a single entry in the rule
                // can yield several in the object. Nothing removes duplicates: two modules with
                // the same key column would list it twice.
                if (kolom.starts_with("@*.")) {
                    for (const TModule& module : Modules()) {
                        // Rewrites the wildcard as an ordinary placeholder and lets Naam resolve
                        // it. For "@*.moduleSleutel" and letter B, substr(2) is ".moduleSleutel",
                        // which gives "@B.moduleSleutel".
                        object.kolommen.push_back(Naam("@" + std::string(1, module.letter) +
                                                       std::string(kolom.substr(2))));
                    }
                } else {
                    object.kolommen.push_back(Naam(kolom));
                }
            }
            objecten.push_back(std::move(object));
        }
        // The applicant views have no rule in the table above, as they differ only in name and key
        // column. A module added to Modules() therefore gets its applicant view here without
        // further work, while its case view, contact table and type table still need rules of
        // their own.
        for (const TModule& module : Modules()) {
            TCatalogusObject object{std::string(module.aanvragerView), {}};
            for (const char* kolom : kAanvragerKolommen) object.kolommen.emplace_back(kolom);
            object.kolommen.emplace_back(module.moduleSleutel);
            objecten.push_back(std::move(object));
        }
        // Sorting has to wait until here: the real names are known only after the placeholders are
        // resolved, and "@B.moduleSleutel" says nothing about where its column belongs. The order
        // is by character code, so upper case comes before lower case.
        for (TCatalogusObject& object : objecten)
            std::sort(object.kolommen.begin(), object.kolommen.end());
        // Compares names only. Objects are not merged, so if two descriptors gave the same view or
        // table, both entries would remain, next to each other and in no fixed order, since
        // std::sort is not stable.
        std::sort(
            objecten.begin(), objecten.end(),
            [](const TCatalogusObject& a, const TCatalogusObject& b) { return a.naam < b.naam; });
        return objecten;
    }();
    return catalogus;
}

}  // namespace zr
