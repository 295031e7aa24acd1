#pragma once

#include <optional>

namespace zr {

// What one call met of its database, for the host's metrics: failures are counted whether a
// rule swallows them or not, so that an outage shows even where every answer is a processing
// code.
struct TDatabaseVerslag {
    // Logons that ended without a connection: refused, unreachable, a service section that names
    // no usable database, or not tried because the same login was refused moments ago.
    unsigned long long aanmeldingenMislukt = 0;
    // Statements the database failed.
    unsigned long long opdrachtenMislukt = 0;
    // Whether the call's last logon (a connection from the pool counts: the pool checks that it
    // answers) or health query reached the database; empty when the call tried none.
    std::optional<bool> bereikbaar;

    // Adds what a later part of the same call met; its reachability replaces this one's.
    void VoegToe(const TDatabaseVerslag& later) {
        aanmeldingenMislukt += later.aanmeldingenMislukt;
        opdrachtenMislukt += later.opdrachtenMislukt;
        if (later.bereikbaar) bereikbaar = later.bereikbaar;
    }
};

}  // namespace zr
