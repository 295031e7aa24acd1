#include "worker/UZaroWorker2.h"

#include <array>

#include "Version.h"
#include "infrastructure/UBexLib.h"
#include "infrastructure/ULog.h"
#include "publication/model/UAanroepOpzet.h"
#include "publication/model/UInvoer.h"

namespace zr {

void TZaroWorker2::Init() {
    // Numbers are always formatted with "." (FloatToStrSep), so no process-wide separator is set.
    FFout = kFoutGeen;
    Log(1, "maak parser");
    FParser = std::make_unique<TXmlBouwer>();
    Log(1, "ok parser aangemaakt");
    TAanroepOpzet opzet = ZetAanroepOp(FDllNaam, ClassName());
    FConfiguratie = std::move(opzet.configuratie);
    FService = opzet.service;
    FDatamodule = std::move(opzet.datamodule);
    FFout = opzet.fout;
}

int TZaroWorker2::Verwerkingscode() const {
    // Status 0 has no code of its own: the operations write success as "0" themselves.
    return VerwerkingscodeVan(FFout);
}

DateTime TZaroWorker2::StrToDatum(std::string_view text) {
    return zr::StrToDatum(text);
}

std::string TZaroWorker2::DatumTekst(std::string_view pattern, DateTime datum) {
    return zr::DatumTekst(pattern, datum);
}

std::string TZaroWorker2::GetDllVersie() {
    return kDllVersie;
}

void TZaroWorker2::RegistreerVersie(std::string_view sectie) {
    if (HeeftFout() || !FDatamodule) return;
    // A version row the database refuses (a query that cannot run, a read-only user) is left
    // unrecorded; the call goes on.
    FDatamodule->SchrijfVersieRij(sectie, GetDllVersie());
}

}  // namespace zr
