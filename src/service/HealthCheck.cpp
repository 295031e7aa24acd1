/*
 * Reports whether the database can be reached, without making a request wait on the database
 * itself. Check hands a due probe to one background thread by setting running_ and waking it, then
 * waits until that flag drops or the time is up. The thread runs the probe, stores the result and
 * wakes the waiters. The flag, the kept result and its time are shared under one mutex, which is
 * free while the probe runs. The database probe keeps its connection between runs and replaces it
 * after a failure or a configuration reload.
 */
#include "service/HealthCheck.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "data/ConnectieSoorten.h"
#include "data/UConnectionAlgemeen.h"
#include "infrastructure/UConfiguratie.h"
#include "infrastructure/ULog.h"
#include "platform/db/Dataset.h"

namespace zr {

namespace {

constexpr std::string_view kLogSource = "THealthCheck";

std::string JsonText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::unique_ptr<db::Connection> OpenWithinProbeLimit(db::Engine engine,
                                                     const std::string& connectString,
                                                     const db::TimeLimits& limits) {
    // Limits are only ever lowered: a configured 30 s becomes 2 s, while 1 s stays 1 s.
    db::TimeLimits probe = limits;
    probe.connect = std::min(probe.connect, kProbeLimit);
    probe.statement = std::min(probe.statement, kProbeLimit);
    return db::Connection::Open(engine, connectString, probe);
}

// Keeps one connection between checks; used by one check at a time (THealthCheck runs one).
class DatabaseProbeState {
  public:
    explicit DatabaseProbeState(std::string dllNaam) : dllNaam_(std::move(dllNaam)) {}

    HealthStatus operator()() {
        const auto configuratie = Configuratie::Huidige();
        const TWebService* service =
            configuratie ? configuratie->KiesWebService(dllNaam_) : nullptr;
        if (service == nullptr) {
            connection_.reset();
            return {
                false, "no service configured for this library", "no service for " + dllNaam_, {}};
        }
        // Compares pointers. configuratie_ keeps the previous configuration alive, so a new one
        // cannot get the same address and pass for it.
        if (configuratie != configuratie_) {
            // A reloaded configuration may name another database.
            connection_.reset();
            configuratie_ = configuratie;
        }
        if (!connection_) {
            TConnectionKind kind = TConnectionKind::ckOnbekend;
            // Its own connection, not one of the pool: a pooled loan logs like a call's
            // connection, and a poll every second would fill the log.
            connection_ = MaakConnectie(*service, kind, &OpenWithinProbeLimit);
            if (!connection_) {
                return {false,
                        "no connection to the database",
                        "no connection to the database of [" + service->Naam + "]",
                        {},
                        {1, 0, false}};
            }
            const TConnectieSoort& soort = *SoortVan(kind);
            connection_->SetLowerCaseTableNames(soort.tabelnamenKlein);
            probe_ = soort.probe;
        }
        try {
            db::Dataset dataset("TblHealth");
            dataset.Attach(connection_.get());
            dataset.Open(std::string(probe_));
            dataset.Close();
            return {true, "", "", {}, {0, 0, true}};
        } catch (const std::exception& e) {
            // The dataset attached to this connection was already destroyed when the exception
            // left the try block, so the connection can go now. The next probe then logs on again.
            connection_.reset();
            return {false, "the database did not answer its query", e.what(), {}, {0, 1, false}};
        }
    }

