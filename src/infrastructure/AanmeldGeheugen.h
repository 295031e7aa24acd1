#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace zr {

// Which form of a service's configured user name the database accepts (KOLT.INI may hold it in
// clear or enciphered), and the pause after both forms were refused. Databases lock an account
// after a few failed logins, so once a form has logged on only that form is used, and after a
// refusal of every form tried no login is attempted for kPauze: a wrong password costs at most
// two failed logins a pause. One object per configuration snapshot (or per connection pool);
// thread-safe.
class AanmeldGeheugen {
  public:
    using Klok = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kPauze{60};

    enum class Vorm : std::uint8_t { AlsGeschreven, Ontcijferd };
    enum class Uitkomst : std::uint8_t {
        Gelukt,
        Geweigerd,  // the database refused the user name or password
        Mislukt,    // any other failure: no server, no driver, a wrong database name
    };
    // One login attempt under a form of the user name.
    using Poging = std::function<Uitkomst(Vorm)>;

    explicit AanmeldGeheugen(std::function<Klok::time_point()> klok = &Klok::now)
        : klok_(std::move(klok)) {}

    // Logs on as far as this memory allows: during a pause not at all; with a known form under
    // that form alone; otherwise as written, then deciphered, one caller at a time, so that
    // calls arriving together learn the form from the first instead of each failing once. A
    // caller that waited while such a search failed without a refusal (a server that is down or
    // does not answer in time) fails at once instead of waiting as long again.
    // Returns the form that logged on; nullopt when none did or the pause held every attempt
    // back (InPauze tells which).
    std::optional<Vorm> Aanmelden(const Poging& poging);
    bool InPauze() const;

  private:
    std::optional<Vorm> MetBekendeVorm(Vorm vorm, const Poging& poging);

    std::function<Klok::time_point()> klok_;
    mutable std::mutex staat_;  // guards the members below; never held during an attempt
    std::optional<Vorm> bekend_;
    std::optional<Klok::time_point> pauzeTot_;
    std::uint64_t misluktGezocht_ = 0;  // searches that ended without a logon or a refusal
    bool zoekt_ = false;                // one caller is trying both forms
    std::condition_variable gezocht_;   // a search ended
};

}  // namespace zr
