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
    // The known form stays in bekend_ after a refusal, so it is the one tried again when the pause
    // ends.
    if (uitkomst == Uitkomst::Geweigerd) {
        const std::lock_guard guard(staat_);
        pauzeTot_ = klok_() + kPauze;
    }
    return std::nullopt;
}

std::optional<AanmeldGeheugen::Vorm> AanmeldGeheugen::Aanmelden(const Poging& poging) {
    std::unique_lock lock(staat_);
    const auto inPauze = [this] { return pauzeTot_ && klok_() < *pauzeTot_; };
    const std::uint64_t misluktVoor = misluktGezocht_;
    // A caller that arrives while another searches waits for the outcome: the form found, a
    // refusal, or a database that could not be reached (a condition variable, not a mutex, so
    // that every waiter learns the outcome at once however many arrive meanwhile).
    gezocht_.wait(lock, [&] { return !zoekt_ || misluktGezocht_ != misluktVoor; });
    if (misluktGezocht_ != misluktVoor || inPauze()) return std::nullopt;
    if (const auto vorm = bekend_) {
        lock.unlock();
        return MetBekendeVorm(*vorm, poging);
    }
    zoekt_ = true;
    lock.unlock();
    std::optional<Vorm> gevonden;
    bool beideGeweigerd = true;
    try {
        for (const Vorm vorm : {Vorm::AlsGeschreven, Vorm::Ontcijferd}) {
            const Uitkomst uitkomst = poging(vorm);
            if (uitkomst == Uitkomst::Gelukt) {
                gevonden = vorm;
                break;
            }
            beideGeweigerd = beideGeweigerd && uitkomst == Uitkomst::Geweigerd;
        }
    } catch (...) {
        lock.lock();
        zoekt_ = false;
        ++misluktGezocht_;
        gezocht_.notify_all();
        throw;
    }
    lock.lock();
    zoekt_ = false;
    if (gevonden) {
        bekend_ = gevonden;
    } else if (beideGeweigerd) {
        pauzeTot_ = klok_() + kPauze;
    } else {
        ++misluktGezocht_;
    }
    gezocht_.notify_all();
    return gevonden;
}

}  // namespace zr
