/*
 * Adds up the time during which bytes wait for the client, across separate waits, and judges the
 * bytes sent against it once a full window has gathered.
 */
#include "platform/http/ReadPace.h"

namespace zr::http {

ReadPace::ReadPace(std::size_t bytesPerSecond, Clock::duration window)
    : rate_(bytesPerSecond), window_(window) {}

void ReadPace::Begin(Clock::time_point now) {
    // A repeated Begin must not move since_, or the time already waited would be lost.
    if (waiting_) return;
    waiting_ = true;
    since_ = now;
}

void ReadPace::Sent(std::size_t bytes) {
    sent_ += bytes;
}

void ReadPace::End(Clock::time_point now) {
    if (!waiting_) return;
    waited_ += now - since_;
    waiting_ = false;
}

ReadPace::Clock::duration ReadPace::Waited(Clock::time_point now) const {
    return waited_ + (waiting_ ? now - since_ : Clock::duration{});
}

ReadPace::Clock::time_point ReadPace::WindowEnd(Clock::time_point now) const {
    const Clock::duration waited = Waited(now);
    return waited >= window_ ? now : now + (window_ - waited);
}

bool ReadPace::TooSlow(Clock::time_point now) {
    const Clock::duration waited = Waited(now);
    if (waited < window_) return false;
    const double seconds = std::chrono::duration<double>(waited).count();
    // Measured over the time really waited: at rate 1000, 12 seconds require 12000 bytes, even if
    // the window is 10.
    if (static_cast<double>(sent_) < static_cast<double>(rate_) * seconds) return true;
    waited_ = {};
    sent_ = 0;
    if (waiting_) since_ = now;
    return false;
}

}  // namespace zr::http
