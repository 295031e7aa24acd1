#pragma once

#include <string>
#include <string_view>

#include "data/UObjBouwverg.h"

namespace zr {

// The case record of an environment permit (module M).
class TObjMilieuverg : public TObjBouwverg {
  public:
    // The setting "Stap Milieu Ontwerpbesluit" in capitals, remembered in `cache` (may be null).
    static std::string StapOntwerpbesluit(TdmZaro& datamodule, TOpzoekCache* cache);
    // Also reads StapOntwerpbesluit into FStapOntwerpbesluit.
    void Koppel(TdmZaro& datamodule) override;
    // `categorie` is not used by this module.
    void Lees(const db::Dataset& dataset, std::string_view module,
              std::string_view categorie) override;

    // DdAfgehandeld of the case's first step named FStapOntwerpbesluit (read beforehand when
    // the read-ahead has it); 0 when the setting is blank or the case has no such step.
    DateTime LeesOntwerpbesluitdatum(long long sleutel);

    std::string FStapOntwerpbesluit;

  private:
    DateTime LeesStapDatum(long long sleutel);
};

}  // namespace zr
