#pragma once

#include <string>
#include <string_view>

#include "data/UObjBouwverg.h"

namespace zr {

// The case record of an environment permit (module M).
class TObjMilieuverg : public TObjBouwverg {
  public:
    // Also reads the setting "Stap Milieu Ontwerpbesluit" (in capitals) into FStapOntwerpbesluit.
    void Koppel(TdmZaro& datamodule) override;
    // `categorie` is not used by this module.
    void Lees(const db::Dataset& dataset, std::string_view module,
              std::string_view categorie) override;

    // DdAfgehandeld of the case's step named FStapOntwerpbesluit; 0 when the setting is blank
    // or the case has no such step.
    DateTime LeesOntwerpbesluitdatum(long long sleutel);

    std::string FStapOntwerpbesluit;

  private:
    DateTime LeesStapDatum(long long sleutel);
};

}  // namespace zr
