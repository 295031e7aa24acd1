#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "data/FZaroDatamodule.h"
#include "infrastructure/UConfiguratie.h"
#include "publication/model/UAanroepStatus.h"

namespace zr {

// What a call is set up with: this call's configuration snapshot, the service chosen by the
// library's name and the connected data module, or the status of the step that failed.
struct TAanroepOpzet {
    std::shared_ptr<const TkvtConfiguratie> configuratie;
    const TWebService* service = nullptr;  // inside configuratie
    std::unique_ptr<TdmZaro> datamodule;   // none after a configuration or service failure
    std::uint8_t fout = kFoutGeen;
};

// The configuration (loaded when none is published), the log settings, the service whose
// library name is `dllNaam` and a data module connected to its database, each step logged at
// level 1 under `logBron`. Never throws for a missing configuration, service or database: they
// become the result's status.
TAanroepOpzet ZetAanroepOp(std::string_view dllNaam, std::string_view logBron);

}  // namespace zr
