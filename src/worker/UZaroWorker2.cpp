#include "worker/UZaroWorker2.h"

#include <array>

#include "Version.h"
#include "infrastructure/UBexLib.h"
#include "infrastructure/ULog.h"

namespace zr {
namespace {

// One two- or four-digit field of a "yyyy-mm-dd" text; 0 when it is not a decimal number.
int DatumDeel(std::string_view text) {
    long long value = 0;
    if (!TryStrToInt(text, value) || value < 0 || value > 9999) return 0;
    return static_cast<int>(value);
}

}  // namespace

void TZaroWorker2::Init() {
    // Numbers are always formatted with "." (FloatToStrSep), so no process-wide separator is set.
    FFout = kFoutGeen;
    Log(1, "maak parser");
    FParser = std::make_unique<TXmlBouwer>();
    Log(1, "ok parser aangemaakt");

    FConfiguratie = Configuratie::Huidige();
    if (!FConfiguratie) {
        bool ok = false;
        FConfiguratie = TkvtConfiguratie::Laden(Configuratie::ProgrammaMap(), kKoltIni, ok);
        // A failed load stays the process's configuration, as after a web module's failed load.
        Configuratie::Publiceer(FConfiguratie);
        if (!ok) {
            FFout = kFoutConfiguratie;
            return;
        }
    }
    TktvLog::Instance().SetLog(FConfiguratie->LogBestand, FConfiguratie->LogLevel);
    Log(1, "kolt.ini inlezen");
    Log(1, "bepaal dll-naam");

    FService = FConfiguratie->KiesWebService(FDllNaam);
    if (FService == nullptr) {
        Log(1, "fout");
        FFout = kFoutService;
        return;
    }
    Log(1, "ok");
    Log(1, "maak datamodule");
    FDatamodule = std::make_unique<TdmZaro>();
    if (FDatamodule->InitDatamodule(*FService)) {
        // A worker serves one call.
        FDatamodule->BewaarVoorDeAanroep();
        Log(1, "ok datamodule aangemaakt en connection aanwezig");
    } else {
        Log(1, "fout");
        FFout = kFoutDatabase;
    }
}

int TZaroWorker2::Verwerkingscode() const {
    switch (FFout) {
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
            // Status 0 has no code of its own: the operations write success as "0" themselves.
            return 999;
    }
}

DateTime TZaroWorker2::StrToDatum(std::string_view text) {
    // Positions count characters: a separator outside ASCII is one character like "-".
    std::array<std::size_t, 11> begin{};
    std::size_t tekens = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (tekens == 10) return DateTime{};
        begin[tekens++] = i;
    }
    if (tekens != 10) return DateTime{};
    begin[10] = text.size();
    const auto deel = [&](std::size_t eerste, std::size_t aantal) {
        return DatumDeel(text.substr(begin[eerste], begin[eerste + aantal] - begin[eerste]));
    };
    const int jaar = deel(0, 4);
    const int maand = deel(5, 2);
    const int dag = deel(8, 2);
    if (jaar == 0 || maand == 0 || dag == 0) return DateTime{};
    return EncodeDate(jaar, maand, dag).value_or(DateTime{});
}

std::string TZaroWorker2::DatumTekst(std::string_view pattern, DateTime datum) {
    if (datum.IsZero()) return {};
    return Trim(FormatDateTime(pattern, datum));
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
