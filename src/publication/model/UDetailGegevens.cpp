/*
 * Gathers the data of one case from a single borrowed dataset, one query after another.
 * MaakDetailGegevens picks the module descriptor, Initialiseer ties the reader to a data module,
 * dataset and key, and Laden then runs the readers in a fixed order. Queries on the case key go
 * through OpenMetSleutel, which closes the previous result first. Each reader holds a guard that
 * closes the dataset when it ends, so field values must be copied out before that point.
 */
#include "publication/model/UDetailGegevens.h"

#include <string>

#include "data/SluitBijEinde.h"
#include "data/SqlDelen.h"
#include "data/UModule.h"
#include "data/UObjBouwverg.h"
#include "data/UObjPerceeladres.h"
#include "infrastructure/UBexLib.h"
#include "publication/model/UCoordinaten.h"

namespace zr {

namespace {

std::string Tekst(const db::Dataset& dataset, std::string_view kolom) {
    return dataset.FieldByName(kolom).AsString();
}

}  // namespace

// Only a reference to the descriptor is kept, so the descriptor must outlive the reader.
TDetailGegevens::TDetailGegevens(const TModule& module) : FModuleInfo(module) {}
// Defined here because the header only forward-declares several of the owned types, and unique_ptr
// needs the complete type to delete them.
TDetailGegevens::~TDetailGegevens() = default;

// Must run before Laden and before the accessors that dereference the applicant, address and
// permit, because those objects are created here.
void TDetailGegevens::Initialiseer(TdmZaro& datamodule, db::Dataset& dataset,
                                   std::string_view stelsel, std::int32_t sleutel) {
    Koppel(datamodule);
    FDataset = &dataset;
    FSleutel = sleutel;
    FAanvrager = std::make_unique<TObjContactadres>();
    FAanvrager->Koppel(datamodule);
    FCoordinaten = std::make_unique<TCoordinaten>();
    FCoordinaten->Initialiseer(datamodule, stelsel);
    FVergunning = FModuleInfo.maakZaak();
    FVergunning->Koppel(datamodule);
    FPerceeladres = std::make_unique<TObjPerceeladres>(FModuleInfo);
    FPerceeladres->Koppel(datamodule);
    // Dropping the cached settings makes the next mode lookup read them again through the data
    // module just attached.
    FStatusInfo.reset();
    FToetsingen.clear();
    FAdviezen.clear();
    FToestemmingen.clear();
}

// The module flag is tested first, so the setting is not looked up for a module without this
// section.
bool TDetailGegevens::BezwaarBeroepPubliceren(TdmZaro& datamodule) const {
    return FModuleInfo.bezwaarEnToestemmingen &&
           SameText(datamodule.LeesLogic(kPublicatieSectie, "BezwaarBeroepPubliceren"), "T");
}

// Call it once per Initialiseer: the history readers append to their lists, and only Initialiseer
// empties them.
bool TDetailGegevens::Laden(bool aanvragerPubliceren, bool bezwaarBeroepPubliceren) {
    {
        // The case row stays current while the location, the case data and the objection data
        // are read from it; every later reader reopens the dataset.
        SluitBijEinde sluit(*FDataset);
        OpenZaakQuery();
        // The guard closes the dataset on this early return too.
        if (IsLeeg(*FDataset)) return false;
        FPerceeladres->Lees(*FDataset);
        FCoordinaten->ZetPerceeladres(*FPerceeladres);
        // The view covers the descriptor's single char, which has no terminating zero, so the
        // length 1 has to be given.
        FVergunning->Lees(*FDataset, std::string_view(&FModuleInfo.letter, 1), kCategorieDetails);
        if (bezwaarBeroepPubliceren) LeesBezwaarBeroep();
    }
    FAanvragerGepubliceerd = aanvragerPubliceren;
    if (aanvragerPubliceren) LeesAanvrager();
    // The calls from here on need no condition: a missing architect row is accepted, and the
    // history readers check their own mode or module flag.
    LeesArchitect();
    LeesProcedurestappen();
    LeesAdviezen();
    LeesToestemmingen();
    return true;
}

// The texts are pasted into the SQL as they are, so they must come from literals or the
// descriptor, never from request data. `select` may not contain a where clause, and `rest` must
// start with a blank.
void TDetailGegevens::OpenMetSleutel(std::string_view select, std::string_view kolom,
                                     std::string_view rest, db::Params extra) {
    std::string sql;
    // The fixed parts " where " (7) and " = :Sleutel" (11) take 18 characters, so 24 spare ones
    // avoid a second allocation.
    sql.reserve(select.size() + kolom.size() + rest.size() + 24);
    sql.append(select).append(" where ").append(kolom).append(" = :Sleutel").append(rest);
    // The key goes in front so that the parameters stand in the order of their placeholders: for
    // the architect first Sleutel, then AdresSoort.
    extra.insert(extra.begin(), db::Param{"Sleutel", static_cast<long long>(FSleutel)});
    FDataset->Close();
    FDataset->Open(sql, extra);
}

void TDetailGegevens::OpenZaakQuery() {
    OpenMetSleutel("select * from " + std::string(FModuleInfo.zaakView), "DNKEY");
}

void TDetailGegevens::OpenAanvragerQuery() {
    // Of several applicant rows the first by the columns the detail copies, so that every engine
    // shows the same one.
    OpenMetSleutel("select * from " + std::string(FModuleInfo.aanvragerView),
                   FModuleInfo.moduleSleutel,
                   " order by " + OrdeNullLaatst({"DvAvrBedrijfsnaam", "DvAvrVoorl", "DvAvrTussenv",
                                                  "DvAvrNaam", "DvAvrStraatnaam", "DvAvrHuisnummer",
                                                  "DvAvrHuisletter", "DvAvrHuisnrToev",
                                                  "DvAvrPostcode", "DvAvrWoonplaats"}));
}

// Sorting on the contact key settles which architect is shown when a case has several, as
// LeesArchitect reads only the first row.
void TDetailGegevens::OpenArchitectQuery() {
    OpenMetSleutel(
        "select * from " + std::string(FModuleInfo.contactTabel), FModuleInfo.moduleSleutel,
        " and DvCodeAdresSoort = :AdresSoort order by " + OrdeNullLaatst({"DnKeyContactAdressen"}),
        {{"AdresSoort", std::string("ARC")}});
}

// Without a row the applicant stays the empty record that Initialiseer made, so Aanvrager() can
// still be used.
void TDetailGegevens::LeesAanvrager() {
    SluitBijEinde sluit(*FDataset);
    OpenAanvragerQuery();
    if (IsLeeg(*FDataset)) return;
    const db::Dataset& rij = *FDataset;
    TObjContactadres& avr = *FAanvrager;
    avr.FBedrijfsnaam = Tekst(rij, "DvAvrBedrijfsnaam");
    avr.FVoorletters = Tekst(rij, "DvAvrVoorl");
    avr.FTussenvoegsel = Tekst(rij, "DvAvrTussenv");
    avr.FAchternaam = Tekst(rij, "DvAvrNaam");
    avr.FStraat = Tekst(rij, "DvAvrStraatnaam");
    avr.FHuisnummer = Tekst(rij, "DvAvrHuisnummer");
    avr.FHuisletter = Tekst(rij, "DvAvrHuisletter");
    avr.FHuisnrToevoeging = Tekst(rij, "DvAvrHuisnrToev");
    avr.ZetPostcode(Tekst(rij, "DvAvrPostcode"));
    avr.FPlaats = Tekst(rij, "DvAvrWoonplaats");
}

// Takes two queries on the same dataset: the module's contact table gives the key of the
// architect's contact, and that key finds the address row.
void TDetailGegevens::LeesArchitect() {
    SluitBijEinde sluit(*FDataset);
    OpenArchitectQuery();
    if (IsLeeg(*FDataset)) return;
    // The key is copied out before Close, because the row it comes from is gone afterwards.
    const long long contact = FDataset->FieldByName("DnKeyContactAdressen").AsInteger();
    FDataset->Close();
    FDataset->Open("select * from tbcontactadressen where DNKEY = :Contact",
                   {{"Contact", contact}});
    if (IsLeeg(*FDataset)) return;
    const db::Dataset& rij = *FDataset;
    auto arc = std::make_unique<TObjContactadres>();
    arc->Koppel(*FDatamodule);
    arc->FBedrijfsnaam = Tekst(rij, "DvBedrijfsnaam");
    arc->FVoorletters = Tekst(rij, "dvvoorletters");
    arc->FTussenvoegsel = Tekst(rij, "dvvoorvoegsel");
    arc->FAchternaam = Tekst(rij, "dvachternaam");
    arc->FStraat = Tekst(rij, "dvStraatnaam");
    arc->FHuisnummer = Tekst(rij, "DvHuisnummer");
    arc->FHuisletter = Tekst(rij, "DvHuisletter");
    arc->FHuisnrToevoeging = Tekst(rij, "dvhuisnummertoevoeging");
    arc->ZetPostcode(Tekst(rij, "DvPostcode"));
    arc->FPlaats = Tekst(rij, "dvwoonplaatsnaam");
    // Handed over only when completely filled, so a missing row or a database error never leaves a
    // half-read architect behind.
    FArchitect = std::move(arc);
}

std::unique_ptr<TDetailGegevens> MaakDetailGegevens(char module) {
    const TModule* beschrijving = ZoekModule(module);
    if (beschrijving == nullptr) return nullptr;
    return std::make_unique<TDetailGegevens>(*beschrijving);
}

}  // namespace zr
