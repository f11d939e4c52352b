// Execution pacing (--speed). While it is on, the pacer keeps its bit in the
// event flag raised, so the statement loop polls at every statement, and the
// poll sleeps until the wall clock has caught up with the time the paced
// machine would have spent so far. Off (the default), the loop never calls
// in here and nothing costs anything. The statement loop's poll calls Poll.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zz {
class Interpreter;
}

namespace zz::platform {

struct PacingSetting {
  enum class Mode { Full, Pc, StatementsPerSecond };
  Mode mode = Mode::Full;
  uint32_t statements_per_second = 0;
};

// "pc" or a count of statements a second (1 to 10,000,000); false otherwise.
bool ParseSpeed(std::string_view text, PacingSetting& setting);

// Where the pacer reads its clocks and sleeps; tests give it a fake.
class PacingClock {
 public:
  virtual ~PacingClock() = default;
  virtual int64_t WallNs() = 0;  // monotonic
  virtual int64_t CpuNs() = 0;   // this thread's CPU time
  virtual void SleepNs(int64_t ns) = 0;
};
PacingClock& SystemPacingClock();

class Pacer {
 public:
  // The paced time of one empty NEXT: the period's rule of thumb has an
  // empty FOR-NEXT loop of 1000 turns take a second.
  static constexpr int64_t kPcNextNs = 1'000'000;

  // Every statement takes `ns_per_statement`.
  void StartPerStatement(int64_t ns_per_statement, PacingClock& clock, std::atomic<uint8_t>& flag);
  // Every statement takes as many times kPcNextNs as it costs NEXTs of our
  // own CPU time, so statements keep their relative costs. What a NEXT
  // costs is learnt from the NEXTs the program runs (starting from
  // `next_cpu_ns`), so a machine busy elsewhere, which makes every
  // statement dearer, changes no statement's paced time.
  void StartPc(double next_cpu_ns, PacingClock& clock, std::atomic<uint8_t>& flag);
  bool active() const { return clock_ != nullptr; }

  // At a statement boundary, before the statement whose token is
  // `next_token`: raises the flag again and sleeps while the paced machine
  // is ahead of the wall clock. A sleep ends early when anything else
  // raised the flag (a key, Break, a timer or serial event), so those are
  // seen as soon as without pacing.
  void Poll(std::atomic<uint8_t>& flag, uint8_t next_token) {
    if (clock_ != nullptr) PollSlow(flag, next_token);
  }

  uint64_t polls() const { return polls_; }
  double next_cpu_ns() const { return next_cpu_ns_; }
  // Where each poll's CPU time since the last one is kept (calibration).
  void KeepSamples(std::vector<int64_t>* samples) { samples_ = samples; }

  // Lateness forgiven: after a wait for input (or a machine too busy to keep
  // up) the program goes on at its pace instead of rushing to catch up.
  static constexpr int64_t kMaxLagNs = 50'000'000;
  // Sleeps shorter than this are left to accumulate.
  static constexpr int64_t kMinSleepNs = 1'000'000;
  // One sleep at most, so that a sleep of the whole debt never hides events.
  static constexpr int64_t kMaxSleepNs = 20'000'000;

 private:
  void Begin(PacingClock& clock, std::atomic<uint8_t>& flag);
  void PollSlow(std::atomic<uint8_t>& flag, uint8_t next_token);

  PacingClock* clock_ = nullptr;
  int64_t ns_per_statement_ = 0;
  double next_cpu_ns_ = 0;  // learnt CPU time of one NEXT
  bool last_was_next_ = false;
  int64_t due_ = 0;       // wall time the paced machine has reached
  int64_t last_cpu_ = 0;  // CPU time at the end of the last poll
  uint64_t polls_ = 0;
  std::vector<int64_t>* samples_ = nullptr;
};

// Our CPU time for one turn of an empty FOR-NEXT loop run paced, measured
// on this machine (about 0.2 s): where --speed=pc starts learning.
double MeasurePacedNextCpuNs();

// Turns pacing on for the interpreter as `setting` asks (nothing for Full).
void StartPacing(Interpreter& in, const PacingSetting& setting);

}  // namespace zz::platform
