/*
 * Turns a period and its filters into the list's items, whole or one page at a time. Both ways
 * start with Controleer, which fills in open bounds and has the period checked; a refusal returns
 * the problem and no items. Selecteer then loads the list, groups it with Groepeer and drops what
 * lies outside the box. SelecteerPagina gives the model two callbacks on one TPaginaKeuze, which
 * groups, tests and counts entry by entry. Both must agree on which cases count and in what order,
 * or a page would not match the full selection.
 */
#include "publication/open/UOpenSelectie.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "publication/open/UOpenAanroep.h"

namespace zr::open {

namespace {

std::string Weigering(int code) {
    switch (code) {
        case 300:
            return "the period cannot be read";
        case 711:
            return "the period starts before the first day that is published";
        default:
            return "the publication service cannot serve the list now";
    }
}

// The entries of a list taken in batches of this many while the selection runs.
constexpr std::size_t kPartij = 256;

// A case of the selection by its module and key.
struct TZaakSleutel {
    char module;
    long long sleutel;
    bool operator==(const TZaakSleutel&) const = default;
};

// Mixes the two fields operator== compares, so equal keys hash alike. The cast keeps the module's
// contribution the same whether char is signed or not.
struct TZaakSleutelHash {
    std::size_t operator()(const TZaakSleutel& zaak) const noexcept {
        return std::hash<long long>()(zaak.sleutel) * 31 + static_cast<unsigned char>(zaak.module);
    }
};

// What the page keeps of a case of the selection: its place among the items, or none when its
// first entry lies outside the box.
constexpr std::int64_t kBuitenBox = -1;

// Groups the entries as Groepeer does while the selection runs, and takes the entries of the
// page's items alone to be read whole.
class TPaginaKeuze {
  public:
    // The end saturates at the largest int64 instead of overflowing: offset 5 with a limit of that
    // maximum ends at the maximum. This needs an offset of 0 or more. The filters and the
    // projection are held by reference and must outlive this object.
    TPaginaKeuze(const TFilters& filters, std::string_view stelsel, const TCrsProjectie& projectie,
                 std::int64_t offset, std::int64_t limit)
        : filters_(filters),
          stelsel_(stelsel),
          projectie_(projectie),
          offset_(offset),
          eind_(limit > std::numeric_limits<std::int64_t>::max() - offset
                    ? std::numeric_limits<std::int64_t>::max()
                    : offset + limit) {}

    // Whether the entry is the first of an item of the page.
    bool Kies(const TObjPublicatieVerzoek& verzoek) {
        const TObjBouwverg& zaak = *verzoek.FVergunning;
        const std::string& categorieen = filters_.categorieen;
        // With a filter set, an entry passes when its category is exactly one letter of that
        // filter; an empty category fails. Because this comes before the lookup, a case takes its
        // place and position from its first entry that passes, not from its first entry in the
        // list.
        if (!categorieen.empty() &&
            (zaak.FCategorie.size() != 1 || categorieen.find(zaak.FCategorie) == std::string::npos))
            return false;
        const TZaakSleutel sleutel{zaak.FModule.empty() ? '\0' : zaak.FModule.front(),
                                   zaak.FSleutel};
        const auto gevonden = plaats_.find(sleutel);
        // A case seen before is not counted again; its entry at most adds a category letter.
        // Entries "A" and then "V" of one case give one item with "AV". kBuitenBox is below any
        // valid offset, so OpPagina turns it down.
        if (gevonden != plaats_.end()) {
            if (OpPagina(gevonden->second)) {
                std::string& lijst = pagina_[Index(gevonden->second)].categorieen;
                if (lijst.find(zaak.FCategorie) == std::string::npos) lijst += zaak.FCategorie;
            }
            return false;
        }
        TItem item;
        item.categorieen = zaak.FCategorie;
        item.positie = Positie(*verzoek.FPerceeladres, stelsel_, projectie_.Rd());
        if (filters_.bbox && !InBox(item, *filters_.bbox, projectie_)) {
            // Remembered although it is not an item, so that later entries of the case stop at the
            // lookup and cannot bring it in or raise the count.
            plaats_.emplace(sleutel, kBuitenBox);
            return false;
        }
        // Numbered before the page test, so the total covers items off the page too. With offset
        // 10 and limit 5 the numbers 10 to 14 are kept, and they are pushed in rising order, which
        // is why Index can subtract the offset.
        const std::int64_t nummer = aantal_++;
        plaats_.emplace(sleutel, nummer);
        if (!OpPagina(nummer)) return false;
        pagina_.push_back(std::move(item));
        return true;
    }

