/*
 * Sets up a read-only call and ties its parts together. The constructor restricts the connection
 * before the call object is built, and a failure there becomes the database error code that this
 * object carries.
 */
#include "publication/model/ULeesAanroep.h"

#include <exception>

#include "infrastructure/ULog.h"
#include "publication/model/UCoordinaten.h"

namespace zr {

TLeesAanroep::TLeesAanroep(std::string_view dllNaam, std::string logBron, TDatabaseVerslag* verslag)
    : opzet_(ZetAanroepOp(dllNaam, logBron)), verslag_(verslag) {
    if (opzet_.fout == kFoutGeen && opzet_.datamodule) {
        try {
            opzet_.datamodule->AlleenLezen();
            opzet_.datamodule->LeesInEenTransactie();
            opzet_.datamodule->LeesSamen({kPublicatieSectie, kProgrammaSectie, kStatusInfoSectie});
        } catch (const std::exception& fout) {
            TktvLog::Instance().Log(1, logBron, std::string("alleen lezen: ") + fout.what());
            opzet_.fout = kFoutDatabase;
        }
    }
    // Built last because it takes the final error code, and because logBron is still needed for
    // the log line above.
    aanroep_ = TPublicatieAanroep(opzet_.datamodule.get(), opzet_.fout, std::move(logBron));
}

// The members still exist while this body runs, so the data module can still be asked for its
// report.
TLeesAanroep::~TLeesAanroep() {
    if (verslag_ && opzet_.datamodule) verslag_->VoegToe(opzet_.datamodule->Verslag());
}

std::optional<std::array<double, 4>> TLeesAanroep::Box(std::string_view stelsel) {
    TCoordinaten box;
    box.Initialiseer(aanroep_.Verbonden(), stelsel);
    return box.Box();
}

}  // namespace zr
