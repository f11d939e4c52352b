// Execution pacing against a fake clock: the sleeps that a run of
// statements asks for, the lateness it forgives, the events that cut a
// sleep short, and the paced-PC mode's NEXT as the unit of cost.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "platform/pacing.h"
#include "platform/wake_flags.h"

namespace zz::testing {
namespace {

using platform::Pacer;

constexpr uint8_t kNext = 0x83;
constexpr uint8_t kPrint = 0x91;
constexpr int64_t kMs = 1'000'000;

// Wall time moves only when the pacer sleeps or a statement "runs"; CPU time
// only when a statement runs.
class FakeClock final : public platform::PacingClock {
 public:
  int64_t WallNs() override { return wall; }
  int64_t CpuNs() override { return cpu; }
  void SleepNs(int64_t ns) override {
    slept += ns;
    ++sleeps;
    wall += ns;
    if (on_sleep) on_sleep();
  }
  void Run(int64_t cpu_ns) {
    cpu += cpu_ns;
    wall += cpu_ns;
  }
  int64_t wall = 5'000 * kMs;
  int64_t cpu = 0;
  int64_t slept = 0;
  int sleeps = 0;
  std::function<void()> on_sleep;
};

struct Paced : ::testing::Test {
  FakeClock clock;
  std::atomic<uint8_t> flag{0};
  Pacer pacer;
  int64_t start = clock.wall;

  // The statement loop's side: it clears the flag and polls while it is set.
  void Statement(int64_t cpu_ns, uint8_t next_token) {
    clock.Run(cpu_ns);
    ASSERT_NE(flag.load() & platform::kWakePacing, 0) << "the loop would not poll";
    flag.store(0);
    pacer.Poll(flag, next_token);
  }
};

TEST_F(Paced, FullSpeedIsInactiveAndRaisesNothing) {
  EXPECT_FALSE(pacer.active());
  pacer.Poll(flag, kNext);
  EXPECT_EQ(flag.load(), 0);
  EXPECT_EQ(clock.sleeps, 0);
}

TEST_F(Paced, StatementsPerSecondKeepTheirSchedule) {
  pacer.StartPerStatement(10 * kMs, clock, flag);  // 100 a second
  for (int i = 0; i < 100; ++i) Statement(20'000, kPrint);
  // A second of paced time, less what the last statement has not slept yet.
  EXPECT_GE(clock.wall - start, 1000 * kMs - Pacer::kMinSleepNs);
  EXPECT_LE(clock.wall - start, 1000 * kMs);
  // Each sleep is at most the cap, and the flag stays raised for the loop.
  EXPECT_GE(clock.sleeps, 100);
  EXPECT_NE(flag.load() & platform::kWakePacing, 0);
}

TEST_F(Paced, ShortDebtsAccumulateIntoOneSleep) {
  pacer.StartPerStatement(100'000, clock, flag);  // 10,000 a second
  for (int i = 0; i < 50; ++i) Statement(0, kPrint);
  EXPECT_LE(clock.sleeps, 5);
  EXPECT_GE(clock.slept, 5 * kMs - Pacer::kMinSleepNs);
}

TEST_F(Paced, LatenessIsForgivenNotMadeUp) {
  pacer.StartPerStatement(10 * kMs, clock, flag);
  Statement(0, kPrint);
  // A wait for input of ten seconds: afterwards the statements keep their
  // pace instead of running unpaced until they have caught up.
  clock.wall += 10'000 * kMs;
  int64_t after_wait = clock.wall;
  for (int i = 0; i < 20; ++i) Statement(0, kPrint);
  // The paced machine is let off at most kMaxLagNs behind the clock, which
  // the first statement after the wait and a few more then use up.
  EXPECT_GE(clock.wall - after_wait, 190 * kMs - Pacer::kMaxLagNs - Pacer::kMinSleepNs);
  EXPECT_LE(clock.wall - after_wait, 200 * kMs);
}

TEST_F(Paced, AnEventCutsTheSleepShort) {
  pacer.StartPerStatement(1000 * kMs, clock, flag);  // one a second
  clock.on_sleep = [&] { flag.fetch_or(platform::kWakeKeyboard); };
  Statement(0, kPrint);
  EXPECT_EQ(clock.sleeps, 1);
  EXPECT_LE(clock.slept, Pacer::kMaxSleepNs);
  EXPECT_NE(flag.load() & platform::kWakeKeyboard, 0);
  // The debt is not lost: with the key taken, the next poll sleeps it off.
  clock.on_sleep = nullptr;
  flag.store(0);
  pacer.Poll(flag, kPrint);
  EXPECT_GE(clock.wall - start, 2000 * kMs - Pacer::kMinSleepNs);
}

TEST_F(Paced, PcModeMakesAThousandEmptyNextsASecond) {
  pacer.StartPc(800, clock, flag);  // a first guess that is too low
  Statement(3'000, kNext);          // the FOR
  for (int i = 0; i < 1000; ++i) Statement(1'000, kNext);
  // Learnt from the NEXTs themselves: about a millisecond each.
  EXPECT_NEAR(pacer.next_cpu_ns(), 1000, 50);
  int64_t paced = clock.wall - start;
  EXPECT_GT(paced, 1000 * kMs);
  EXPECT_LT(paced, 1300 * kMs);
}

TEST_F(Paced, PcModeKeepsTheRelativeCostOfOtherStatements) {
  pacer.StartPc(1'000, clock, flag);
  for (int i = 0; i < 100; ++i) Statement(1'000, kNext);
  int64_t before = clock.wall;
  // A statement costing twenty NEXTs of CPU time is paced as twenty.
  Statement(1'000, kPrint);
  Statement(20'000, kNext);
  Statement(1'000, kNext);
  EXPECT_NEAR(static_cast<double>(clock.wall - before), 22.0 * kMs, 1.5 * kMs);
}

TEST_F(Paced, PcModeIsNotSlowedByAMachineBusyElsewhere) {
  pacer.StartPc(1'000, clock, flag);
  for (int i = 0; i < 200; ++i) Statement(1'000, kNext);
  int64_t before = clock.wall;
  // Everything now costs three times the CPU time.
  for (int i = 0; i < 1000; ++i) Statement(3'000, kNext);
  int64_t paced = clock.wall - before;
  EXPECT_GT(paced, 1000 * kMs);
  EXPECT_LT(paced, 1200 * kMs);
}

TEST(PacingSetting, ParsesPcAndCounts) {
  platform::PacingSetting s;
  EXPECT_TRUE(platform::ParseSpeed("pc", s));
  EXPECT_EQ(s.mode, platform::PacingSetting::Mode::Pc);
  EXPECT_TRUE(platform::ParseSpeed("250", s));
  EXPECT_EQ(s.mode, platform::PacingSetting::Mode::StatementsPerSecond);
  EXPECT_EQ(s.statements_per_second, 250u);
  for (const char* bad : {"", "0", "-5", "12x", "fast", "99999999999"}) {
    EXPECT_FALSE(platform::ParseSpeed(bad, s)) << bad;
  }
}

}  // namespace
}  // namespace zz::testing
