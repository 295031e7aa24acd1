#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zr {

// The one write a service makes (its version row), for a database that may refuse it: a
// read-only replica or a SELECT-only role. Once the database took a write every call writes;
// until then, and again when a refusal's pause of kPauze has passed, one call at a time tries
// and the others skip the write, so that calls starting together on a replica cost one refused
// statement, not one each. The insert of a missing row is likewise made by one call at a time.
// One object per database entry (SchrijfGeheugenVoor); thread-safe, and no lock is held while
// the database works.
class SchrijfGeheugen {
  public:
    using Klok = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kPauze{60};

    enum class Uitkomst {
        Geschreven,   // the database took the write
        Geweigerd,    // it refused it: no call tries again for kPauze
        Overgelaten,  // nothing was learnt (the write was left to another call)
    };

    explicit SchrijfGeheugen(std::function<Klok::time_point()> klok = &Klok::now)
        : klok_(std::move(klok)) {}

    enum class Recht {
        Geen,       // skip the write: a refusal is remembered, or another call is trying
        Schrijven,  // the database took the last write
        Proef,      // nothing is known: this caller alone tries
    };

    // The right to try the write now; a caller that got one reports with EindePoging.
    Recht BeginPoging();
    void EindePoging(Recht recht, Uitkomst uitkomst);

    // The right to insert: true for one caller until it calls EindeInvoegen.
    bool BeginInvoegen();
    void EindeInvoegen();

  private:
    std::function<Klok::time_point()> klok_;
    std::mutex staat_;
    bool aanvaard_ = false;  // the last write that came back was taken
    bool proefBezig_ = false;
    std::optional<Klok::time_point> geweigerdTot_;
    bool invoegen_ = false;
};

// The memory of the database that `database` names (its connection keys, see
// DatabaseSleutel in UConfiguratie), shared by every configuration that names it: a reload of
// KOLT.INI that keeps the database keeps what is known of it, one that names another database
// starts from nothing. Never null.
std::shared_ptr<SchrijfGeheugen> SchrijfGeheugenVoor(const std::string& database);

}  // namespace zr
