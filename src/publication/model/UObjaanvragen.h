#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/UModule.h"
#include "data/UObjOpzoekCache.h"
#include "data/UObjVooraf.h"
#include "platform/db/DateTime.h"
#include "publication/model/UCoordinaten.h"
#include "publication/model/UObjPublicatieVerzoeken.h"

namespace zr {

// Takes over the entries of a selection in list order, a batch at a time.
using TVerzoekAfnemer = std::function<void(std::vector<std::unique_ptr<TObjPublicatieVerzoek>>)>;
// Decides of an entry, before its case record is read, whether it is read and kept: the entry's
// location is read (coordinates converted), its case record holds only its module, key and
// category. False drops the entry unread, so a caller that needs few of a long selection's
// records pays for those alone.
using TVerzoekKeuze = std::function<bool(const TObjPublicatieVerzoek&)>;

// The selection of one list call: which cases of the period are published, under which
// category, for the module and category letters copied from the worker.
class TObjaanvragen : public TObjPublicatieVerzoeken {
  public:
    // Fills the entries for the period (both days included) in the fixed order of modules,
    // categories and queries. A database error leaves with the entries found so far kept.
    void SelecteerAanvragen(TdmZaro& dm, std::string_view stelsel, DateTime van, DateTime totMet);

    // Makes one entry of the current row of TblPublAanvrVergunningen; a non-empty `soort` or
    // `ipmType` replaces what the case record read.
    void VoegAanvraagToe(char module, std::string_view tekst, char categorie,
                         std::string_view soort = {}, std::string_view ipmType = {});
    // One entry per row of the open case query and per visible kind that matches its kind column.
    void KoppelSoorten(std::string_view soortveld, char module, std::string_view tekst,
                       char categorie);
    // True when a visible kind matches the current case row's kind column.
    bool SoortGepubliceerd(std::string_view soortveld) const;
    // The procedure of the case's open step with the earliest deadline, else of its finished
    // step with the highest sequence number; 0 when there is none or the query fails. The list
    // reads the same for all cases of a query at once (TProcedureStappen).
    long long HuidigeProcedure(long long sleutel, std::string_view sleutelkolom);
    // From now on every `partij` new entries go to `afnemer` instead of staying here, so a
    // long selection never holds all its entries at once; the last, shorter batch stays for
    // the caller to take.
    void ZetAfnemer(TVerzoekAfnemer afnemer, std::size_t partij);
    // From now on only the entries `keuze` takes are read whole and kept.
    void ZetKeuze(TVerzoekKeuze keuze) { FKeuze = std::move(keuze); }

  private:
    void VulSoorten();
    void SelecteerModule(const TModule& module);
    void SelecteerProcedures(const TModule& module);
    void SelecteerMilieuStappen(const TModule& milieu);
    void SelecteerToestemmingen(const TModule& omgeving);
    void SelecteerMilieuStap(const TModule& milieu, std::string_view instelling, char categorie,
                             std::string_view suffix, const db::Params& suffixParams);
    // The period parameters followed by the municipality filter's values and `extra`.
    db::Params Parameters(bool periode, const db::Params& extra = {}) const;
    std::string ProcedureNaam(long long sleutel);
    // Reads the per-case lookups of the open case query's publishable rows beforehand, then
    // goes back to its first row.
    void LeesVooraf(const TModule& module);
    // Opens the module's case view for all `sleutels` in one query, with the municipality filter
    // and `suffix`, and reads its lookups beforehand: the row numbers of each key, in the order
    // the database returned them. Opens nothing for no keys.
    std::unordered_map<long long, std::vector<std::size_t>> OpenZaken(
        const TModule& module, const std::vector<long long>& sleutels, std::string_view suffix,
        const db::Params& suffixParams);
    // The entries of the current case row, one per visible kind that matches its kind column.
    void VoegZichtbaarToe(std::string_view soortveld, char module, std::string_view tekst,
                          char categorie);

    std::unique_ptr<TCoordinaten> FCoordinaten;  // only while SelecteerAanvragen runs
    TGemeenteFilter FGemeente;
    DateTime FVan;
    DateTime FTotMet;
    // The selection's caches; docs/architecture.md lists every cache and how long it lives.
    TOpzoekCache FCache;  // code-table descriptions, for every case record of this call
    std::unordered_map<long long, std::string> FProcedureNamen;  // for this call
    TVooraf FVooraf;           // lookups of the case query being walked; cleared after it
    TVerzoekAfnemer FAfnemer;  // none: every entry stays in FVerzoeken
    TVerzoekKeuze FKeuze;      // none: every entry is read whole
    std::size_t FPartij = 0;
};

// What one list selection asks for: the checked settings and the period of the call.
struct TLijstVraag {
    std::string modules;      // module letters, in the order of Modules()
    std::string categorieen;  // category letters, in the order of Categorieen()
    std::string stelsel;      // coordinate-system letter, "W" or "R"
    DateTime van;
    DateTime totMet;
};

// The entries of the period (both days included) in the list's order: modules, categories and
// queries in their fixed order. Each entry owns its case record (module, category, kind, dates,
// phase, all-applications info) and its location record with coordinates converted. This is
// the list without its XML; database errors propagate.
std::vector<std::unique_ptr<TObjPublicatieVerzoek>> SelecteerLijst(TdmZaro& dm,
                                                                   const TLijstVraag& vraag);
// The same entries in the same order, handed to `afnemer` in batches of at most `partij` while
// the selection runs (never an empty batch), so that they can be written and dropped before the
// rest is read. An error of `afnemer` or of the database leaves the selection.
// With `keuze`, only the entries it takes are read whole and handed on.
void SelecteerLijst(TdmZaro& dm, const TLijstVraag& vraag, const TVerzoekAfnemer& afnemer,
                    std::size_t partij, TVerzoekKeuze keuze = {});

}  // namespace zr
