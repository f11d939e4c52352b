// Host errno to DOS error codes, the critical-error record, and the error
// numbers the interpreter raises for them.
#include "platform/dos_errors.h"

#include <array>
#include <cerrno>

namespace {

// Interpreter error numbers.
constexpr uint8_t kDeviceTimeout = 24;
constexpr uint8_t kDeviceFault = 25;
constexpr uint8_t kOutOfPaper = 27;
constexpr uint8_t kFileNotFound = 53;
constexpr uint8_t kDeviceIoError = 57;
constexpr uint8_t kDiskFull = 61;
constexpr uint8_t kTooManyFiles = 67;
constexpr uint8_t kDeviceUnavailable = 68;
constexpr uint8_t kDiskWriteProtected = 70;
constexpr uint8_t kDiskNotReady = 71;
constexpr uint8_t kDiskMediaError = 72;
constexpr uint8_t kPathFileAccessError = 75;
constexpr uint8_t kPathNotFound = 76;

// The interpreter's error numbers for one critical code, on a disk and on a device. They differ
// only for code 2: 71 for a disk, 24 for a device.
struct CriticalMessage {
  uint8_t disk, device;
};
// Indexed by the value of DosCriticalCode, so the rows must stay in the enum's order.
constexpr std::array<CriticalMessage, 13> kCriticalMessages = {{
    {kDiskWriteProtected, kDiskWriteProtected},  // 0
    {kDeviceUnavailable, kDeviceUnavailable},    // 1
    {kDiskNotReady, kDeviceTimeout},             // 2
    {kDeviceIoError, kDeviceIoError},            // 3
    {kDeviceIoError, kDeviceIoError},            // 4
    {kDeviceIoError, kDeviceIoError},            // 5
    {kDeviceIoError, kDeviceIoError},            // 6
    {kDiskMediaError, kDiskMediaError},          // 7
    {kDeviceIoError, kDeviceIoError},            // 8
    {kOutOfPaper, kOutOfPaper},                  // 9
    {kDeviceFault, kDeviceFault},                // 10
    {kDeviceIoError, kDeviceIoError},            // 11
    {kDeviceIoError, kDeviceIoError},            // 12
}};

// Holds just the latest critical error. DosErrorNumber reads it for CriticalFailure, so convert
// that error before another is recorded or the record is cleared.
DosCriticalError g_critical;

}  // namespace

// The reference is to the live record; copy it to keep the values past the next critical error.
const DosCriticalError& DosLastCriticalError() { return g_critical; }
uint16_t DosErdev() { return g_critical.erdev; }
std::string DosErdevText() { return std::string(g_critical.text); }
void DosClearCriticalError() { g_critical = DosCriticalError{}; }

DosError DosRecordCriticalError(DosCriticalCode code, bool device, int drive, const char* deviceName) {
  g_critical.code = code;
  g_critical.device = device;
  // WriteFault (10) on a device with drive 2 gives 0x820A; NotReady (2) on disk A gives 0x0002.
  // Only four bits of the drive fit, so drive 25 is stored as 9 here, although the text below says
  // "Z:".
  g_critical.erdev = static_cast<uint16_t>(((device ? 0x80u : 0u) | (static_cast<unsigned>(drive) & 0x0Fu)) << 8 |
                                           static_cast<unsigned>(code));
  if (device) {
    int i = 0;
    // A null name stops the loop at once and yields eight blanks; "LPT1" gets four blanks after
    // it. The ninth byte is left for the terminator.
    for (; deviceName && deviceName[i] && i < 8; ++i) g_critical.text[i] = deviceName[i];
    for (; i < 8; ++i) g_critical.text[i] = ' ';
    g_critical.text[8] = 0;
  } else {
    // A drive number outside 0 to 25 is reported as C:.
    g_critical.text[0] = static_cast<char>('A' + (drive >= 0 && drive < 26 ? drive : 2));
    g_critical.text[1] = ':';
    g_critical.text[2] = 0;
  }
  return DosError::CriticalFailure;
}

DosError DosErrorFromErrno(int err, const DosErrorContext& c) {
  // Only the cases that go through this helper touch the critical-error record; the plain returns
  // leave the previous one standing.
  auto critical = [&](DosCriticalCode code) { return DosRecordCriticalError(code, c.device, c.drive, c.deviceName); };
  switch (err) {
    case 0: return DosError::None;
    case ENOENT: return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosError::PathNotFound;
    case EMFILE:
    case ENFILE: return DosError::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY: return DosError::AccessDenied;
    case EBADF: return DosError::InvalidHandle;
    case ENOMEM: return DosError::InsufficientMemory;
    case EXDEV: return DosError::NotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DosError::DiskFull;
    case EINVAL: return DosError::InvalidFunction;
    // Goes through the critical record instead of AccessDenied, so a read-only disk raises 70 and
    // not 75.
    case EROFS: return critical(DosCriticalCode::WriteProtected);
    case ENXIO:
    case ENODEV: return critical(DosCriticalCode::UnknownUnit);
    case ENOMEDIUM:
    case ETIMEDOUT:
    case EAGAIN: return critical(DosCriticalCode::NotReady);
    case EMEDIUMTYPE: return critical(DosCriticalCode::UnknownMedia);
    case EPIPE:
    case ECONNRESET: return critical(DosCriticalCode::WriteFault);
    case EIO:
      // Writing wins when both flags are set. The choice shows in the final number: a write fault
      // becomes 25, a read fault or general failure 57.
      return critical(c.writing   ? DosCriticalCode::WriteFault
                      : c.reading ? DosCriticalCode::ReadFault
                                  : DosCriticalCode::GeneralFailure);
    default: return DosError::GeneralFailure;
  }
}

// The default context means disk C:, neither reading nor writing, so EIO is recorded here as
// GeneralFailure.
DosError DosErrorFromErrno(int err) { return DosErrorFromErrno(err, DosErrorContext{}); }

uint8_t DosCriticalErrorNumber(DosCriticalCode code, bool device) {
  auto i = static_cast<size_t>(code);
  // Guards the table against a code cast from a number above 12.
  if (i >= kCriticalMessages.size()) return kDeviceIoError;
  return device ? kCriticalMessages[i].device : kCriticalMessages[i].disk;
}

uint8_t DosErrorNumber(DosError error) {
  switch (error) {
    case DosError::None: return 0;
    case DosError::FileNotFound: return kFileNotFound;
    case DosError::PathNotFound: return kPathNotFound;
    case DosError::TooManyOpenFiles: return kTooManyFiles;
    case DosError::AccessDenied: return kPathFileAccessError;
    case DosError::InvalidAccess: return kDeviceUnavailable;
    case DosError::DiskFull: return kDiskFull;
    // The number depends on the record: ETIMEDOUT is stored as NotReady, which gives 24 on a
    // device and 71 on a disk.
    case DosError::CriticalFailure: return DosCriticalErrorNumber(g_critical.code, g_critical.device);
    default: return kDeviceIoError;
  }
}
