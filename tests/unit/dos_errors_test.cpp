// Host errno to DOS error codes, critical errors and the interpreter's numbers.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos_errors.h"

namespace {

// Checks the two steps that turn a host failure into an error number: errno to DOS code, then DOS
// code to interpreter number. Most codes carry all that the second step needs. A critical failure
// does not, so the first step also records a device word and a name, and the second step depends
// on that record. The record is shared state, which the critical test clears before each case.
TEST(DosErrors, ErrnoMapsToDosCodes) {
  struct Case {
    int err;
    DosError error;
  };
  const Case cases[] = {
      {ENOENT, DosError::FileNotFound},      {ENOTDIR, DosError::PathNotFound},
      {ENAMETOOLONG, DosError::PathNotFound}, {EMFILE, DosError::TooManyOpenFiles},
      {ENFILE, DosError::TooManyOpenFiles},  {EACCES, DosError::AccessDenied},
      {EPERM, DosError::AccessDenied},       {EEXIST, DosError::AccessDenied},
      {EISDIR, DosError::AccessDenied},      {ENOTEMPTY, DosError::AccessDenied},
      {EBADF, DosError::InvalidHandle},      {ENOMEM, DosError::InsufficientMemory},
      {EXDEV, DosError::NotSameDevice},      {ENOSPC, DosError::DiskFull},
      {EDQUOT, DosError::DiskFull},          {EFBIG, DosError::DiskFull},
      {EIO, DosError::CriticalFailure},      {ENXIO, DosError::CriticalFailure},
      {EROFS, DosError::CriticalFailure},    {EOVERFLOW, DosError::GeneralFailure},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err), c.error) << c.err;
}

TEST(DosErrors, DosCodesMapToInterpreterNumbers) {
  struct Case {
    DosError error;
    int number;
  };
  // CriticalFailure is not listed because it has no single number; its result depends on the error
  // recorded last.
  const Case cases[] = {
      {DosError::None, 0},
      {DosError::FileNotFound, 53},        // "File not found"
      {DosError::PathNotFound, 76},        // "Path not found"
      {DosError::TooManyOpenFiles, 67},    // "Too many files"
      {DosError::AccessDenied, 75},        // "Path/File Access Error"
      {DosError::InvalidAccess, 68},       // "Device Unavailable"
      {DosError::DiskFull, 61},            // "Disk full"
      {DosError::InvalidHandle, 57},       // everything else: "Device I/O Error"
      {DosError::InsufficientMemory, 57},
      {DosError::NoMoreFiles, 57},
      {DosError::GeneralFailure, 57},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorNumber(c.error), c.number) << static_cast<int>(c.error);
}

TEST(DosErrors, CriticalErrorsRecordErdevAndRaiseTheirMessage) {
  struct Case {
    int err;
    bool device, writing;
    uint16_t erdev;
    const char* text;
    int number;
  };
  // The low byte of the device word is the critical code and the high byte tells disk (07) from
  // character device (87). EIO shows that direction counts: writing gives code 0A and number 25,
  // reading gives 0C and 57.
  const Case cases[] = {
      {EIO, false, true, 0x070A, "X:", 25},         // write fault: "Device Fault"
      {EIO, false, false, 0x070C, "X:", 57},        // general failure
      {EROFS, false, true, 0x0700, "X:", 70},       // "Disk write protected"
      {ENOMEDIUM, false, false, 0x0702, "X:", 71},  // "Disk not Ready"
      {ETIMEDOUT, true, true, 0x8702, "TTYS0   ", 24},  // "Device Timeout"
      {ENXIO, true, false, 0x8701, "TTYS0   ", 68},     // "Device Unavailable"
      {EMEDIUMTYPE, false, false, 0x0707, "X:", 72},    // "Disk media error"
  };
  for (const Case& c : cases) {
    DosClearCriticalError();
    EXPECT_EQ(DosErdev(), 0);
    EXPECT_EQ(DosErdevText(), "");
    DosErrorContext ctx;
    // Drives count from zero, so X is 23 and reads back as "X:". The device name is set in the
    // disk cases too and must be ignored there; in the device cases it is padded with blanks to 8
    // characters.
    ctx.drive = 'X' - 'A';
    ctx.device = c.device;
    ctx.deviceName = "TTYS0";
    ctx.writing = c.writing;
    DosError e = DosErrorFromErrno(c.err, ctx);
    ASSERT_EQ(e, DosError::CriticalFailure);
    EXPECT_EQ(DosErdev(), c.erdev) << c.err;
    EXPECT_EQ(DosErdevText(), c.text) << c.err;
    // The same enum value goes in each time, so the differing numbers can come only from the
    // record made by the conversion above.
    EXPECT_EQ(DosErrorNumber(e), c.number) << c.err;
  }
}

TEST(DosErrors, CriticalTableCoversEveryCode) {
  // The index is the critical code. The two tables differ only at code 2, which is 71 for a disk
  // and 24 for a device.
  const int disk[13] = {70, 68, 71, 57, 57, 57, 57, 72, 57, 27, 25, 57, 57};
  const int device[13] = {70, 68, 24, 57, 57, 57, 57, 72, 57, 27, 25, 57, 57};
  for (int code = 0; code <= 12; ++code) {
    EXPECT_EQ(DosCriticalErrorNumber(static_cast<DosCriticalCode>(code), false), disk[code]) << code;
    EXPECT_EQ(DosCriticalErrorNumber(static_cast<DosCriticalCode>(code), true), device[code]) << code;
  }
}

}  // namespace
