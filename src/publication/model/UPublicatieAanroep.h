#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/FZaroDatamodule.h"
#include "platform/db/DateTime.h"
#include "publication/model/UAanroepStatus.h"
#include "publication/model/UObjPublicatieVerzoek.h"
#include "publication/model/UObjaanvragen.h"
#include "publication/model/UPublicatieRegels.h"

namespace zr {

class TDetailGegevens;

// The questions of one call, answered without any format: may it answer (its checks of the
// set-up, the input and the settings), the entries of a period, one case. It borrows the call's
// data module and holds what its checks found: the period, the module and category letters,
// the coordinate system and the house-number rule. Every answer format (the SOAP documents, the
// open view) asks it and writes what it answers.
class TPublicatieAanroep {
  public:
    // `datamodule`: the call's, null after a set-up that made none; `opzetFout`: the set-up's
    // status; `logBron`: the source its log lines carry (the worker's class name).
    TPublicatieAanroep(TdmZaro* datamodule, std::uint8_t opzetFout, std::string logBron);
    TPublicatieAanroep() : TPublicatieAanroep(nullptr, kFoutGeen, {}) {}

    // The check sequences. Each runs its checks in order, the first failing one setting the
    // status and the later ones not running; an exception inside the input check refuses with
    // the status as it stands (999 when none was set), a later one propagates.
    // The list: set-up, database version, period, lower bound, "Modules", "Categorieen".
    TAanroepStatus ControleerLijst(std::string_view vanaf, std::string_view totmet);
    // The detail: set-up, database version, key, module; once passed, the coordinate system.
    TAanroepStatus ControleerDetail(std::string_view sleutel, std::string_view module);
    // Set-up and database version alone.
    TAanroepStatus ControleerDienst();

    // The single checks, true when passed; a failing one sets the status.
    bool ControleerInit();
    bool ControleerLijstInvoer(std::string_view vanaf, std::string_view totmet);
    bool ControleerDetailInvoer(std::string_view sleutel, std::string_view module);
    bool ControleerModules();
    bool ControleerCategorieen();

    // The status so far and its processing code (999 while none is set).
    std::uint8_t Fout() const { return fout_; }
    void ZetFout(std::uint8_t fout) { fout_ = fout; }
    TAanroepStatus Status() const;
    // False after a failed set-up: the settings table is out of reach then.
    bool Opgezet() const { return !IsOpzetFout(fout_); }
    // The data module; throws std::logic_error when the set-up made none.
    TdmZaro& Verbonden();

    // The entries of the checked period, in the list's order, handed to `ontvanger` `partij` at
    // a time while the selection runs; `modules` (empty: all) keeps some of the modules the
    // settings publish. Database errors propagate.
    // With `keuze`, only the entries it takes are read whole and handed on (see TVerzoekKeuze).
    void Lijst(std::string_view modules, const TVerzoekAfnemer& ontvanger, std::size_t partij,
               TVerzoekKeuze keuze = {});
    // The same, all at once.
    std::vector<std::unique_ptr<TObjPublicatieVerzoek>> Lijst(std::string_view modules = {});
    // One case of a checked detail call, read as its page shows it; null (status 700) when the
    // key finds no case. `sleutel` outside the 32-bit range finds none.
    std::unique_ptr<TDetailGegevens> Zaak(char module, long long sleutel);

    // Settings of the publication section.
    DateTime DatumOndergrens();        // 1900-01-01 when not configured
    bool AanvragerPubliceren();        // unless exactly "F"
    std::string CoordinatenSysteem();  // "W" for WGS84, else "R"
    void LeesStelsel() { stelsel_ = CoordinatenSysteem(); }
    std::string Tekst(std::string_view item);            // DVSTRING, "" without row
    std::string Logic(std::string_view item);            // D1LOGIC, "" without row
    std::optional<double> Getal(std::string_view item);  // DFNUMBER2, nullopt without row
    // The name of a municipality code (compared in upper case); "" when it has none.
    std::string GemeenteNaam(std::string_view code);

    const std::string& Modules() const { return modules_; }
    const std::string& Categorieen() const { return categorieen_; }
    const std::string& Stelsel() const { return stelsel_; }
    DateTime DatumVanaf() const { return datumVanaf_; }
    DateTime DatumTotMet() const { return datumTotMet_; }
    const THuisnummerRegel& Huisnummers() const { return huisnummers_; }

  private:
    void Log(int level, std::string_view tekst) const;
    void LogData(int level, std::string_view tekst) const;
    bool Weiger(std::uint8_t fout, std::string melding);
    // The check's answer; false, the status left as it stands, when it throws.
    template <class Controle>
    bool Bewaakt(Controle controle);

    TdmZaro* datamodule_;
    std::uint8_t fout_;
    std::string logBron_;
    std::string melding_;
    std::string modules_;
    std::string stelsel_ = "R";
    std::string categorieen_;
    DateTime datumVanaf_;
    DateTime datumTotMet_;
    THuisnummerRegel huisnummers_;
};

}  // namespace zr
