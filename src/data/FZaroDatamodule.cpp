#include "data/FZaroDatamodule.h"

#include <algorithm>
#include <charconv>

#include "data/SluitBijEinde.h"
#include "data/SqlDelen.h"
#include "data/SqlNaam.h"
#include "infrastructure/UBexLib.h"
#include "infrastructure/ULog.h"

namespace zr {
namespace {

constexpr std::string_view kBron = "TdmZaro";

// The value an N2 lookup gives for a missing row, so that readers can tell it from a stored 0.
constexpr double kGetalOntbreekt = 1.5E-45;
// 1900-01-01 00:00: the date a D lookup gives for a missing row.
constexpr DateTime kDatumOntbreekt{2.0};

db::Params SectieEnItem(std::string_view sectie, std::string_view item) {
    return {{"Sectie", UpperCase(sectie)}, {"Item", UpperCase(item)}};
}

}  // namespace

TdmZaro::TdmZaro() = default;

TdmZaro::~TdmZaro() {
    EindeLeesTransactie();
    EindeAlleenLezen();
    KoppelProviders();  // datasets let go of the connection before it closes
    connection_.reset();
}

void TdmZaro::KoppelProviders() {
    secties_.clear();  // kept settings belong to the connection they were read on
    db::Connection* const connection = connection_.get();
    for (db::Dataset* dataset :
         {&TblInstel, &TblLookup, &TblTemp, &TblWorker, &TblPublAanvrVergunningen, &TblTbWorker,
          &TblTbTermijnBewStappen, &TblTbActiviteiten}) {
        dataset->Close();
        dataset->Attach(connection);
    }
}

bool TdmZaro::InitDatamodule(const TWebService& service) {
    try {
        TktvLog::Instance().Log(1, kBron, "init datamodule");
        TktvLog::Instance().Log(3, kBron, service.Database);
        versieRij_ = service.VersieRij;
        databaseVersie_.reset();
        oorzaak_.clear();
        verslag_ = Verslag();
        connection_ = MaakConnectie(service, kind_, &oorzaak_);
        verslag_.VoegToe({connection_ ? 0ULL : 1ULL, 0, connection_ != nullptr});
        if (connection_) {
            foutenBijLening_ = connection_->FailedStatements();
            connection_->SetLowerCaseTableNames(SoortVan(kind_)->tabelnamenKlein);
        }
        KoppelProviders();
        if (!connection_) return false;
        datamodelVersie_ = "3.0";
        if (IsDatabaseVersie("3.1")) datamodelVersie_ = "3.1";
        return true;
    } catch (const std::exception&) {
        // Only the log can fail here; a data module without connection reports false.
        verslag_ = Verslag();
        connection_.reset();
        KoppelProviders();
        return false;
    }
}

void TdmZaro::LeesInEenTransactie() {
    // Outside WAL a held read lock would keep other calls' version rows waiting.
    if (leesTransactie_ || !connection_ || connection_->engine() != db::Engine::Sqlite ||
        !connection_->InWal())
        return;
    try {
        connection_->Execute("BEGIN");
        leesTransactie_ = true;
    } catch (const std::exception&) {
        // Then each statement locks for itself, as without this.
    }
}

void TdmZaro::EindeLeesTransactie() noexcept {
    if (!leesTransactie_) return;
    leesTransactie_ = false;
    try {
        connection_->Execute("COMMIT");
    } catch (const std::exception&) {
        try {
            connection_->Execute("ROLLBACK");
        } catch (const std::exception&) {
            // The pool does not take back a connection left in a transaction.
        }
    }
}

namespace {

// The statements that switch a session to refusing writes and back; none for an engine that has
// no such switch here.
std::pair<std::string_view, std::string_view> AlleenLezenSchakelaar(db::Engine engine) {
    switch (engine) {
        case db::Engine::Sqlite:
            return {"PRAGMA query_only = ON", "PRAGMA query_only = OFF"};
        case db::Engine::Postgres:
            return {"SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY",
                    "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE"};
        case db::Engine::Odbc:
            break;
    }
    return {};
}

}  // namespace

void TdmZaro::AlleenLezen() {
    if (alleenLezen_ || !connection_) return;
    const auto [aan, uit] = AlleenLezenSchakelaar(connection_->engine());
    if (aan.empty()) return;
    connection_->Execute(std::string(aan));
    alleenLezen_ = true;
}

void TdmZaro::EindeAlleenLezen() noexcept {
    if (!alleenLezen_ || !connection_) return;
    alleenLezen_ = false;
    try {
        connection_->Execute(std::string(AlleenLezenSchakelaar(connection_->engine()).second));
    } catch (const std::exception&) {
        // A connection that would refuse the next call's writes is closed, not lent again.
        std::unique_ptr<db::Connection>(connection_.release()).reset();
    }
}

TDatabaseVerslag TdmZaro::Verslag() const {
    TDatabaseVerslag verslag = verslag_;
    if (connection_)
        verslag.opdrachtenMislukt += connection_->FailedStatements() - foutenBijLening_;
    return verslag;
}

db::Connection& TdmZaro::Connection() {
    if (!connection_) throw db::DbError("TdmZaro: no database connection");
    return *connection_;
}

// ---- the settings lookups on TBINITIALISATIE
namespace {

// A section larger than this is looked up an item at a time, as without kept settings.
constexpr std::size_t kMaxBewaardeRijen = 10000;

// The value of kind `soort` from the current row of `rijen`, or the kind's default without one.
db::Value InitialisatieWaarde(const db::Dataset& rijen, bool gevonden, db::Value waarde,
                              std::string_view soort) {
    const std::string kind = UpperCase(soort);
    if (kind == "S") {
        return gevonden ? db::Value(rijen.FieldByName("DVSTRING").AsString())
                        : db::Value(std::string());
    }
    if (kind == "L") {
        return gevonden ? db::Value(rijen.FieldByName("D1LOGIC").AsString())
                        : db::Value(std::string());
    }
    if (kind == "N1") {
        return gevonden ? db::Value(rijen.FieldByName("DFNUMBER1").AsInteger()) : db::Value(0LL);
    }
    if (kind == "N2") {
        return gevonden ? db::Value(rijen.FieldByName("DFNUMBER2").AsFloat())
                        : db::Value(kGetalOntbreekt);
    }
    if (kind == "D") {
        return gevonden ? db::Value(rijen.FieldByName("DDDATUM").AsDateTime())
                        : db::Value(kDatumOntbreekt);
    }
    return waarde;
}

}  // namespace

void TdmZaro::LeesSamen(std::initializer_list<std::string_view> secties) {
    for (const std::string_view sectie : secties) samen_.push_back(UpperCase(sectie));
}

TBewaardeSectie* TdmZaro::Instellingen(std::string_view sectie) {
    if (!bewaarVoorDeAanroep_ || !connection_) return nullptr;
    const std::string naam = UpperCase(sectie);
    for (const auto& [bewaard, rijen] : secties_) {
        if (bewaard == naam) return rijen.get();
    }
    // This section, and the call's other sections not read yet, in one query.
    std::vector<std::string> namen{naam};
    for (const std::string& ander : samen_) {
        const bool gelezen = std::any_of(secties_.begin(), secties_.end(),
                                         [&](const auto& s) { return s.first == ander; });
        if (!gelezen && std::find(namen.begin(), namen.end(), ander) == namen.end())
            namen.push_back(ander);
    }
    db::Params params;
    const std::string sql = "select * from TBINITIALISATIE where upper(DVSECTIE) in (" +
                            ParameterLijst("Sectie", std::span<const std::string>(namen), params) +
                            ")";
    auto rijen = std::make_shared<db::Dataset>("TblInstel");
    rijen->Attach(connection_.get());
    try {
        rijen->Open(sql, params);
        if (rijen->RecordCount() > kMaxBewaardeRijen) rijen.reset();
    } catch (const std::exception&) {
        // Not an error of its own: the item lookups then run one at a time and report what
        // fails in their own words, and a row that cannot be read (a date out of range) then
        // spoils only its own item.
        rijen.reset();
    }
    for (const std::string& n : namen) {
        secties_.emplace_back(n, rijen ? std::make_unique<TBewaardeSectie>(n, rijen) : nullptr);
    }
    return secties_[secties_.size() - namen.size()].second.get();
}

db::Value TdmZaro::LeesInitialisatie(std::string_view sectie, std::string_view item,
                                     db::Value waarde, std::string_view soort) {
    if (TBewaardeSectie* const bewaard = Instellingen(sectie)) {
        Gevonden = bewaard->Zoek(item);
        return InitialisatieWaarde(bewaard->Rij(), Gevonden, std::move(waarde), soort);
    }
    SluitBijEinde sluit(TblInstel);
    TblInstel.Close();
    TblInstel.Open(
        "select * from TBINITIALISATIE where upper(DVSECTIE) = :Sectie"
        " and upper(DVITEM) = :Item",
        SectieEnItem(sectie, item));
    Gevonden = !IsLeeg(TblInstel);
    return InitialisatieWaarde(TblInstel, Gevonden, std::move(waarde), soort);
}

std::string TdmZaro::LeesTekst(std::string_view sectie, std::string_view item) {
    return std::get<std::string>(LeesInitialisatie(sectie, item, std::string(), "S"));
}

std::string TdmZaro::LeesLogic(std::string_view sectie, std::string_view item) {
    return std::get<std::string>(LeesInitialisatie(sectie, item, std::string(), "L"));
}

double TdmZaro::LeesGetal(std::string_view sectie, std::string_view item) {
    return std::get<double>(LeesInitialisatie(sectie, item, 0.0, "N2"));
}

DateTime TdmZaro::LeesDatum(std::string_view sectie, std::string_view item) {
    return std::get<DateTime>(LeesInitialisatie(sectie, item, DateTime{}, "D"));
}

std::string TdmZaro::LeesInitialisatieKolom(std::string_view sectie, std::string_view item,
                                            std::string_view kolom) {
    try {
        SluitBijEinde sluit(TblInstel);
        TblInstel.Open("select " + SqlNaam(kolom) +
                           " from TBINITIALISATIE where upper(DvSectie) = :Sectie"
                           " and upper(DvItem) = :Item",
                       SectieEnItem(sectie, item));
        if (IsLeeg(TblInstel)) return "";
        return TblInstel.Fields(0).AsString();
    } catch (const std::exception&) {
        // A column this database lacks reads as an empty setting.
        return "";
    }
}

std::string TdmZaro::GetOmschrijving(std::string_view tabel, long long key) {
    const std::string sql =
        "select DVOMSCHRIJVING from " + SqlNaam(tabel) + " where DNKEY = :Sleutel";
    return QueryWaarde(TblLookup, sql, {{"Sleutel", key}}, "", false, "DVOMSCHRIJVING");
}

std::string TdmZaro::GetProcedureNaam(std::optional<long long> key) {
    if (!key) return "";
    return QueryWaarde(TblLookup, "select DVPROCNAAM from TBPROCEDURES where DNKey = :Sleutel",
                       {{"Sleutel", *key}}, "", false, "DVPROCNAAM");
}

bool TdmZaro::ViewBestaat(std::string_view view) {
    SluitBijEinde sluit(TblTemp);
    TblTemp.Open("Select DvNaam from VWADM_VIEWS where Upper(DvNaam) = :Naam",
                 {{"Naam", UpperCase(view)}});
    return !IsLeeg(TblTemp);
}

bool TdmZaro::VeldBestaat(std::string_view kolom, const std::string& sql) {
    TblTemp.Close();
    TblTemp.Open(sql);
    const std::string gezocht = UpperCase(kolom);
    for (const std::string& naam : TblTemp.FieldNames()) {
        if (UpperCase(naam) == gezocht) return true;
    }
    TblTemp.Close();
    return false;
}

bool TdmZaro::IsDatabaseVersie(std::string_view prefix) {
    static const std::string kQuery = "select * from vwadm_database_info";
    bool result = false;
    try {
        // VeldBestaat leaves the view's rows open: they are the version, read once.
        if (ViewBestaat("vwadm_database_info") && VeldBestaat("DATABASEVERSIE", kQuery)) {
            const std::string versie =
                IsLeeg(TblTemp) ? std::string() : TblTemp.FieldByName("databaseversie").AsString();
            databaseVersie_ = versie;
            if (!versie.empty()) result = versie.substr(0, 3) == prefix;
        }
    } catch (const std::exception&) {
        // A database without the version view counts as the older data model.
        result = false;
    }
    TblTemp.Close();
    return result;
}

std::string TdmZaro::LeesDatabaseVersie() {
    // The version this call already read when it connected.
    if (bewaarVoorDeAanroep_ && databaseVersie_) return Trim(*databaseVersie_);
    SluitBijEinde sluit(TblTemp);
    TblTemp.Open("select databaseversie from VWADM_DATABASE_INFO");
    if (IsLeeg(TblTemp)) return "";
    return Trim(TblTemp.FieldByName("DATABASEVERSIE").AsString());
}

bool TdmZaro::MinimaleDatabaseVersie(std::string_view minimum, std::string_view prefix) {
    const std::string huidig = LeesDatabaseVersie();
    bool result = VersieNummer(huidig) >= VersieNummer(minimum);
    if (result && !prefix.empty()) result = minimum.substr(0, 3) == prefix;
    return result;
}

bool TdmZaro::SchrijfVersieRij(std::string_view sectie, std::string_view versie) {
    static const std::string kZoek =
        "select * from TBINITIALISATIE where upper(DVSECTIE) = :Sectie"
        " and upper(DVITEM) = :Item";
    EindeLeesTransactie();
    SchrijfGeheugen* const geheugen = versieRij_.get();
    using Uitkomst = SchrijfGeheugen::Uitkomst;
    // A database that refused the row lately (a replica, a SELECT-only role) is not asked again,
    // and one that has not answered yet is asked by one call at a time.
    const SchrijfGeheugen::Recht recht =
        geheugen != nullptr ? geheugen->BeginPoging() : SchrijfGeheugen::Recht::Schrijven;
    if (recht == SchrijfGeheugen::Recht::Geen) return false;
    Uitkomst uitkomst = Uitkomst::Overgelaten;
    const auto meld = [recht, &uitkomst](SchrijfGeheugen* g) { g->EindePoging(recht, uitkomst); };
    const std::unique_ptr<SchrijfGeheugen, decltype(meld)> poging(geheugen, meld);
    const auto klaar = [&uitkomst](Uitkomst u) {
        uitkomst = u;
        return u == Uitkomst::Geschreven;
    };
    const db::Params zoek{{"Sectie", UpperCase(sectie)}, {"Item", std::string("VERSIENUMMER")}};
    if (!OpenQuery(TblWorker, kZoek, zoek)) return klaar(Uitkomst::Geweigerd);
    SluitBijEinde sluit(TblWorker);
    try {
        const DateTime nu = Now();
        db::Params params{
            {"Versie", std::string(versie)},
            {"Datum", Today()},
            {"Info", FormatDateTime("hh:nn:ss", nu)},
        };
        if (IsLeeg(TblWorker)) {
            // Calls that start together on a fresh database all find the row missing: one of
            // them inserts it, looking again first, and the others leave the row to it rather
            // than wait for a database that may not answer soon.
            if (geheugen != nullptr && !geheugen->BeginInvoegen()) return false;
            const auto einde = [](SchrijfGeheugen* g) {
                if (g != nullptr) g->EindeInvoegen();
            };
            const std::unique_ptr<SchrijfGeheugen, decltype(einde)> invoeger(geheugen, einde);
            TblWorker.Open(kZoek, zoek);
            if (IsLeeg(TblWorker)) {
                params.push_back({"Sectie", std::string(sectie)});
                params.push_back({"Item", std::string("Versienummer")});
                Connection().Execute(
                    "insert into TBINITIALISATIE (DVSECTIE, DVITEM, DVSTRING, DDDATUM, DVINFO)"
                    " values (:Sectie, :Item, :Versie, :Datum, :Info)",
                    params);
                secties_.clear();
                return klaar(Uitkomst::Geschreven);
            }
        }
        // The row found is addressed by its own section and item as stored.
        params.push_back({"Sectie", TblWorker.FieldByName("DVSECTIE").AsString()});
        params.push_back({"Item", TblWorker.FieldByName("DVITEM").AsString()});
        Connection().Execute(
            "update TBINITIALISATIE set DVSTRING = :Versie, DDDATUM = :Datum,"
            " DVINFO = :Info where DVSECTIE = :Sectie and DVITEM = :Item",
            params);
        secties_.clear();  // kept settings would miss the row just written
        return klaar(Uitkomst::Geschreven);
    } catch (const std::exception&) {
        // The version row is a courtesy to the operator; its write never fails a request.
        return klaar(Uitkomst::Geweigerd);
    }
}

int VersieNummer(std::string_view versie) {
    const std::string cijfers = ReplaceAll(versie, ".", "0");
    int result = 0;
    const char* const begin = cijfers.data();
    const char* const end = begin + cijfers.size();
    const auto [ptr, ec] = std::from_chars(begin, end, result);
    if (ec != std::errc() || ptr != end || cijfers.empty()) return 0;
    return result;
}

std::string QueryWaarde(db::Dataset& dataset, const std::string& sql, const db::Params& params,
                        const std::string& standaard, bool singleRow, std::string_view kolom) {
    std::string result = standaard;
    SluitBijEinde sluit(dataset);
    dataset.Close();
    dataset.Open(sql, params);
    if (IsLeeg(dataset) || (singleRow && dataset.RecordCount() != 1)) return result;
    const db::Field veld = kolom.empty() ? dataset.Fields(0) : dataset.FieldByName(kolom);
    if (!veld.IsNull()) result = veld.AsString();
    return result;
}

bool OpenQuery(db::Dataset& dataset, const std::string& sql, const db::Params& params) {
    try {
        dataset.Close();
        dataset.Open(sql, params);
        return true;
    } catch (const std::exception&) {
        // Callers treat a query that cannot run as "nothing to read".
        return false;
    }
}

}  // namespace zr
