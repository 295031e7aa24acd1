#include "infrastructure/AanmeldGeheugen.h"

namespace zr {

bool AanmeldGeheugen::InPauze() const {
    const std::lock_guard guard(staat_);
    return pauzeTot_ && klok_() < *pauzeTot_;
}

std::optional<AanmeldGeheugen::Vorm> AanmeldGeheugen::MetBekendeVorm(Vorm vorm,
                                                                     const Poging& poging) {
    const Uitkomst uitkomst = poging(vorm);
    if (uitkomst == Uitkomst::Gelukt) return vorm;
    if (uitkomst == Uitkomst::Geweigerd) {
        const std::lock_guard guard(staat_);
        pauzeTot_ = klok_() + kPauze;
    }
    return std::nullopt;
}

std::optional<AanmeldGeheugen::Vorm> AanmeldGeheugen::Aanmelden(const Poging& poging) {
    const auto bekend = [this]() -> std::optional<Vorm> {
        const std::lock_guard guard(staat_);
        return bekend_;
    };
    const auto mislukt = [this] {
        const std::lock_guard guard(staat_);
        return misluktGezocht_;
    };
    if (InPauze()) return std::nullopt;
    if (const auto vorm = bekend()) return MetBekendeVorm(*vorm, poging);

    const std::uint64_t misluktVoor = mislukt();
    const std::lock_guard zoeken(zoeken_);
    // The caller before this one may have found the form, or been refused, or not reached the
    // database at all.
    if (InPauze()) return std::nullopt;
    if (const auto vorm = bekend()) return MetBekendeVorm(*vorm, poging);
    if (mislukt() != misluktVoor) return std::nullopt;
    bool beideGeweigerd = true;
    for (const Vorm vorm : {Vorm::AlsGeschreven, Vorm::Ontcijferd}) {
        const Uitkomst uitkomst = poging(vorm);
        if (uitkomst == Uitkomst::Gelukt) {
            const std::lock_guard guard(staat_);
            bekend_ = vorm;
            return vorm;
        }
        beideGeweigerd = beideGeweigerd && uitkomst == Uitkomst::Geweigerd;
    }
    const std::lock_guard guard(staat_);
    if (beideGeweigerd) {
        pauzeTot_ = klok_() + kPauze;
    } else {
        ++misluktGezocht_;
    }
    return std::nullopt;
}

}  // namespace zr
