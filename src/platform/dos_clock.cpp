// The DOS clock over the host's local time, and file time stamps.
#include "platform/dos_clock.h"

#include <atomic>
#include <ctime>

namespace {

// Keeps DOS time as one signed count of hundredths since 1970: the host reading plus a stored
// offset. Readers split that count into a day number and a time of day, and the day number into a
// calendar date. Setters work out the count they want and store its difference from the host
// reading, so the clock runs on from there. File stamps go through the C library's local time
// instead and use neither the offset nor a replaced host clock.
constexpr int64_t kHundredthsPerDay = 8640000;

// Offset of the DOS clock from the host's local time, in hundredths.
std::atomic<int64_t> g_offset{0};
DosHostClock g_host_clock = nullptr;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // lets one formula give the day of the year from 1 March. For 1970-01-01 the year is 1969, doy
  // 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  auto yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // Undoes DaysFromCivil by counting from 1 March of year 0. Day 59 gives era 4 and year-of-era
  // 370 with doy 0, which is 1970-03-01.
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365, so the last day of a leap year does not spill
  // into the next.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // Months 1 and 2 belong to the year after the one that began in March.
  y += m <= 2;
}

bool IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(unsigned y, unsigned m) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

int64_t RealHostClock() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  int64_t days = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                               static_cast<unsigned>(local.tm_mday));
  int64_t seconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  // Nanoseconds divided by 10,000,000 leave 0 to 99 hundredths.
  return days * kHundredthsPerDay + seconds * 100 + ts.tv_nsec / 10000000;
}

int64_t HostNow() { return g_host_clock ? g_host_clock() : RealHostClock(); }

int64_t DosNow() { return HostNow() + g_offset.load(std::memory_order_relaxed); }

// Rounds down where plain division rounds towards zero. A count of -1 must be day -1 at hundredth
// 8639999, not day 0 with a negative time.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

DosDateTime DosGetDateTime() {
  int64_t now = DosNow();
  int64_t days = FloorDiv(now, kHundredthsPerDay);
  int64_t in_day = now - days * kHundredthsPerDay;
  DosDateTime out;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  out.date.year = static_cast<uint16_t>(y);
  out.date.month = static_cast<uint8_t>(m);
  out.date.day = static_cast<uint8_t>(d);
  // The remainder is negative before 1970, hence the extra 7: day -1 gives (-1 + 7 + 4) % 7 = 3, a
  // Wednesday.
  out.date.weekday = static_cast<uint8_t>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  out.time.hundredths = static_cast<uint8_t>(in_day % 100);
  int64_t seconds = in_day / 100;
  out.time.second = static_cast<uint8_t>(seconds % 60);
  out.time.minute = static_cast<uint8_t>(seconds / 60 % 60);
  out.time.hour = static_cast<uint8_t>(seconds / 3600);
  return out;
}

DosDate DosGetDate() { return DosGetDateTime().date; }
DosTime DosGetTime() { return DosGetDateTime().time; }

uint32_t DosHundredthsSinceMidnight() {
  int64_t now = DosNow();
  return static_cast<uint32_t>(now - FloorDiv(now, kHundredthsPerDay) * kHundredthsPerDay);
}

bool DosSetDate(uint16_t year, uint8_t month, uint8_t day) {
  // The month range is tested before DaysInMonth, which uses the month as a table index.
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  // One host reading serves both the current time and the new offset; a second reading would add
  // the time passed between them to the clock.
  int64_t host = HostNow();
  int64_t now = host + g_offset.load(std::memory_order_relaxed);
  int64_t in_day = now - FloorDiv(now, kHundredthsPerDay) * kHundredthsPerDay;
  int64_t target = DaysFromCivil(year, month, day) * kHundredthsPerDay + in_day;
  g_offset.store(target - host, std::memory_order_relaxed);
  return true;
}

bool DosSetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
  if (hour > 23 || minute > 59 || second > 59 || hundredths > 99) return false;
  int64_t host = HostNow();
  int64_t now = host + g_offset.load(std::memory_order_relaxed);
  int64_t day_start = FloorDiv(now, kHundredthsPerDay) * kHundredthsPerDay;
  // At most 8639999 is added to the start of the day, so the date cannot change.
  int64_t target = day_start + ((hour * 60 + minute) * 60 + second) * 100 + hundredths;
  g_offset.store(target - host, std::memory_order_relaxed);
  return true;
}

void DosResetClock() { g_offset.store(0, std::memory_order_relaxed); }

void DosSetHostClock(DosHostClock clock) { g_host_clock = clock; }

DosFileStamp DosFileStampFromHost(int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  tm local;
  DosFileStamp s;
  // The null test comes first because `local` is not filled when the conversion fails; such times
  // get the earliest stamp.
  if (!localtime_r(&t, &local) || local.tm_year + 1900 < 1980) {
    s.date = (0 << 9) | (1 << 5) | 1;
    s.time = 0;
    return s;
  }
  if (local.tm_year + 1900 > 2107) {
    // 127 is the largest year the seven-bit field holds, 1980 + 127 = 2107, and 29 stands for 58
    // seconds.
    s.date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    s.time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return s;
  }
  s.date = static_cast<uint16_t>(((local.tm_year + 1900 - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  // Halving loses odd seconds: 13 is stored as 6 and reads back as 12.
  s.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return s;
}

int64_t DosHostTimeFromStamp(DosFileStamp stamp) {
  tm local{};
  local.tm_year = ((stamp.date >> 9) & 0x7F) + 1980 - 1900;
  // Fields outside the calendar are left to mktime, which normalises them: a date of 0 becomes day
  // 0 of December 1979, that is 30 November.
  local.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
  local.tm_mday = stamp.date & 0x1F;
  local.tm_hour = (stamp.time >> 11) & 0x1F;
  local.tm_min = (stamp.time >> 5) & 0x3F;
  local.tm_sec = (stamp.time & 0x1F) * 2;
  // Lets the C library decide whether daylight saving applied at that date.
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}
