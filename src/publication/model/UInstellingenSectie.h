#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/FZaroDatamodule.h"
#include "platform/db/Dataset.h"
#include "publication/model/UInstellingBron.h"

namespace zr {

// The settings rows of one section for a known set of items, read in one query instead of one
// query per item. Section and items are compared ignoring case, as the single lookups do; of
// several rows for one item the first the database returns counts. A missing row reads as the
// empty text, and as no number.
class TInstellingenSectie : public TMetaBron {
  public:
    // From the data module's kept rows of the section where it keeps them (one query for all of
    // a call's lookups in the section), else as below on its TblInstel.
    void Laden(TdmZaro& dm, std::string_view sectie, std::span<const std::string_view> items);
    void Laden(TdmZaro& dm, std::string_view sectie,
               std::initializer_list<std::string_view> items) {
        Laden(dm, sectie, std::span(items.begin(), items.size()));
    }
    // Runs the query on `dataset` (closed again on every path), in statements of at most
    // kItemsPerStatement items; database errors propagate.
    void Laden(db::Dataset& dataset, std::string_view sectie,
               std::span<const std::string_view> items);
    void Laden(db::Dataset& dataset, std::string_view sectie,
               std::initializer_list<std::string_view> items) {
        Laden(dataset, sectie, std::span(items.begin(), items.size()));
    }

    // Well inside every engine's limit on the length of an in-list.
    static constexpr std::size_t kItemsPerStatement = 200;

    std::string Tekst(std::string_view item) const override;  // DVSTRING
    std::string Logic(std::string_view item) const override;  // D1LOGIC as text
    std::optional<double> Getal(
        std::string_view item) const override;  // DFNUMBER2; nullopt without row

    struct Rij {
        std::string item;  // upper case
        std::string tekst;
        std::string logic;
        double getal = 0.0;
    };

  private:
    const Rij* Zoek(std::string_view item) const;

    std::vector<Rij> rijen_;
};

}  // namespace zr
