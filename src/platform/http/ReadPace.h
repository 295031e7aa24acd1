#pragma once

#include <chrono>
#include <cstddef>

namespace zr::http {

// Whether a client takes a streamed answer fast enough: over each window of time during which
// the server had bytes waiting for it, it must have taken at least rate bytes a second. Time
// the server spends producing the answer is not counted against the client.
class ReadPace {
  public:
    using Clock = std::chrono::steady_clock;

    ReadPace(std::size_t bytesPerSecond, Clock::duration window);

    // Bytes are waiting for the client from now on.
    void Begin(Clock::time_point now);
    void Sent(std::size_t bytes);
    // Nothing waits for the client any more.
    void End(Clock::time_point now);
    // When the window in progress is full if bytes keep waiting (after Begin).
    Clock::time_point WindowEnd(Clock::time_point now) const;
    // At or after WindowEnd: true when the client took less than its rate over the window;
    // otherwise a new window starts.
    bool TooSlow(Clock::time_point now);

  private:
    Clock::duration Waited(Clock::time_point now) const;

    const std::size_t rate_;
    const Clock::duration window_;
    Clock::duration waited_{};  // of the window, before the current wait
    std::size_t sent_ = 0;      // in the window
    Clock::time_point since_{};
    bool waiting_ = false;
};

}  // namespace zr::http
