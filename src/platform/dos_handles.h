// File handles of the DOS layer: a small table over host file descriptors with
// create, open, read, write, seek, close, file stamps and device information.
// No buffering here: the interpreter keeps its own 128-byte buffers. Called by
// the file subsystem for every disk file, device file and program file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_clock.h"
#include "platform/dos_errors.h"

using DosHandle = uint16_t;

// Handles 0, 1 and 2 are the host's standard input, output and error; 3 and 4
// are reserved as DOS reserves them; files get 5 and up, below the limit.
constexpr DosHandle kDosStdin = 0;
constexpr DosHandle kDosStdout = 1;
constexpr DosHandle kDosStderr = 2;
constexpr DosHandle kDosHandleLimit = 255;

enum class DosAccess : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class DosSeekOrigin : uint8_t { Start = 0, Current = 1, End = 2 };

// Creates a file, emptying one that exists (a case-insensitive or 8.3 match is
// the existing file). Attribute bit 0 makes the new file read-only.
// AccessDenied for a directory or a read-only file.
DosError DosCreate(std::string_view path, uint8_t attributes, DosHandle& handle);

// Opens an existing file. ReadWrite on a file the host lets us only read
// (a read-only file, a read-only mount) opens it for reading: writes then
// fail with AccessDenied. Write alone on such a file is AccessDenied.
// The DOS device name NUL (any extension, any directory) opens the null
// device; CON, AUX, PRN, LPT1-3 and COM1-4 are InvalidAccess here, since the
// interpreter serves its devices itself.
DosError DosOpen(std::string_view path, DosAccess access, DosHandle& handle);

DosError DosClose(DosHandle handle);

// Reads up to count bytes; fewer at the end of a file (a terminal or pipe
// gives what it has).
DosError DosRead(DosHandle handle, void* buffer, uint32_t count, uint32_t& done);

// Writes count bytes. A full disk is not an error: the write stops short and
// done tells how far it got, as DOS does. Writing 0 bytes does nothing.
// Async-signal-safe.
DosError DosWrite(DosHandle handle, const void* buffer, uint32_t count, uint32_t& done);

// Seeks; on a device or pipe the position is 0.
DosError DosSeek(DosHandle handle, int64_t offset, DosSeekOrigin origin, uint64_t& position);

DosError DosGetFileStamp(DosHandle handle, DosFileStamp& stamp);
DosError DosSetFileStamp(DosHandle handle, DosFileStamp stamp);

// Device information word bits.
constexpr uint16_t kDosInfoConsoleInput = 0x0001;
constexpr uint16_t kDosInfoConsoleOutput = 0x0002;
constexpr uint16_t kDosInfoNullDevice = 0x0004;
constexpr uint16_t kDosInfoRaw = 0x0020;
constexpr uint16_t kDosInfoNotEof = 0x0040;          // devices
constexpr uint16_t kDosInfoNotWritten = 0x0040;      // files
constexpr uint16_t kDosInfoCharacterDevice = 0x0080;
constexpr uint16_t kDosInfoControlStrings = 0x4000;  // never set: no host device takes them
constexpr uint16_t kDosInfoDriveMask = 0x003F;       // files: the drive, 0 = A

struct DosDeviceInfo {
  uint16_t word = 0;
  bool characterDevice = false;
  bool console = false;  // a terminal that is the process's console
  bool nullDevice = false;
  int drive = 0;         // files
};
// A host character device (a terminal, /dev/null ...) is a character device;
// a terminal that is also on one of the standard handles, or the controlling
// terminal, is the console (both console bits). Pipes count as files.
DosError DosGetDeviceInfo(DosHandle handle, DosDeviceInfo& info);

// Raw mode is only noted: this layer passes bytes unchanged in either mode.
// InvalidFunction on a file.
DosError DosSetRawMode(DosHandle handle, bool raw);

// Control strings: no host device accepts them, so InvalidFunction on any open
// handle (InvalidHandle on a closed one).
DosError DosIoctlRead(DosHandle handle, std::string& data);
DosError DosIoctlWrite(DosHandle handle, std::string_view data);

// Makes a file's data durable on the host (as the disk reset does for all).
DosError DosCommit(DosHandle handle);
void DosDiskReset();

// Closes every file handle (5 and up) using only async-signal-safe calls: for
// the interpreter's signal handlers, after they have written their buffers.
void DosCloseAllHandles();

// The handle table as at start-up: file handles closed, 0 to 2 on the host's
// standard descriptors, the console probed again.
void DosResetHandles();