  private:
    const std::string dllNaam_;
    std::shared_ptr<const TkvtConfiguratie> configuratie_;
    std::unique_ptr<db::Connection> connection_;
    // Owns no text: what soort.probe refers to must outlive this object.
    std::string_view probe_;  // the statement of the connection's kind
};

}  // namespace

// The thread starts inside the initializer list and uses the other members at once, so prober_
// must also be constructed last.
THealthCheck::THealthCheck(Probe probe, Timing timing)
    : probe_(std::move(probe)),
      timing_(timing),
      prober_([this](const std::stop_token& stop) { Probing(stop); }) {}

void THealthCheck::Probing(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    // A stop ends the loop only when running_ is false; a probe already asked for still runs once.
    while (wanted_.wait(lock, stop, [this] { return running_; })) {
        const auto since = runningSince_;
        // Copied under the lock, to show afterwards whether Vergeet was called while the probe
        // ran.
        const std::uint64_t vergeten = vergeten_;
        lock.unlock();
        HealthStatus status = Run(since);
        lock.lock();
        // Must come before last_ is overwritten, because it compares the new result with the
        // previous one.
        LogChange(status);
        // The first check to see this result reports what the probe met of the database, so
        // that every probe counts once however many requests share its result.
        unreported_ = status.database;
        last_ = status;
        last_->database = {};
        // Waiting checks take this result either way; it is kept for later ones only when no
        // reload came in between (the probe may have asked the database of the file before).
        lastAt_ = vergeten == vergeten_ ? std::chrono::steady_clock::now()
                                        : std::chrono::steady_clock::time_point{};
        // Cleared under the same lock that stored last_, so a waiter that sees running_ false
        // finds a result there.
        running_ = false;
        done_.notify_all();
    }
}

HealthStatus THealthCheck::Check() {
    std::unique_lock lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    const auto reported = [this](HealthStatus status) {
        // Works on a copy, so last_ stays as it is; the exchange empties unreported_ for the next
        // caller.
        status.database = std::exchange(unreported_, {});
        return status;
    };
    // With the default timing a success is reused for 1 s and a failure for 5 s: 3 s after a
    // failure the kept result still answers, at 5 s a new probe starts.
    if (last_ && now < lastAt_ + (last_->ok ? timing_.keepOk : timing_.keepFailure)) {
        return reported(*last_);
    }
    if (!running_) {
        running_ = true;
        runningSince_ = now;
        wanted_.notify_one();
    }
    // Counts from the start of the probe, not from this call: with 2000 ms, a caller arriving 1500
    // ms into the probe waits at most 500 ms more.
    const auto deadline = runningSince_ + timing_.answerWithin;
    if (!done_.wait_until(lock, deadline, [this] { return !running_; })) {
        // This answer is not stored in last_, and the probe goes on; running_ stays set, so later
        // checks join it instead of starting a second one.
        return reported({false,
                         "the database did not answer within " +
                             std::to_string(timing_.answerWithin.count()) + " ms",
                         "",
                         std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - runningSince_),
                         {}});
    }
    return reported(*last_);
}

void THealthCheck::Vergeet() {
    const std::lock_guard lock(mutex_);
    // last_ itself stays, since LogChange still needs it to recognise a change.
    ++vergeten_;
    lastAt_ = {};
}

HealthStatus THealthCheck::Run(std::chrono::steady_clock::time_point start) {
    HealthStatus status;
    try {
        status = probe_();
    } catch (const std::exception& e) {
        status = {false, "the check failed", e.what(), {}};
    } catch (...) {
        // Nothing may escape here: an exception leaving the thread function would end the process.
        status = {false, "the check failed", "", {}};
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    status.took = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed);
    // A success this late counts as a failure, as callers were already told so at the deadline.
    // The new value is built in full before the assignment, so reading status inside it is sound.
    if (status.ok && elapsed >= timing_.answerWithin) {
        status = {false,
                  "the database answered after " + std::to_string(status.took.count()) + " ms", "",
                  status.took, status.database};
    }
    return status;
}

void THealthCheck::LogChange(const HealthStatus& status) {
    // Only changes: a poll every second must not fill the log.
    if (last_ && last_->ok == status.ok && last_->reason == status.reason) return;
    try {
        if (status.ok) {
            TktvLog::Instance().Log(1, kLogSource, "database beschikbaar");
        } else {
            TktvLog::Instance().Log(1, kLogSource,
                                    "database niet beschikbaar: " + status.reason +
                                        (status.detail.empty() ? "" : " (" + status.detail + ")"));
        }
    } catch (...) {
        // The answer matters more than its log line.
    }
}

std::string THealthCheck::Json(const HealthStatus& status) {
    return std::string("{\"status\":") + (status.ok ? "\"ok\"" : "\"unavailable\"") +
           ",\"database\":" + JsonText(status.ok ? "ok" : status.reason) +
           ",\"milliseconds\":" + std::to_string(status.took.count()) + "}\n";
}

THealthCheck::Probe DatabaseProbe(std::string dllNaam) {
    // std::function needs a copyable callable and the state holds a unique_ptr, so it is shared:
    // copies of the probe use the same connection and must not run at the same time.
    auto state = std::make_shared<DatabaseProbeState>(std::move(dllNaam));
    return [state] { return (*state)(); };
}

}  // namespace zr
