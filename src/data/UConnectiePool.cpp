/*
 * Keeps one pool of open connections for the current login and closes those left idle.
 * ConnectiePoolVoor gives the pool; Neem lends an idle connection or returns empty, after which a
 * newly opened one enters through Leen. Letting go of a loan runs ConnectieTeruggave, which passes
 * the connection to Terug. The register's mutex guards which pool is current, and each pool's own
 * mutex guards its idle list; connections are closed after these locks are released, so a slow
 * close does not hold up other calls.
 */
#include "data/UConnectiePool.h"

#include <sys/stat.h>

#include <condition_variable>
#include <stop_token>
#include <thread>
#include <utility>

namespace zr {

namespace {

using Klok = std::chrono::steady_clock;

// How often the closing thread looks for connections past their idle time.
constexpr std::chrono::seconds kOpruimInterval{1};

// The process's one pool and the thread that closes its idle connections.
class PoolRegister {
  public:
    std::shared_ptr<TConnectiePool> Voor(const std::string& sleutel, const std::string& odbcProbe,
                                         const std::string& sqliteBestand) {
        std::shared_ptr<TConnectiePool> oud;
        std::shared_ptr<TConnectiePool> pool;
        {
            const std::lock_guard guard(mutex_);
            if (!huidig_ || huidig_->Sleutel() != sleutel) {
                // Only set aside here; draining waits until the lock is released.
                oud = std::move(huidig_);
                huidig_ = std::make_shared<TConnectiePool>(sleutel, odbcProbe, sqliteBestand);
            }
            // The closing thread starts with the first pool and serves later ones too, since it
            // looks up the current pool on each round.
            if (!opruimer_.joinable()) {
                opruimer_ = std::jthread([this](const std::stop_token& stop) { Opruimen(stop); });
            }
            pool = huidig_;
        }
        if (oud) oud->Leegmaken();
        return pool;
    }

    std::shared_ptr<TConnectiePool> Huidig() {
        const std::lock_guard guard(mutex_);
        return huidig_;
    }

    void Sluit() {
        std::shared_ptr<TConnectiePool> oud;
        {
            const std::lock_guard guard(mutex_);
            oud = std::move(huidig_);
        }
        if (oud) oud->Leegmaken();
    }

    ~PoolRegister() {
        if (opruimer_.joinable()) {
            opruimer_.request_stop();
            opruimer_.join();
        }
        Sluit();
    }

