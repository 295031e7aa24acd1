// The case queries of the list: per module one query per category on the date column that marks
// the category's event, each row matched against the publishable kinds.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data/UModule.h"
#include "data/UObjRij.h"
#include "infrastructure/UBexLib.h"
#include "publication/list/UObjaanvragen.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

namespace {

// One source of publishable kinds. `extra` is an SQL condition that begins with " and", or an
// empty string. `parameter` and `waarde` belong together: VulSoorten binds a value only when
// `parameter` is set, and then builds a string from `waarde`, which may not be null at that point.
struct TSoortTabel {
    char module;
    char categorie;  // 0: whatever the categories
    const char* vanToepOp;
    const char* tabel;         // null: the module's kinds table
    const char* sleutelkolom;  // null: the key column of the module's kinds table
    const char* extra;
    const char* parameter;  // bound by `extra`, with `waarde`
    const char* waarde;
};

// Modules in this order, each row only when its module (and its category, when named) is on.
constexpr std::array<TSoortTabel, 9> kSoortTabellen{{
    {'B', 0, "B", nullptr, nullptr, "", nullptr, nullptr},
    {'B', 'P', "PB", "TBPROCEDURES", "DNVOLGNR", " and DvvanToepOp = :VanToepOp", "VanToepOp", "B"},
    {'O', 0, "O", nullptr, nullptr, "", nullptr, nullptr},
    {'O', 'P', "PO", "TBPROCEDURES", "DNVOLGNR", " and DvvanToepOp = :VanToepOp", "VanToepOp", "O"},
    {'H', 0, "H", nullptr, nullptr, "", nullptr, nullptr},
    {'M', 0, "M", nullptr, nullptr, " and DvOmschrijving not like :Melding", "Melding",
     "%melding%"},
    {'M', 'M', "M", nullptr, nullptr, " and DvOmschrijving like :Melding", "Melding", "%melding%"},
    {'W', 0, "W", nullptr, nullptr, " and DvSoortProc <> :SoortProc", "SoortProc", "M"},
    {'W', 'M', "W", nullptr, nullptr, " and DvSoortProc = :SoortProc", "SoortProc", "M"},
}};

// One case query of SelecteerModule. The where clause is built as conditie, municipality filter,
// suffix, order, without separators added in between, so each text carries its own spaces. Both
// period bounds are inclusive, and :DatumVan and :DatumTm have to appear in `conditie` because the
// period is bound for each of these queries.
struct TZaakQuery {
    char module;
    char categorie;
    const char* conditie;  // on the module's case view; the municipality filter follows it
    const char* suffix;    // then this, binding `parameter` with `waarde`
    const char* parameter;
    const char* waarde;
    const char* order;  // DNKEY breaks ties, so every engine lists the same order
    const char* tekst;
};

// Matches the word anywhere in the description. Module M uses the same pattern with "not like" for
// category A and with "like" for category M, so a case in the period can match at most one of the
// two.
constexpr const char* kMelding = "%melding%";

// Within a module the row order is the order in which its entries are added. Module W has two rows
// for category V, one on DDBESLUITDATUM and one on DDINGETROKKEN: each date column has its own
// period test and sort order, while both give their entries the same text.
constexpr std::array<TZaakQuery, 13> kZaakQueries{{
    {'B', 'A', "DDPUBLAANVRG >= :DatumVan and DDPUBLAANVRG <= :DatumTm ", "", nullptr, nullptr,
     " order by DDONTVANGSTDATUM, DNKEY", "Aanvragen"},
    {'B', 'V',
     "DDBESLUITDATUM is not null and DDBESLUITDATUM >= :DatumVan and DDBESLUITDATUM <= :DatumTm ",
     "", nullptr, nullptr, " order by DDBESLUITDATUM, DNKEY", "Besluiten verleend"},
    {'O', 'A', "DDPUBLAANVRG >= :DatumVan and DDPUBLAANVRG <= :DatumTm ", "", nullptr, nullptr,
     " order by DDONTVANGSTDATUM, DNKEY", "Aanvragen"},
    {'O', 'V',
     "DDBESLUITDATUM is not null and DDBESLUITDATUM >= :DatumVan and DDBESLUITDATUM <= :DatumTm ",
     "", nullptr, nullptr, " order by DDBESLUITDATUM, DNKEY", "Besluiten verleend"},
    {'M', 'A', "DDPUBLAANVRG >= :DatumVan and DDPUBLAANVRG <= :DatumTm ",
     " and DvSoortVergOms not like :Melding ", "Melding", kMelding,
     " order by DDONTVANGSTDATUM, DNKEY", "Aanvragen"},
    {'M', 'M', "DDPUBLAANVRG >= :DatumVan and DDPUBLAANVRG <= :DatumTm ",
     " and DvSoortVergOms like :Melding ", "Melding", kMelding, " order by DDONTVANGSTDATUM, DNKEY",
     "Meldingen"},
    {'H', 'A', "DDAANVRAAGDATUM >= :DatumVan and DDAANVRAAGDATUM <= :DatumTm ", "", nullptr,
     nullptr, " order by DDAANVRAAGDATUM, DNKEY", "Aanvragen"},
    {'H', 'V',
     "DDDATUMBESLUIT is not null and DDDATUMBESLUIT >= :DatumVan and DDDATUMBESLUIT <= :DatumTm ",
     "", nullptr, nullptr, " order by DDDATUMBESLUIT, DNKEY", "Besluiten verleend"},
    {'W', 'A', "DDPUBLAANVRG >= :DatumVan and DDPUBLAANVRG <= :DatumTm ",
     " and DvSoortProc <> :SoortProc ", "SoortProc", "M", " order by DDAANVRAAG, DNKEY",
     "Aanvragen"},
    {'W', 'V',
     "DDBESLUITDATUM is not null and DDBESLUITDATUM >= :DatumVan and DDBESLUITDATUM <= :DatumTm ",
     " and DvSoortProc <> :SoortProc ", "SoortProc", "M", " order by DDBESLUITDATUM, DNKEY",
     "Besluiten verleend"},
    {'W', 'V',
     "DDINGETROKKEN is not null and DDINGETROKKEN >= :DatumVan and DDINGETROKKEN <= :DatumTm ",
     " and DvSoortProc <> :SoortProc ", "SoortProc", "M", " order by DDINGETROKKEN, DNKEY",
     "Besluiten verleend"},
    {'W', 'P', "DDONTWERPBESL >= :DatumVan and DDONTWERPBESL <= :DatumTm ", "", nullptr, nullptr,
     " order by DDONTWERPBESL, DNKEY", "Procedures"},
    {'W', 'M', "DDPUBLAANVRG >= :DatumVan and DDPUBLAANVRG <= :DatumTm ",
     " and DvSoortProc = :SoortProc ", "SoortProc", "M", " order by DDAANVRAAG, DNKEY",
     "Meldingen"},
}};

// The module descriptor supplies both halves of an entry, the address object and the case object,
// so the selection code needs no branch per module to create one.
std::unique_ptr<TObjPublicatieVerzoek> NieuwVerzoek(const TModule& module) {
    return std::make_unique<TObjPublicatieVerzoek>(std::make_unique<TObjPerceeladres>(module),
                                                   module.maakZaak());
}

// Releases the coordinate converter when the selection ends, whichever way it ends.
class CoordinatenLoslater {
  public:
    explicit CoordinatenLoslater(std::unique_ptr<TCoordinaten>& coordinaten)
        : coordinaten_(coordinaten) {}
    ~CoordinatenLoslater() { coordinaten_.reset(); }
    CoordinatenLoslater(const CoordinatenLoslater&) = delete;
    CoordinatenLoslater& operator=(const CoordinatenLoslater&) = delete;

