/*
 * Keeps the end of the pause after a refused write; a new refusal restarts it from now.
 */
#include "infrastructure/SchrijfGeheugen.h"

namespace zr {

bool SchrijfGeheugen::Toegestaan() const {
    const std::lock_guard guard(staat_);
    return !geweigerdTot_ || klok_() >= *geweigerdTot_;
}

void SchrijfGeheugen::Geweigerd() {
    const std::lock_guard guard(staat_);
    geweigerdTot_ = klok_() + kPauze;
}

}  // namespace zr
