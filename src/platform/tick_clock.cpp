/*
 * Converts between steady-clock time and timer cycles, and runs the thread that sets the wake
 * flag. Ticker's mutex guards period_ and stop_, through which the other methods steer Loop; the
 * flag itself is atomic and needs no lock.
 */
#include "platform/tick_clock.h"

#include <signal.h>

#include "platform/pc_timer.h"
#include "platform/wake_flags.h"

namespace zz::platform {

namespace {

std::chrono::nanoseconds CyclesToDuration(uint64_t cycles) {
  // Whole seconds are split off so that the multiplication cannot overflow: 1 843 200 cycles are 1
  // s and a rest of 614 400, or 0.5 s.
  uint64_t seconds = cycles / kTimerInputHz;
  uint64_t rest = cycles % kTimerInputHz;
  return std::chrono::seconds(seconds) + std::chrono::nanoseconds(rest * 1000000000ull / kTimerInputHz);
}

}  // namespace

uint64_t TickClock::Now() const {
  if (instant_) return instant_now_;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - epoch_).count();
  if (ns < 0) return 0;
  uint64_t n = static_cast<uint64_t>(ns);
  // Multiplied in one go, this would overflow after about four hours.
  return n / 1000000000ull * kTimerInputHz + n % 1000000000ull * kTimerInputHz / 1000000000ull;
}

void TickClock::SleepUntil(uint64_t cycles) {
  if (instant_) {
    if (cycles > instant_now_) instant_now_ = cycles;
    return;
  }
  std::this_thread::sleep_until(epoch_ + CyclesToDuration(cycles));
}

Ticker::Ticker(std::atomic<uint8_t>& flag) : flag_(flag) {
  // Signals stay with the interpreter's thread, whose handlers expect them.
  sigset_t all, old;
  // A new thread inherits the mask, so it is blocked from its first instruction.
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  thread_ = std::thread([this] { Loop(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Ticker::~Ticker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

// A wait under way keeps its old deadline; only a ticker idle at 0 reacts at once.
void Ticker::SetPeriod(uint32_t divisor) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (period_ == divisor) return;
    period_ = divisor;
  }
  changed_.notify_all();
}

void Ticker::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  auto next = std::chrono::steady_clock::now();
  while (!stop_) {
    if (period_ == 0) {
      changed_.wait(lock, [this] { return stop_ || period_ != 0; });
      next = std::chrono::steady_clock::now();
      continue;
    }
    // Counted from the last deadline, not from now, so delays do not add up.
    next += CyclesToDuration(period_);
    auto now = std::chrono::steady_clock::now();
    if (next < now) next = now;  // after a stall, no burst of wakes
    if (changed_.wait_until(lock, next, [this] { return stop_; })) break;
    // The period may have become 0 during the wait, which released the lock.
    if (period_ != 0) flag_.fetch_or(kWakeTimer, std::memory_order_relaxed);
  }
}

}  // namespace zz::platform