  private:
    // Refers to the owner's pointer itself and not to the converter, so the guard may not outlive
    // the object that holds that pointer.
    std::unique_ptr<TCoordinaten>& coordinaten_;
};

}  // namespace

// SelecteerLijst shows the required order: Koppel first, then FModules and FCategorieen, then this
// call. The kinds and the module loop depend on those two fields, and the entries are added to
// FVerzoeken as the queries run.
void TObjaanvragen::SelecteerAanvragen(TdmZaro& dm, std::string_view stelsel, DateTime van,
                                       DateTime totMet) {
    FCoordinaten = std::make_unique<TCoordinaten>();
    // Stands before Initialiseer so that a database error while the box is read also releases the
    // converter.
    const CoordinatenLoslater loslater(FCoordinaten);
    FCoordinaten->Initialiseer(dm, stelsel);
    FVan = van;
    FTotMet = totMet;

    VulSoorten();
    // Without a publishable kind no case row can yield an entry, so the case queries are not run
    // at all.
    if (FSoorten.IsEmpty()) return;
    // Read once per selection; its SQL and its parameters are then reused by the queries of each
    // module.
    FGemeente = GemeenteFilter(FDatamodule->LeesTekst(kPublicatieSectie, "PublicatieGemeentes"));

    // The entries follow the order of Modules(), whatever the order of the letters in FModules.
    for (const TModule& module : Modules()) {
        if (FModules.find(module.letter) != std::string::npos) SelecteerModule(module);
    }
}

