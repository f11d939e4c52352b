// Host time for our PC's timer: the monotonic clock counted in cycles of the
// timer's 1 228 800 Hz input, and a ticker thread that wakes the interpreter
// (ORs kWakeTimer into its event flag) once per timer tick while something
// counts ticks. The ticker moves no state of its own beyond that flag: the
// tick work itself runs on the interpreter's thread when it polls.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zz::platform {

class TickClock {
 public:
  TickClock() : epoch_(std::chrono::steady_clock::now()) {}
  // Input-clock cycles since the clock was made.
  uint64_t Now() const;
  // Sleeps until the clock reads `cycles` (at once if it already does).
  void SleepUntil(uint64_t cycles);
  // A clock that stands still except while someone waits on it, when it
  // jumps to the end of the wait (fuzzing, where waiting is not wanted).
  void SetInstant(bool instant) { instant_ = instant; }

 private:
  std::chrono::steady_clock::time_point epoch_;
  bool instant_ = false;
  uint64_t instant_now_ = 0;
};

class Ticker {
 public:
  explicit Ticker(std::atomic<uint8_t>& flag);
  ~Ticker();
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  // Wake every `divisor` input cycles; 0 stops waking.
  void SetPeriod(uint32_t divisor);

 private:
  void Loop();
  std::atomic<uint8_t>& flag_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t period_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace zz::platform
