/*
 * Sets up a call in a fixed order: configuration, log settings, service, data module. Each step
 * builds on the one before, so the first failure ends the set-up, and the result then holds its
 * status plus whatever was obtained up to there. VerwerkingscodeVan translates such a status into
 * a processing code.
 */
#include "publication/model/UAanroepOpzet.h"

#include "infrastructure/ULog.h"

namespace zr {

int VerwerkingscodeVan(std::uint8_t fout) {
    switch (fout) {
        case kFoutConfiguratie:
            return 100;
        case kFoutService:
            return 999;
        case kFoutDatabase:
            return 200;
        case kFoutInvoer:
            return 300;
        case kFoutNietGevonden:
            return 700;
        case kFoutVersie:
            return 204;
        case kFoutModules:
            return 701;
        case kFoutOndergrens:
            return 711;
        default:
            return 999;
    }
}

TAanroepOpzet ZetAanroepOp(std::string_view dllNaam, std::string_view logBron) {
    const auto log = [logBron](std::string_view tekst) {
        TktvLog::Instance().Log(1, logBron, tekst);
    };
    TAanroepOpzet opzet;
    opzet.configuratie = Configuratie::Huidige();
    if (!opzet.configuratie) {
        bool ok = false;
        opzet.configuratie = TkvtConfiguratie::Laden(Configuratie::ProgrammaMap(), kKoltIni, ok);
        // A failed load stays the process's configuration, as after a web module's failed load.
        Configuratie::Publiceer(opzet.configuratie);
        if (!ok) {
            opzet.fout = kFoutConfiguratie;
            return opzet;
        }
    }
    // File and level come from the configuration, so nothing is logged here before this line, and
    // a failed load returns without a log line from this function.
    TktvLog::Instance().SetLog(opzet.configuratie->LogBestand, opzet.configuratie->LogLevel);
    log("kolt.ini inlezen");
    log("bepaal dll-naam");

    opzet.service = opzet.configuratie->KiesWebService(dllNaam);
    if (opzet.service == nullptr) {
        log("fout");
        opzet.fout = kFoutService;
        return opzet;
    }
    log("ok");
    log("maak datamodule");
    opzet.datamodule = std::make_unique<TdmZaro>();
    if (opzet.datamodule->InitDatamodule(*opzet.service)) {
        // A call's data module serves that call alone.
        opzet.datamodule->BewaarVoorDeAanroep();
        log("ok datamodule aangemaakt en connection aanwezig");
    } else {
        log("fout");
        // The data module stays in the result after a failed connection, so callers must test
        // `fout` and not the pointer.
        opzet.fout = kFoutDatabase;
    }
    return opzet;
}

}  // namespace zr
