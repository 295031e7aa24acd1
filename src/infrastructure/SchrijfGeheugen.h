#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace zr {

// The one write a service makes (its version row), for a database that may refuse it: a
// read-only replica or a SELECT-only role. A refusal is remembered for kPauze, during which no
// call tries again; and the insert of a missing row is made by one call at a time, the others
// skipping the write instead of waiting for it. One object per configuration snapshot;
// thread-safe, and no lock is held while the database works.
class SchrijfGeheugen {
  public:
    using Klok = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kPauze{60};

    explicit SchrijfGeheugen(std::function<Klok::time_point()> klok = &Klok::now)
        : klok_(std::move(klok)) {}

    // False while a refusal is remembered.
    bool Toegestaan() const;
    void Geweigerd();

    // The right to insert: true for one caller until it calls EindeInvoegen.
    bool BeginInvoegen() { return !invoegen_.exchange(true); }
    void EindeInvoegen() { invoegen_ = false; }

  private:
    std::function<Klok::time_point()> klok_;
    mutable std::mutex staat_;
    std::optional<Klok::time_point> geweigerdTot_;
    std::atomic<bool> invoegen_{false};
};

}  // namespace zr
