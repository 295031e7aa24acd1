#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/FZaroDatamodule.h"
#include "platform/db/Dataset.h"
#include "publication/model/UObjPublicatieVerzoek.h"
#include "publication/model/UPublAanvrSoorten.h"

namespace zr {

// The municipality condition every case query appends, with the values it binds.
struct TGemeenteFilter {
    std::string sql;  // empty: no filter
    db::Params params;
};

// The entries of one publication list, and the working data that decides what is publishable:
// the table of publishable kinds and the municipality filter. Owns its entries.
class TObjPublicatieVerzoeken : public TZaroClass {
  public:
    // Attaches to the data module and starts with no entries and an empty kinds table.
    void Koppel(TdmZaro& datamodule) override;

    const std::vector<std::unique_ptr<TObjPublicatieVerzoek>>& Verzoeken() const {
        return FVerzoeken;
    }
    // Hands the entries to the caller, leaving none here.
    std::vector<std::unique_ptr<TObjPublicatieVerzoek>> NeemVerzoeken() {
        return std::exchange(FVerzoeken, {});
    }
    const TPublAanvrSoorten& Soorten() const { return FSoorten; }

    // Appends the kinds of `tabel` (a program constant) marked for publication ("T" exactly),
    // keyed by `sleutelkolom`; `extra` narrows the rows and binds `params`. Runs on TblTbWorker,
    // which is closed on every path; database errors propagate.
    void VoegSoortenToe(std::string_view vanToepOp, std::string_view tabel,
                        std::string_view sleutelkolom, std::string_view extra = {},
                        const db::Params& params = {});
    bool HeeftCategorie(char letter) const;
    // The condition on DVGEMCODE for the setting value `waarde` ("0363" or "0363, 0344");
    // no condition for an empty value or on a 3.0 data model.
    TGemeenteFilter GemeenteFilter(std::string_view waarde) const;
    // Keys of the published procedures of a module that publishes procedures, whose sequence
    // number is a publishable kind; empty when there are none. Runs on TblTemp.
    std::vector<long long> GepubliceerdeProcedures(char module);

    std::string FModules;
    std::string FCategorieen;

  protected:
    std::vector<std::unique_ptr<TObjPublicatieVerzoek>> FVerzoeken;
    TPublAanvrSoorten FSoorten;
};

}  // namespace zr
