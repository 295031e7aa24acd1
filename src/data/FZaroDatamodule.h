#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/DatabaseVerslag.h"
#include "data/UBewaardeSectie.h"
#include "data/UConnectionAlgemeen.h"
#include "infrastructure/UConfiguratie.h"
#include "platform/db/Dataset.h"

namespace zr {

// The settings section of the publication in TBINITIALISATIE, as the version row writes it;
// lookups match it without regard to case.
inline constexpr const char* kPublicatieSectie = "RuVo-Publicatielijst";
// The program's own settings (the coordinate system) and the detail's status titles.
inline constexpr const char* kProgrammaSectie = "Programma";
inline constexpr const char* kStatusInfoSectie = "RUVO-STATUSINFO";

// The data module of one call: its connection and the named datasets every query runs on.
class TdmZaro {
  public:
    TdmZaro();
    ~TdmZaro();  // closes the connection
    TdmZaro(const TdmZaro&) = delete;
    TdmZaro& operator=(const TdmZaro&) = delete;

    // Connects to the service's database and determines the data model version. Never throws.
    bool InitDatamodule(const TWebService& service);
    // Why the last InitDatamodule made no connection: the cause line its log got; may be empty.
    const std::string& Oorzaak() const { return oorzaak_; }
    bool Connected() const { return connection_ != nullptr; }
    db::Connection& Connection();  // throws db::DbError when not connected
    TConnectionKind ConnectionKind() const { return kind_; }
    // "3.0" or "3.1" once connected; empty before.
    const std::string& DatamodelVersie() const { return datamodelVersie_; }
    // The logons of InitDatamodule and the statements that failed on their connections so far.
    TDatabaseVerslag Verslag() const;

    // Settings of TBINITIALISATIE by section and item (both ignoring case). Kinds S, L (text),
    // N1 (integer), N2 (number), D (date-time); a NULL column reads "", 0, 0.0 or the date 0.
    // Without a row: "", "", 0, 1.5E-45 and 1900-01-01, so readers can tell "not set" from a
    // stored 0. Any other kind returns `waarde` unchanged. Sets Gevonden (a row matched);
    // TblInstel is closed afterwards; database errors propagate.
    db::Value LeesInitialisatie(std::string_view sectie, std::string_view item, db::Value waarde,
                                std::string_view soort);
    // Convenience forms of the above.
    std::string LeesTekst(std::string_view sectie, std::string_view item);  // kind S
    std::string LeesLogic(std::string_view sectie, std::string_view item);  // kind L
    double LeesGetal(std::string_view sectie, std::string_view item);       // kind N2
    DateTime LeesDatum(std::string_view sectie, std::string_view item);     // kind D
    // The named column of the matching row as text; "" on no row or any error (never throws).
    std::string LeesInitialisatieKolom(std::string_view sectie, std::string_view item,
                                       std::string_view kolom);
    bool Gevonden = false;

    // From now until the data module goes (the end of its call), what a call would read again
    // and again is read once: a settings section in one query at its first lookup, its rows
    // kept, instead of one query per item; and the data model version read on connecting. The
    // call sees them as they were when it first needed them, the next call sees any change; the
    // version row's write forgets the kept settings.
    void BewaarVoorDeAanroep() { bewaarVoorDeAanroep_ = true; }
    // On SQLite in WAL mode, the statements from now to the end of the call run in one read
    // transaction: one lock and one view of the file for all of them, instead of one of each per
    // statement. A call writes nothing after this; a write ends the transaction first.
    void LeesInEenTransactie();
    // From now to the end of the call the connection refuses to write: on SQLite its
    // query_only switch, on PostgreSQL read-only transactions for the session; both are undone
    // when the data module goes, and a connection that cannot be switched back is closed
    // instead of going back to its pool. Over ODBC the engines differ and nothing is switched:
    // a read-only database user is the way there. Database errors propagate.
    void AlleenLezen();

    // Sections read in the same query as the first one a call looks up, when kept.
    void LeesSamen(std::initializer_list<std::string_view> secties);
    // The kept rows (every column) of `sectie`, read now when not yet kept; nullptr when
    // settings are not kept, or the section could not be read whole (the single lookups then
    // run as before and report their own errors).
    TBewaardeSectie* Instellingen(std::string_view sectie);

