// The DOS clock: host time plus an offset, date and time setting, stamps.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/dos_clock.h"

namespace {

// Drives the DOS clock from g_host_now, a host time that stands still until a test changes it, so
// readings can be checked to the hundredth. The fixture plugs in StandingClock and then resets the
// clock, which drops any offset left by earlier settings. The tests set a date or time and read
// host time plus offset back through ExpectNow. One test returns to the real host clock, and the
// file stamp test works without the fixture.
int64_t g_host_now = 0;
int64_t StandingClock() { return g_host_now; }

// Hundredths since 1970-01-01 of a local calendar date and time.
int64_t At(int year, int month, int day, int h, int m, int s, int hs) {
  tm t{};
  t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
  // timegm reads the fields as UTC, so the host's time zone cannot shift the day count: 2024-06-15
  // gives 19889.
  int64_t days = timegm(&t) / 86400;
  return days * 8640000 + ((h * 60 + m) * 60 + s) * 100 + hs;
}

class DosClock : public ::testing::Test {
 protected:
  void SetUp() override {
    g_host_now = At(2024, 6, 15, 13, 45, 10, 50);
    DosSetHostClock(StandingClock);
    DosResetClock();
  }
  void TearDown() override {
    // A null clock brings back the real host time, so later tests do not depend on g_host_now.
    DosSetHostClock(nullptr);
    DosResetClock();
  }
  static void ExpectNow(int year, int month, int day, int h, int m, int s, int hs) {
    DosDateTime now = DosGetDateTime();
    EXPECT_EQ(now.date.year, year);
    EXPECT_EQ(now.date.month, month);
    EXPECT_EQ(now.date.day, day);
    EXPECT_EQ(now.time.hour, h);
    EXPECT_EQ(now.time.minute, m);
    EXPECT_EQ(now.time.second, s);
    EXPECT_EQ(now.time.hundredths, hs);
  }
};

TEST_F(DosClock, ReadsTheHostClock) {
  ExpectNow(2024, 6, 15, 13, 45, 10, 50);
  EXPECT_EQ(DosGetDate().weekday, 6);  // a Saturday
  EXPECT_EQ(DosHundredthsSinceMidnight(), ((13 * 60 + 45) * 60 + 10) * 100 + 50u);
}

TEST_F(DosClock, SettingMovesOnlyTheOffsetAndTheClockRunsOn) {
  ASSERT_TRUE(DosSetDate(1987, 1, 2));
  ExpectNow(1987, 1, 2, 13, 45, 10, 50);
  EXPECT_EQ(DosGetDate().weekday, 5);  // a Friday
  // This is 10 hundredths short of the 8640000 in a day, so the host step of 20 below ends at
  // 00:00:00.10 on the next day.
  ASSERT_TRUE(DosSetTime(23, 59, 59, 90));
  ExpectNow(1987, 1, 2, 23, 59, 59, 90);
  EXPECT_EQ(DosHundredthsSinceMidnight(), 8639990u);
  g_host_now += 20;  // the host moves on; the DOS clock crosses midnight with it
  ExpectNow(1987, 1, 3, 0, 0, 0, 10);
  ASSERT_TRUE(DosSetTime(10, 20, 30, 45));
  ExpectNow(1987, 1, 3, 10, 20, 30, 45);
  // The reset drops the offset but not the 20 hundredths the host itself moved, hence .70 and not
  // .50.
  DosResetClock();
  ExpectNow(2024, 6, 15, 13, 45, 10, 70);
}

TEST_F(DosClock, RefusedSettingsLeaveTheClock) {
  struct DateCase {
    int year, month, day;
    bool ok;
  };
  const DateCase dates[] = {
      {1979, 12, 31, false}, {1980, 1, 1, true},   {2099, 12, 31, true}, {2100, 1, 1, false},
      {1987, 13, 1, false},  {1987, 0, 1, false},  {1987, 1, 0, false},  {1987, 2, 29, false},
      {1988, 2, 29, true},   {2000, 2, 29, true},  {1987, 4, 31, false}, {1987, 1, 32, false},
  };
  for (const DateCase& c : dates) {
    // Without this, an accepted date would still be set when the next refused one is checked.
    DosResetClock();
    EXPECT_EQ(DosSetDate(static_cast<uint16_t>(c.year), static_cast<uint8_t>(c.month), static_cast<uint8_t>(c.day)),
              c.ok)
        << c.year << "-" << c.month << "-" << c.day;
    if (!c.ok) ExpectNow(2024, 6, 15, 13, 45, 10, 50);
  }
  DosResetClock();
  EXPECT_FALSE(DosSetTime(24, 0, 0, 0));
  EXPECT_FALSE(DosSetTime(23, 60, 0, 0));
  EXPECT_FALSE(DosSetTime(23, 0, 60, 0));
  EXPECT_FALSE(DosSetTime(23, 0, 0, 100));
  ExpectNow(2024, 6, 15, 13, 45, 10, 50);
}

TEST_F(DosClock, RealClockIsTheHostsLocalTime) {
  DosSetHostClock(nullptr);
  time_t t = time(nullptr);
  tm local;
  localtime_r(&t, &local);
  DosDateTime now = DosGetDateTime();
  int64_t ours = At(now.date.year, now.date.month, now.date.day, now.time.hour, now.time.minute, now.time.second, 0);
  int64_t host = At(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec, 0);
  // The two readings are taken one after the other, so up to two seconds may lie between them.
  EXPECT_LE(std::llabs(ours - host), 200);
}

TEST(DosFileStamp, PacksLocalTimeAndClampsToItsRange) {
  tm t{};
  t.tm_year = 1995 - 1900, t.tm_mon = 7, t.tm_mday = 24, t.tm_hour = 9, t.tm_min = 30, t.tm_sec = 59;
  t.tm_isdst = -1;
  time_t when = mktime(&t);
  DosFileStamp s = DosFileStampFromHost(when);
  EXPECT_EQ(s.date, ((1995 - 1980) << 9) | (8 << 5) | 24);
  EXPECT_EQ(s.time, (9 << 11) | (30 << 5) | 29);
  // Seconds are stored halved: 59 becomes 29, which reads back as 58.
  EXPECT_EQ(DosHostTimeFromStamp(s), when - 1);  // two-second steps
  // Host time 0 lies before 1980, so it is raised to the first stamp, 1980-01-01 at midnight.
  EXPECT_EQ(DosFileStampFromHost(0).date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(DosFileStampFromHost(0).time, 0);
  DosFileStamp late = DosFileStampFromHost(int64_t{5000000000});  // year 2128
  // The year field has seven bits, so the last year is 1980 + 127 = 2107, and later times become
  // its last day.
  EXPECT_EQ(late.date, (127 << 9) | (12 << 5) | 31);
}

}  // namespace