  private:
    void Opruimen(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            // The predicate is constantly false, so the wait ends only after the interval or on a
            // stop request, not on a spurious wake-up.
            wekker_.wait_for(lock, stop, kOpruimInterval, [] { return false; });
            // This copy keeps the pool alive while the lock is released. It is reset before
            // locking again, because dropping the last reference destroys the pool.
            std::shared_ptr<TConnectiePool> pool = huidig_;
            lock.unlock();
            if (pool) pool->SluitOngebruiktSinds(Klok::now() - kPoolRusttijd);
            pool.reset();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable_any wekker_;
    std::shared_ptr<TConnectiePool> huidig_;
    std::jthread opruimer_;  // last member: stopped before the rest is destroyed
};

PoolRegister& Register() {
    static PoolRegister instance;
    return instance;
}

}  // namespace

// Ownership is taken first, so without a pool the connection is simply closed. The count drops
// even when Terug then discards the connection. A null loan does not reach this deleter, matching
// Leen, which counts only real connections.
void ConnectieTeruggave::operator()(db::Connection* connection) const {
    std::unique_ptr<db::Connection> eigen(connection);
    if (pool) {
        --pool->uitgeleend_;
        pool->Terug(std::move(eigen), bestand);
    }
}

TConnectiePool::TConnectiePool(std::string sleutel, std::string odbcProbe,
                               std::string sqliteBestand)
    : sleutel_(std::move(sleutel)),
      odbcProbe_(std::move(odbcProbe)),
      sqliteBestand_(std::move(sqliteBestand)) {}

// Device 8 and inode 1234 give "8:1234". For servers the text is empty on both sides of the
// comparison in Neem, so only the probe decides there.
std::string TConnectiePool::BestandsIdentiteit() const {
    if (sqliteBestand_.empty()) return {};
    struct stat info {};
    if (::stat(sqliteBestand_.c_str(), &info) != 0) return {};
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// Each pass removes one idle connection, so the loop ends with a usable one or an empty list.
GeleendeConnectie TConnectiePool::Neem() {
    const std::string bestand = BestandsIdentiteit();
    for (;;) {
        Rust rust;
        {
            const std::lock_guard guard(mutex_);
            if (rust_.empty()) return {};
            rust = std::move(rust_.back());
            rust_.pop_back();
        }
        // Checked outside the lock: the check is a round trip to the server. A connection that
        // fails it is closed as it goes out of scope.
        if (rust.bestand == bestand && rust.connection->Answers(odbcProbe_)) {
            return Leen(std::move(rust.connection), std::move(rust.bestand));
        }
    }
}

GeleendeConnectie TConnectiePool::Leen(std::unique_ptr<db::Connection> connection,
                                       std::string bestand) {
    if (connection) ++uitgeleend_;
    // The deleter's shared pointer keeps a replaced pool alive until its last loan returns.
    // shared_from_this requires that the pool itself is held by a shared_ptr.
    return GeleendeConnectie(connection.release(),
                             ConnectieTeruggave{shared_from_this(), std::move(bestand)});
}

void TConnectiePool::Terug(std::unique_ptr<db::Connection> connection, std::string bestand) {
    if (!connection || connection->InTransaction()) return;
    const std::lock_guard guard(mutex_);
    // Once set, leeg_ stays set, so a drained pool takes nothing back.
    if (leeg_ || rust_.size() >= kPoolMaximum) return;
    rust_.push_back(Rust{std::move(connection), std::move(bestand), Klok::now()});
}

void TConnectiePool::Leegmaken() {
    // Declared outside the locked block so that the connections are destroyed after it.
    std::vector<Rust> sluiten;
    {
        const std::lock_guard guard(mutex_);
        leeg_ = true;
        sluiten.swap(rust_);
    }
}

void TConnectiePool::SluitOngebruiktSinds(std::chrono::steady_clock::time_point grens) {
    std::vector<Rust> sluiten;
    {
        // Terug appends with the time taken under this same lock, so the list runs from oldest to
        // newest and the scan can stop at the first recent one. Given back at seconds 0, 10 and 50
        // with a limit of 5, only the first is closed.
        const std::lock_guard guard(mutex_);
        // The oldest are at the front; closing happens after the lock is released.
        std::size_t n = 0;
        while (n < rust_.size() && rust_[n].sinds < grens) ++n;
        sluiten.assign(std::make_move_iterator(rust_.begin()),
                       std::make_move_iterator(rust_.begin() + static_cast<std::ptrdiff_t>(n)));
        rust_.erase(rust_.begin(), rust_.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

std::size_t TConnectiePool::Ongebruikt() const {
    const std::lock_guard guard(mutex_);
    return rust_.size();
}

std::shared_ptr<TConnectiePool> ConnectiePoolVoor(const std::string& sleutel,
                                                  const std::string& odbcProbe,
                                                  const std::string& sqliteBestand) {
    return Register().Voor(sleutel, odbcProbe, sqliteBestand);
}

// The two counts are read one after the other, so a loan in between can make them disagree
// briefly.
PoolStand ConnectiePoolStand() {
    const std::shared_ptr<TConnectiePool> pool = Register().Huidig();
    return pool ? PoolStand{pool->Ongebruikt(), pool->Uitgeleend()} : PoolStand{};
}

void SluitConnectiePool() {
    Register().Sluit();
}

}  // namespace zr