    // DVOMSCHRIJVING of the row with DNKEY = key in a table named by the program; "" when none.
    std::string GetOmschrijving(std::string_view tabel, long long key);
    // DVPROCNAAM of TBPROCEDURES; "" for no key or no row, without a query for no key.
    std::string GetProcedureNaam(std::optional<long long> key);
    bool ViewBestaat(std::string_view view);  // the name is listed in VWADM_VIEWS
    // Runs sql on TblTemp; true (TblTemp left open) when a column of that name comes back.
    bool VeldBestaat(std::string_view kolom, const std::string& sql);
    bool IsDatabaseVersie(std::string_view prefix);  // never throws
    std::string LeesDatabaseVersie();  // trimmed; "" when the view has no row; errors propagate
    bool MinimaleDatabaseVersie(std::string_view minimum, std::string_view prefix);

    // Records the version row of `sectie` (item "Versienummer") in the settings table: DVSTRING
    // the version, DDDATUM today, DVINFO the time "hh:mm:ss"; inserted when missing, else the
    // row found is updated. True when written. Never throws: a database that refuses the row
    // (a read-only user) must not stop the service. With the service's memory of the write
    // (TWebService::VersieRij) a refusal is not tried again for a while, a database not known to
    // take the row is tried by one call at a time, and one call at a time inserts a missing row;
    // the others skip the write meanwhile.
    bool SchrijfVersieRij(std::string_view sectie, std::string_view versie);

    db::Dataset TblInstel{"TblInstel"};
    db::Dataset TblLookup{"TblLookup"};
    db::Dataset TblTemp{"TblTemp"};
    db::Dataset TblWorker{"TblWorker"};
    db::Dataset TblPublAanvrVergunningen{"TblPublAanvrVergunningen"};
    db::Dataset TblTbWorker{"TblTbWorker"};
    db::Dataset TblTbTermijnBewStappen{"TblTbTermijnBewStappen"};
    db::Dataset TblTbActiviteiten{"TblTbActiviteiten"};

  private:
    void KoppelProviders();
    GeleendeConnectie connection_;  // back to its pool when the data module goes
    TDatabaseVerslag verslag_;      // without the statements of connection_ since its loan
    unsigned long long foutenBijLening_ = 0;  // connection_->FailedStatements() at its loan
    TConnectionKind kind_ = TConnectionKind::ckOnbekend;
    std::string datamodelVersie_;
    std::string oorzaak_;
    std::shared_ptr<SchrijfGeheugen> versieRij_;
    // DATABASEVERSIE of the version view's first row ("" without rows), once read.
    std::optional<std::string> databaseVersie_;
    bool bewaarVoorDeAanroep_ = false;
    std::vector<std::string> samen_;  // upper case
    bool leesTransactie_ = false;
    void EindeLeesTransactie() noexcept;
    bool alleenLezen_ = false;
    void EindeAlleenLezen() noexcept;
    // Each read section; one whose read failed has no rows and is looked up an item at a time.
    std::vector<std::pair<std::string, std::unique_ptr<TBewaardeSectie>>> secties_;
};

// The base of every object that reads itself from the database: borrows the data module and
// its TblWorker dataset.
class TZaroClass {
  public:
    virtual ~TZaroClass() = default;
    virtual void Koppel(TdmZaro& datamodule) {
        FDatamodule = &datamodule;
        FQuery = &datamodule.TblWorker;
    }

  protected:
    TdmZaro* FDatamodule = nullptr;
    db::Dataset* FQuery = nullptr;
};

// "3.1.2" -> 30102: every "." becomes "0"; 0 for text that is not a number.
int VersieNummer(std::string_view versie);

// Runs sql on the dataset and returns the named (or first) column of the first row as text;
// the default when there is no row, or with singleRow when the count is not 1, or when NULL.
// The dataset is closed on every path; errors propagate.
std::string QueryWaarde(db::Dataset& dataset, const std::string& sql, const db::Params& params,
                        const std::string& standaard, bool singleRow, std::string_view kolom = {});
// Opens the query; false (error swallowed) when it fails.
bool OpenQuery(db::Dataset& dataset, const std::string& sql, const db::Params& params = {});
inline bool IsLeeg(const db::Dataset& dataset) {
    return dataset.IsEmpty();
}

}  // namespace zr
