/*
 * Works out, for a whole set of cases at once, each case's current procedure and its first step
 * under a published one. LeesHuidig must run first: it stores the distinct keys and the first open
 * and handled step of each, which Huidig then consults without a query. LeesGepubliceerd takes up
 * those keys and asks only for cases whose current procedure is not 0. Values are kept as read, so
 * a procedure that does not convert fails at its own case and not for the whole set.
 */
#include "publication/model/UProcedureStappen.h"

#include <string>

#include "data/FZaroDatamodule.h"
#include "data/SqlDelen.h"
#include "data/UObjRij.h"
#include "data/UObjVooraf.h"

namespace zr {

namespace {

constexpr std::string_view kProcedure = "DnKeyOrgProcedure";

// Keeps the procedure column of each key's first row of the open query.
void BewaarEerste(db::Dataset& dataset, std::string_view sleutelkolom,
                  std::unordered_map<long long, db::Value>& eerste) {
    // The query's order decides which row counts: try_emplace ignores every later row of a key,
    // even when the first one holds a NULL procedure.
    for (; !dataset.Eof(); dataset.Next()) {
        eerste.try_emplace(rij::Geheel(dataset, sleutelkolom),
                           dataset.FieldByName(kProcedure).AsVariant());
    }
}

// The procedure key as the single case's check reads it (NULL as 0); nullopt when it does not
// convert, which the case meets when it is asked for.
std::optional<long long> AlsSleutel(const db::Value& waarde) {
    try {
        return db::Field(waarde, kProcedure).AsInteger();
    } catch (const db::ConversionError&) {
        return std::nullopt;
    }
}

std::string Begin(std::string_view sleutelkolom, const std::vector<long long>& sleutels) {
    return "select " + std::string(sleutelkolom) + ", " + std::string(kProcedure) +
           " from TbTermijnbewStappen where " + InLijst(sleutelkolom, sleutels);
}

}  // namespace

void TProcedureStappen::LeesHuidig(db::Dataset& dataset, std::string_view sleutelkolom,
                                   const std::vector<long long>& sleutels) {
    sleutels_ = UniekeSleutels(sleutels);
    if (sleutels_.empty()) return;
    const rij::Sluiter sluiter(dataset);
    const std::string kolom(sleutelkolom);
    if (OpenQuery(dataset,
                  Begin(sleutelkolom, sleutels_) +
                      " and ddafgehandeld is null and DlIngebruik = :Ingebruik and dvvoorwaardejn "
                      "= :Voorwaarde order by " +
                      kolom + ", " + OrdeNullLaatst({"dddeadline", kProcedure}),
                  {{"Ingebruik", std::string("T")}, {"Voorwaarde", std::string("N")}}))
        BewaarEerste(dataset, sleutelkolom, open_);
    // Only the cases whose open step gives no procedure look at their handled steps.
    std::vector<long long> zonder;
    // An unconvertible open step yields nullopt, which is not equal to 0, so that case gets no
    // handled-step lookup and Huidig throws on its open value.
    for (const long long sleutel : sleutels_) {
        const auto it = open_.find(sleutel);
        if (it == open_.end() || AlsSleutel(it->second) == 0) zonder.push_back(sleutel);
    }
    if (zonder.empty()) return;
    // With handled steps numbered 3 (procedure 12) and 5 (procedure 15), the descending order
    // keeps 15. If step 5 had no procedure the result would be 0, as step 3 is not tried.
    if (OpenQuery(dataset, Begin(sleutelkolom, zonder) +
                               " and ddafgehandeld is not null order by " + kolom + ", " +
                               NullLaatst("dnvolgnr") + ", dnvolgnr desc, " +
                               OrdeNullLaatst({kProcedure})))
        BewaarEerste(dataset, sleutelkolom, afgehandeld_);
}

void TProcedureStappen::LeesGepubliceerd(db::Dataset& dataset, std::string_view sleutelkolom,
                                         const std::vector<long long>& procedures) {
    std::vector<long long> met;
    for (const long long sleutel : sleutels_) {
        try {
            if (Huidig(sleutel) != 0) met.push_back(sleutel);
        } catch (const db::ConversionError&) {
            // That case fails on its own before it asks for published steps.
        }
    }
    if (met.empty()) return;
    const rij::Sluiter sluiter(dataset);
    // The error is held until Gepubliceerd is called, so a walk that checks Huidig first still
    // passes over cases without a current procedure before the failure surfaces.
    try {
        dataset.Open(Begin(sleutelkolom, met) + " and " + InLijst(kProcedure, procedures) +
                     " order by " + std::string(sleutelkolom) + ", " + std::string(kProcedure));
        BewaarEerste(dataset, sleutelkolom, gepubliceerd_);
    } catch (const db::DbError&) {
        fout_ = std::current_exception();
    }
}

long long TProcedureStappen::Huidig(long long sleutel) const {
    // Open steps go before handled ones; a 0 or NULL procedure in the open step falls through to
    // the handled step.
    for (const Eerste* stappen : {&open_, &afgehandeld_}) {
        const auto it = stappen->find(sleutel);
        if (it == stappen->end()) continue;
        const long long procedure = db::Field(it->second, kProcedure).AsInteger();
        if (procedure != 0) return procedure;
    }
    return 0;
}

bool TProcedureStappen::Gepubliceerd(long long sleutel, std::optional<long long>& procedure) const {
    // A failed read rethrows for every key, since a missing row would otherwise pass for a case
    // that is not published.
    if (fout_) std::rethrow_exception(fout_);
    procedure.reset();
    const auto it = gepubliceerd_.find(sleutel);
    if (it == gepubliceerd_.end()) return false;
    const db::Field veld(it->second, kProcedure);
    if (!veld.IsNull()) procedure = veld.AsInteger();
    return true;
}

}  // namespace zr
