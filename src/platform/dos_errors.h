// Error codes of the DOS services, the critical-error record behind ERDEV and
// ERDEV$, and the mapping of both to the interpreter's error numbers. Every
// dos_* service reports through these; the interpreter raises the number.
#pragma once

#include <cstdint>
#include <string>

enum class DosError : uint8_t {
  None = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InsufficientMemory = 8,
  InvalidAccess = 12,  // also: a DOS device name this layer does not serve
  InvalidData = 13,
  InvalidDrive = 15,
  CurrentDirectory = 16,  // removing a drive's current directory
  NotSameDevice = 17,
  NoMoreFiles = 18,
  GeneralFailure = 31,
  DiskFull = 39,
  CriticalFailure = 83,  // a critical error was recorded (DosCriticalError)
};

// Critical error codes 0 to 12 as the critical-error handler receives them.
enum class DosCriticalCode : uint8_t {
  WriteProtected = 0,
  UnknownUnit = 1,
  NotReady = 2,
  UnknownCommand = 3,
  CrcError = 4,
  BadRequest = 5,
  SeekError = 6,
  UnknownMedia = 7,
  SectorNotFound = 8,
  OutOfPaper = 9,
  WriteFault = 10,
  ReadFault = 11,
  GeneralFailure = 12,
};

// The last critical error. Kept in fixed storage so that recording it is safe
// inside a signal handler's flush.
struct DosCriticalError {
  uint16_t erdev = 0;  // low byte: code; high byte: bit 7 device, low 4 bits drive (0 = A)
  char text[9] = {};   // "C:" for a disk, else the device's 8-character name
  bool device = false;
  DosCriticalCode code = DosCriticalCode::WriteProtected;
};

const DosCriticalError& DosLastCriticalError();
uint16_t DosErdev();
std::string DosErdevText();
void DosClearCriticalError();

// Records a critical error and returns DosError::CriticalFailure. The device
// name (up to 8 characters, padded with blanks) is used when `device` is set.
DosError DosRecordCriticalError(DosCriticalCode code, bool device, int drive, const char* deviceName);

// Where a host failure happened, for the critical-error record.
struct DosErrorContext {
  int drive = 2;  // 0 = A
  bool device = false;
  const char* deviceName = nullptr;
  bool writing = false;
  bool reading = false;
};

// Maps a host errno. Device failures (EIO, ENXIO, ENODEV, ENOMEDIUM, EROFS,
// ETIMEDOUT, EPIPE ...) are recorded as critical errors.
DosError DosErrorFromErrno(int err, const DosErrorContext& context);
DosError DosErrorFromErrno(int err);

// The interpreter's error number for a DOS error: 2 "File not found" (53),
// 3 "Path not found" (76), 4 "Too many files" (67), 5 "Path/File Access
// Error" (75), 12 "Device Unavailable" (68), DiskFull "Disk full" (61), a
// critical failure by the critical table (70, 68, 71/24, 72, 27, 25, 57),
// anything else "Device I/O Error" (57). None gives 0.
uint8_t DosErrorNumber(DosError error);

// The interpreter's error number for a critical error code on a disk or a device.
uint8_t DosCriticalErrorNumber(DosCriticalCode code, bool device);
