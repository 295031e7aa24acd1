#pragma once

#include <cstdint>
#include <string>

namespace zr {

// Error statuses of a call's set-up and checks; VerwerkingscodeVan maps them to the processing
// codes its answer carries.
enum Fout : std::uint8_t {
    kFoutGeen = 0,
    kFoutConfiguratie = 1,  // 100
    kFoutService = 2,       // 999
    kFoutDatabase = 3,      // 200
    kFoutInvoer = 4,        // 300
    kFoutNietGevonden = 5,  // 700
    kFoutVersie = 7,        // 204
    kFoutModules = 8,       // 701
    kFoutOndergrens = 9,    // 711
};

// The processing code of an error status; 999 for a status without a code of its own (also 0:
// success is written as "0" by whoever answers).
int VerwerkingscodeVan(std::uint8_t fout);

// Whether the status is one of the set-up's (configuration, service, database): the settings
// table is out of reach then.
inline bool IsOpzetFout(std::uint8_t fout) {
    return fout == kFoutConfiguratie || fout == kFoutService || fout == kFoutDatabase;
}

// Where a call stands after its checks: 0 when it may answer, else the processing code of the
// refusal and why, as the log has it.
struct TAanroepStatus {
    int verwerkingscode = 0;
    std::string melding;

    bool Gelukt() const { return verwerkingscode == 0; }
};

}  // namespace zr
