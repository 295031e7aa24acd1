/*
 * Reads settings rows into memory once and answers lookups from there. Both ways of loading, from
 * the data module's kept section or by query, replace the contents of rijen_ and store item names
 * in upper case. Zoek depends on that, and the typed getters all go through Zoek.
 */
#include "publication/model/UInstellingenSectie.h"

#include <algorithm>

#include "data/SluitBijEinde.h"
#include "data/SqlDelen.h"
#include "infrastructure/UBexLib.h"

namespace zr {

namespace {

TInstellingenSectie::Rij RijVan(const db::Dataset& dataset) {
    return {UpperCase(dataset.FieldByName("DVITEM").AsString()),
            dataset.FieldByName("DVSTRING").AsString(), dataset.FieldByName("D1LOGIC").AsString(),
            dataset.FieldByName("DFNUMBER2").AsFloat()};
}

}  // namespace

void TInstellingenSectie::Laden(TdmZaro& dm, std::string_view sectie,
                                std::span<const std::string_view> items) {
    TBewaardeSectie* const bewaard = dm.Instellingen(sectie);
    if (bewaard == nullptr) {
        Laden(dm.TblInstel, sectie, items);
        return;
    }
    rijen_.clear();
    // The kept section may hold more items than were asked for, so only the requested ones are
    // copied. Item() is compared as it comes, which relies on it being in upper case.
    std::vector<std::string> gevraagd;
    gevraagd.reserve(items.size());
    for (const std::string_view item : items) gevraagd.push_back(UpperCase(item));
    for (bool rij = bewaard->Eerste(); rij; rij = bewaard->Volgende()) {
        if (std::find(gevraagd.begin(), gevraagd.end(), bewaard->Item()) != gevraagd.end())
            rijen_.push_back(RijVan(bewaard->Rij()));
    }
}

// With no items the loop does not run, so no statement with an empty in-list is sent. If a later
// batch fails, the rows of the earlier ones remain in rijen_.
void TInstellingenSectie::Laden(db::Dataset& dataset, std::string_view sectie,
                                std::span<const std::string_view> items) {
    rijen_.clear();
    SluitBijEinde sluit(dataset);
    // Steps through the items in blocks: 450 items give statements for 200, 200 and 50, the last
    // size coming from the min.
    for (std::size_t begin = 0; begin < items.size(); begin += kItemsPerStatement) {
        const auto deel = items.subspan(begin, std::min(kItemsPerStatement, items.size() - begin));
        std::vector<std::string> gezocht;
        gezocht.reserve(deel.size());
        for (const std::string_view item : deel) gezocht.push_back(UpperCase(item));
        // ParameterLijst adds the item values to this same list while the SQL is built, so Open
        // must come after it.
        db::Params params{{"Sectie", UpperCase(sectie)}};
        const std::string sql =
            "select DVITEM, DVSTRING, D1LOGIC, DFNUMBER2 from TBINITIALISATIE"
            " where upper(DVSECTIE) = :Sectie and upper(DVITEM) in (" +
            ParameterLijst("Item", std::span<const std::string>(gezocht), params) + ")";
        dataset.Close();
        dataset.Open(sql, params);
        for (dataset.First(); !dataset.Eof(); dataset.Next()) rijen_.push_back(RijVan(dataset));
    }
}

// The pointer refers into rijen_ and is valid only until the next Laden.
const TInstellingenSectie::Rij* TInstellingenSectie::Zoek(std::string_view item) const {
    const std::string gezocht = UpperCase(item);
    for (const Rij& rij : rijen_) {
        if (rij.item == gezocht) return &rij;
    }
    return nullptr;
}

std::string TInstellingenSectie::Tekst(std::string_view item) const {
    const Rij* rij = Zoek(item);
    return rij != nullptr ? rij->tekst : std::string();
}

std::string TInstellingenSectie::Logic(std::string_view item) const {
    const Rij* rij = Zoek(item);
    return rij != nullptr ? rij->logic : std::string();
}

std::optional<double> TInstellingenSectie::Getal(std::string_view item) const {
    const Rij* rij = Zoek(item);
    // Keeps a missing row apart from a stored 0, which the text getters cannot do for an empty
    // text.
    if (rij == nullptr) return std::nullopt;
    return rij->getal;
}

}  // namespace zr
