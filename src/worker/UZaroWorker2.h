#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "infrastructure/UConfiguratie.h"
#include "platform/db/DateTime.h"
#include "publication/model/UAanroepStatus.h"
#include "worker/UZaroWorker.h"

namespace zr {

class TZaroWorker2 : public TZaroWorker {
  public:
    // dllNaam: the library file name Init looks the service up by (tests pass one of their own).
    explicit TZaroWorker2(std::string dllNaam = GetDllNaam()) : FDllNaam(std::move(dllNaam)) {}

    // Parser, configuration snapshot, log settings, service choice, data module. Never throws
    // for a missing configuration, service or database: they become FFout.
    void Init() override;
    std::string_view ClassName() const override { return "TZaroWorker2"; }

    bool HeeftFout() const { return FFout != kFoutGeen; }
    std::uint8_t FoutStatus() const { return FFout; }
    int Verwerkingscode() const;

    static DateTime StrToDatum(std::string_view text);  // 0 for anything malformed; never throws
    static std::string DatumTekst(std::string_view pattern, DateTime datum);  // "" for 0
    static std::string GetDllVersie();

    // Inserts or updates the "Versienummer" row of the section; nothing when HeeftFout or the
    // query cannot be opened.
    void RegistreerVersie(std::string_view sectie);

    const TWebService* Service() const { return FService; }
    const std::string& DllNaam() const { return FDllNaam; }

  protected:
    std::string FDllNaam;
    std::uint8_t FFout = kFoutGeen;
    std::shared_ptr<const TkvtConfiguratie> FConfiguratie;  // this call's snapshot
    const TWebService* FService = nullptr;                  // inside FConfiguratie
};

}  // namespace zr