// Uses a fresh object for each list, so kinds, cache and read-ahead data of an earlier selection
// cannot carry over.
std::vector<std::unique_ptr<TObjPublicatieVerzoek>> SelecteerLijst(TdmZaro& dm,
                                                                   const TLijstVraag& vraag) {
    TObjaanvragen aanvragen;
    aanvragen.Koppel(dm);
    aanvragen.FModules = vraag.modules;
    aanvragen.FCategorieen = vraag.categorieen;
    aanvragen.SelecteerAanvragen(dm, vraag.stelsel, vraag.van, vraag.totMet);
    return aanvragen.NeemVerzoeken();
}

// Loads the kinds that the case rows are matched against later. For example, with module M on, the
// first M row loads the kinds without "melding" in their description; the second, which loads
// those with it, follows only when category M is on too.
void TObjaanvragen::VulSoorten() {
    for (const TSoortTabel& rij : kSoortTabellen) {
        if (FModules.find(rij.module) == std::string::npos) continue;
        if (rij.categorie != 0 && !HeeftCategorie(rij.categorie)) continue;
        db::Params params;
        if (rij.parameter != nullptr) params.push_back({rij.parameter, std::string(rij.waarde)});
        const TModule& module = Module(rij.module);
        VoegSoortenToe(rij.vanToepOp, rij.tabel != nullptr ? rij.tabel : module.soortTabel,
                       rij.sleutelkolom != nullptr ? rij.sleutelkolom : module.soortSleutel,
                       rij.extra, params);
    }
}

// The values follow the order of the placeholders in SelecteerModule's SQL: period, municipality
// filter, suffix. Pass false for `periode` when the query text has no :DatumVan and :DatumTm.
db::Params TObjaanvragen::Parameters(bool periode, const db::Params& extra) const {
    db::Params params;
    if (periode) {
        params.push_back({"DatumVan", FVan});
        params.push_back({"DatumTm", FTotMet});
    }
    params.insert(params.end(), FGemeente.params.begin(), FGemeente.params.end());
    params.insert(params.end(), extra.begin(), extra.end());
    return params;
}

// Handles each query in two passes over the same dataset: LeesVooraf collects the keys of the rows
// that count, then KoppelSoorten turns those rows into entries.
void TObjaanvragen::SelecteerModule(const TModule& module) {
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    const rij::Sluiter sluiter(zaken);
    // Has to precede the queries, because both passes decide with AantalZichtbaar, which counts
    // under this filter.
    FSoorten.ZetFilter(std::string(1, module.letter));
    for (const TZaakQuery& query : kZaakQueries) {
        if (query.module != module.letter || !HeeftCategorie(query.categorie)) continue;
        db::Params extra;
        if (query.parameter != nullptr)
            extra.push_back({query.parameter, std::string(query.waarde)});
        zaken.Open("Select * from " + std::string(module.zaakView) + " where " + query.conditie +
                       FGemeente.sql + query.suffix + query.order,
                   Parameters(true, extra));
        LeesVooraf(module.letter);
        KoppelSoorten(module.soortKolom, module.letter, query.tekst, query.categorie);
        // The read-ahead data belongs to the rows of this query, so it is dropped before the next
        // query fills it again.
        FVooraf.Leeg();
    }
    // Besides the case views: the published procedures, and the steps of the modules whose
    // decisions or consents are published by their own dates.
    if (!module.procedureTekst.empty()) SelecteerProcedures(module);
    if (module.letter == 'M') SelecteerMilieuStappen();
    if (module.letter == 'W') SelecteerToestemmingen();
}