    // Takes over the page's entries in the order Kies took them.
    void Neem(std::vector<std::unique_ptr<TObjPublicatieVerzoek>> partij) {
        // Entries carry no item number: the next one belongs to the oldest item still without an
        // entry. This holds as long as they arrive in the order in which Kies returned true,
        // however they are split into batches.
        for (auto& verzoek : partij) {
            if (gevuld_ >= pagina_.size()) throw std::logic_error("an entry the page did not take");
            pagina_[gevuld_++].verzoek = std::move(verzoek);
        }
    }

    std::int64_t Aantal() const { return aantal_; }
    std::vector<TItem> NeemPagina() {
        // Call it once, after the selection has finished, since it moves the items out. The test
        // catches an item that was chosen but whose entry did not arrive.
        if (gevuld_ != pagina_.size()) throw std::logic_error("a page item without its entry");
        return std::move(pagina_);
    }

  private:
    bool OpPagina(std::int64_t nummer) const { return nummer >= offset_ && nummer < eind_; }
    std::size_t Index(std::int64_t nummer) const {
        return static_cast<std::size_t>(nummer - offset_);
    }

    const TFilters& filters_;
    std::string stelsel_;
    const TCrsProjectie& projectie_;
    const std::int64_t offset_;
    const std::int64_t eind_;
    std::unordered_map<TZaakSleutel, std::int64_t, TZaakSleutelHash> plaats_;
    std::vector<TItem> pagina_;
    std::size_t gevuld_ = 0;
    std::int64_t aantal_ = 0;
};

// The checks of the period as Selecteer runs them; a refusal fills `probleem` and `code`.
template <class Uitkomst>
bool Controleer(TOpenAanroep& aanroep, const TDatumFilter& periode, Uitkomst& uitkomst, TDag& van,
                TDag& totMet) {
    // With an open start the service is checked before Ondergrens is asked. A refusal here leaves
    // van and totMet as the caller passed them.
    if (!periode.van) {
        if (const int code = aanroep.Model().ControleerDienst().verwerkingscode; code != 0) {
            uitkomst.verwerkingscode = code;
            uitkomst.probleem = Probleem(HttpStatus(code), Weigering(code), code);
            return false;
        }
    }
    van = periode.van ? *periode.van : aanroep.Ondergrens();
    totMet = periode.totMet ? *periode.totMet : Vandaag();
    // Lijst takes no dates, so this call is where the period reaches the model; it has to come
    // before Lijst.
    if (const int code =
            aanroep.Model().ControleerLijst(DagTekst(van), DagTekst(totMet)).verwerkingscode;
        code != 0) {
        uitkomst.verwerkingscode = code;
        uitkomst.probleem = Probleem(HttpStatus(code), Weigering(code), code);
        return false;
    }
    return true;
}

}  // namespace

TPagina SelecteerPagina(TOpenAanroep& aanroep, const TDatumFilter& periode, const TFilters& filters,
                        const TCrsProjectie& projectie, std::int64_t offset, std::int64_t limit) {
    TPagina pagina;
    TDag van, totMet;
    if (!Controleer(aanroep, periode, pagina, van, totMet)) return pagina;
    TPaginaKeuze keuze(filters, aanroep.Model().Stelsel(), projectie, offset, limit);
    // Kies decides per entry and Neem receives the chosen ones, both on the same keuze. The total
    // and the page are read after Lijst returns, when the last batch has been handed over.
    aanroep.Model().Lijst(
        filters.modules,
        [&keuze](std::vector<std::unique_ptr<TObjPublicatieVerzoek>> partij) {
            keuze.Neem(std::move(partij));
        },
        kPartij, [&keuze](const TObjPublicatieVerzoek& verzoek) { return keuze.Kies(verzoek); });
    pagina.aantal = keuze.Aantal();
    pagina.items = keuze.NeemPagina();
    return pagina;
}

TSelectie Selecteer(TOpenAanroep& aanroep, const TDatumFilter& periode, const TFilters& filters,
                    const TCrsProjectie& projectie) {
    TSelectie selectie;
    if (!Controleer(aanroep, periode, selectie, selectie.van, selectie.totMet)) return selectie;
    std::vector<TItem> items = Groepeer(aanroep.Model().Lijst(filters.modules), filters.categorieen,
                                        aanroep.Model().Stelsel(), projectie.Rd());
    // The box is tested after grouping, on the item's single position, so a case is kept or
    // dropped with all its categories together.
    if (filters.bbox) {
        for (TItem& item : items) {
            if (InBox(item, *filters.bbox, projectie)) selectie.items.push_back(std::move(item));
        }
    } else {
        selectie.items = std::move(items);
    }
    return selectie;
}

}  // namespace zr::open
