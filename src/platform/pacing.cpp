#include "platform/pacing.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "core/interpreter.h"
#include "platform/host_io.h"
#include "platform/wake_flags.h"

namespace zz::platform {

namespace {

constexpr uint8_t kNextToken = 0x83;

int64_t Read(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

class SystemClock final : public PacingClock {
 public:
  int64_t WallNs() override { return Read(CLOCK_MONOTONIC); }
  int64_t CpuNs() override { return Read(CLOCK_THREAD_CPUTIME_ID); }
  void SleepNs(int64_t ns) override {
    timespec t{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    nanosleep(&t, nullptr);
  }
};

}  // namespace

bool ParseSpeed(std::string_view text, PacingSetting& setting) {
  if (text == "pc" || text == "PC") {
    setting.mode = PacingSetting::Mode::Pc;
    return true;
  }
  uint32_t n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n == 0 || n > 10'000'000) return false;
  setting.mode = PacingSetting::Mode::StatementsPerSecond;
  setting.statements_per_second = n;
  return true;
}

PacingClock& SystemPacingClock() {
  static SystemClock clock;
  return clock;
}

void Pacer::Begin(PacingClock& clock, std::atomic<uint8_t>& flag) {
  clock_ = &clock;
  due_ = clock.WallNs();
  last_cpu_ = clock.CpuNs();
  last_was_next_ = false;
  polls_ = 0;
  flag.fetch_or(kWakePacing, std::memory_order_relaxed);
}

void Pacer::StartPerStatement(int64_t ns_per_statement, PacingClock& clock, std::atomic<uint8_t>& flag) {
  ns_per_statement_ = ns_per_statement;
  Begin(clock, flag);
}

void Pacer::StartPc(double next_cpu_ns, PacingClock& clock, std::atomic<uint8_t>& flag) {
  ns_per_statement_ = 0;
  next_cpu_ns_ = next_cpu_ns > 0 ? next_cpu_ns : 1;
  Begin(clock, flag);
}

void Pacer::PollSlow(std::atomic<uint8_t>& flag, uint8_t next_token) {
  flag.fetch_or(kWakePacing, std::memory_order_relaxed);
  ++polls_;
  int64_t spent = clock_->CpuNs() - last_cpu_;
  if (samples_ != nullptr) samples_->push_back(spent);
  if (ns_per_statement_ != 0) {
    due_ += ns_per_statement_;
  } else {
    if (last_was_next_) {
      // A running mean, slow enough that one interrupted NEXT does not
      // move it far.
      next_cpu_ns_ += (static_cast<double>(spent) - next_cpu_ns_) / 32;
    }
    due_ += static_cast<int64_t>(static_cast<double>(spent) / next_cpu_ns_ * kPcNextNs);
  }
  last_was_next_ = next_token == kNextToken;
  int64_t now = clock_->WallNs();
  if (now - due_ > kMaxLagNs) due_ = now - kMaxLagNs;
  while (due_ - now >= kMinSleepNs) {
    if ((flag.load(std::memory_order_relaxed) & ~kWakePacing) != 0) break;
    clock_->SleepNs(std::min(due_ - now, kMaxSleepNs));
    now = clock_->WallNs();
  }
  // The pacer's own work is no statement's cost.
  last_cpu_ = clock_->CpuNs();
}

double MeasurePacedNextCpuNs() {
  // The loop runs at the rule's own rate, a millisecond a turn, so that
  // each turn costs what it costs when paced: after a sleep, with the
  // caches cold, a statement takes several times longer than in a tight
  // loop. The first turns touch a new interpreter's memory for the first
  // time and do not count.
  constexpr int kTurns = 200;
  constexpr size_t kWarmUp = 10;
  std::vector<int64_t> samples;
  {
    MemoryHostIo host("FOR I=1 TO " + std::to_string(kTurns) + ": NEXT\n");
    Interpreter in(host);
    in.pacer.StartPerStatement(Pacer::kPcNextNs, SystemPacingClock(), in.event_flag);
    in.pacer.KeepSamples(&samples);
    in.Run(std::string_view());
  }
  if (samples.size() <= kWarmUp) return 2000;  // a clock that does not move: a guess
  int64_t total = 0;
  for (size_t i = kWarmUp; i < samples.size(); ++i) total += samples[i];
  double mean = static_cast<double>(total) / static_cast<double>(samples.size() - kWarmUp);
  return mean > 0 ? mean : 2000;
}

void StartPacing(Interpreter& in, const PacingSetting& setting) {
  switch (setting.mode) {
    case PacingSetting::Mode::Full:
      return;
    case PacingSetting::Mode::StatementsPerSecond:
      in.pacer.StartPerStatement(1'000'000'000 / setting.statements_per_second, SystemPacingClock(), in.event_flag);
      return;
    case PacingSetting::Mode::Pc:
      in.pacer.StartPc(MeasurePacedNextCpuNs(), SystemPacingClock(), in.event_flag);
      return;
  }
}

}  // namespace zz::platform