// Adds one entry per visible kind that matches the row: a value that matches two kinds gives two
// entries, and one that matches none gives no entry. It starts at the current row, so the dataset
// must stand on its first row when this is called.
void TObjaanvragen::KoppelSoorten(std::string_view soortveld, char module, std::string_view tekst,
                                  char categorie) {
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    for (; !zaken.Eof(); zaken.Next()) {
        const std::size_t aantal = FSoorten.AantalZichtbaar(rij::Tekst(zaken, soortveld));
        for (std::size_t i = 0; i < aantal; ++i) VoegAanvraagToe(module, tekst, categorie);
    }
}

// Tests the current row only. Eof is checked first, so no field is read when there is no row.
bool TObjaanvragen::SoortGepubliceerd(std::string_view soortveld) const {
    const db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    return !zaken.Eof() && FSoorten.AantalZichtbaar(rij::Tekst(zaken, soortveld)) > 0;
}

namespace {

// The key the case's objects will look up by, when it reads as one. A value that does not
// convert is left to the object's own read, which reports it at that row.
std::optional<long long> Sleutel(const db::Dataset& zaken, std::string_view kolom, bool nullIs0) {
    const db::Field veld = zaken.FieldByName(kolom);
    // With `nullIs0` a null is looked up under key 0, as is done for DNKEY; otherwise the row
    // contributes no key.
    if (veld.IsNull()) return nullIs0 ? std::optional<long long>(0) : std::nullopt;
    try {
        return veld.AsInteger();
    } catch (const db::ConversionError&) {
        return std::nullopt;
    }
}

}  // namespace

// Gathers the keys of a whole query result so that locations and request data are read per set
// instead of per entry. Those reads go through TblTemp, because the case dataset must stay open
// for KoppelSoorten.
void TObjaanvragen::LeesVooraf(char letter) {
    const TModule& module = Module(letter);
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    std::vector<long long> percelen;
    std::vector<long long> zaaksleutels;
    for (; !zaken.Eof(); zaken.Next()) {
        // The same test as in KoppelSoorten: a row that yields no entry needs no lookups.
        if (FSoorten.AantalZichtbaar(rij::Tekst(zaken, module.soortKolom)) == 0) continue;
        if (const auto perceel = Sleutel(zaken, module.perceelKolom, module.perceelNullIsNul))
            percelen.push_back(*perceel);
        if (const auto zaak = Sleutel(zaken, "DNKEY", true)) zaaksleutels.push_back(*zaak);
    }
    // Rewinds before the early return below. Without it KoppelSoorten would find the dataset at
    // its end and add nothing.
    zaken.First();
    if (percelen.empty() && zaaksleutels.empty()) return;
    FVooraf.LeesLokaties(FDatamodule->TblTemp, percelen);
    FVooraf.LeesAanvraagInfo(FDatamodule->TblTemp, module.aanvraagModule, zaaksleutels);
}

// Builds one entry from the current row of the case dataset without moving it, so KoppelSoorten
// can call this repeatedly for one row. The cache and read-ahead are members of this object that
// the entry only points to, so lookups through them have to happen while they exist and are
// filled.
void TObjaanvragen::VoegAanvraagToe(char module, std::string_view tekst, char categorie,
                                    std::string_view soort, std::string_view ipmType) {
    const db::Dataset& zaak = FDatamodule->TblPublAanvrVergunningen;
    std::unique_ptr<TObjPublicatieVerzoek> verzoek = NieuwVerzoek(Module(module));
    // Before Koppel: the environment record reads a setting there that the cache keeps.
    verzoek->FVergunning->ZetCache(&FCache);
    verzoek->FVergunning->ZetVooraf(&FVooraf);
    verzoek->FPerceeladres->ZetVooraf(&FVooraf);
    verzoek->Koppel(*FDatamodule);
    verzoek->FPerceeladres->Lees(zaak);
    // Comes after the address is read, since the converter rewrites its coordinate texts in place.
    // Without a converter they stay as stored.
    if (FCoordinaten) FCoordinaten->ZetPerceeladres(*verzoek->FPerceeladres);
    TObjBouwverg& vergunning = *verzoek->FVergunning;
    vergunning.Lees(zaak, std::string_view(&module, 1), tekst);
    vergunning.FCategorie = std::string(1, categorie);
    // These overrides follow Lees, so that reading the row cannot replace them; an empty argument
    // keeps what was read.
    if (!soort.empty()) vergunning.FSoortVergunning = soort;
    if (!ipmType.empty()) vergunning.FIpmType = ipmType;
    FVerzoeken.push_back(std::move(verzoek));
}

}  // namespace zr
