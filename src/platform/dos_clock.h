// The DOS clock: the host's local time plus an offset kept here. Setting the
// date or time moves only the offset; the host clock is never changed. Also
// the packed date and time stamps of files. Called by DATE$, TIME$, TIMER and
// the file services.
#pragma once

#include <cstdint>

struct DosDate {
  uint16_t year = 1980;
  uint8_t month = 1, day = 1;
  uint8_t weekday = 0;  // 0 = Sunday
};
struct DosTime {
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct DosDateTime {
  DosDate date;
  DosTime time;
};

// Date and time read together, so that midnight cannot fall between them.
DosDateTime DosGetDateTime();
DosDate DosGetDate();
DosTime DosGetTime();
// Hundredths of a second since midnight of the DOS clock (0 to 8 639 999).
uint32_t DosHundredthsSinceMidnight();

// Refused (false, clock unchanged) outside 1980-01-01 to 2099-12-31 or for a
// day the month does not have. The time of day keeps running.
bool DosSetDate(uint16_t year, uint8_t month, uint8_t day);
// Refused for hour > 23, minute > 59, second > 59, hundredths > 99. The date
// stays as it is.
bool DosSetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);

// Returns the clock to the host's time (offset 0).
void DosResetClock();

// The host's local time as hundredths of a second since 1970-01-01 00:00 of
// the local calendar. Tests replace it to get a clock that stands still.
using DosHostClock = int64_t (*)();
void DosSetHostClock(DosHostClock clock);  // nullptr: the host's real clock

// Packed stamps: date = (year - 1980) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | seconds / 2. Host times outside the
// stamp's range are clamped to 1980-01-01 00:00:00 or 2107-12-31 23:59:58.
struct DosFileStamp {
  uint16_t date = 0x21;
  uint16_t time = 0;
};
DosFileStamp DosFileStampFromHost(int64_t unixSeconds);
// The host time (seconds since the epoch) of a stamp read as local time.
int64_t DosHostTimeFromStamp(DosFileStamp stamp);
