// File handles: create, open, read, write, seek, close, stamps, devices, and
// the signal-safe close of every handle.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "dos_scratch.h"

namespace {

using DosHandles = DosScratch;

// Exercises handles against real host files, devices, pseudo-terminals and signals. A typical test
// opens or creates through a DOS path, works on the handle, and then checks the host file by its
// own path, so both views must agree. This helper reads from the current position until a read
// returns zero bytes or fails; its 7-byte buffer makes longer content take several reads. Tests
// that need a process-wide limit or a fatal signal do their work in a forked child and report
// through its exit status.
std::string ReadAll(DosHandle h) {
  std::string out;
  char buffer[7];
  uint32_t done;
  while (DosRead(h, buffer, sizeof buffer, done) == DosError::None && done > 0) out.append(buffer, done);
  return out;
}

TEST_F(DosHandles, WriteSeekReadRoundTrip) {
  DosHandle h;
  ASSERT_EQ(DosCreate("FILE.DAT", 0, h), DosError::None);
  // Numbers 0 to 4 are set aside, so files start at 5.
  EXPECT_GE(h, 5);
  uint32_t done;
  ASSERT_EQ(DosWrite(h, "hello, world", 12, done), DosError::None);
  EXPECT_EQ(done, 12u);
  uint64_t pos;
  ASSERT_EQ(DosSeek(h, 0, DosSeekOrigin::End, pos), DosError::None);
  EXPECT_EQ(pos, 12u);
  ASSERT_EQ(DosSeek(h, 7, DosSeekOrigin::Start, pos), DosError::None);
  ASSERT_EQ(DosWrite(h, "W", 1, done), DosError::None);
  // Writing one byte at 7 left the position at 8, and 6 back from there is 2. Reads and writes
  // share this one position.
  ASSERT_EQ(DosSeek(h, -6, DosSeekOrigin::Current, pos), DosError::None);
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(ReadAll(h), "llo, World");
  // The read above left the position at the end, 12. A write of no bytes succeeds and leaves the
  // length at 12.
  ASSERT_EQ(DosWrite(h, "", 0, done), DosError::None);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(DosClose(h), DosError::None);
  EXPECT_EQ(Read("FILE.DAT"), "hello, World");

  ASSERT_EQ(DosOpen("file.dat", DosAccess::Read, h), DosError::None);
  EXPECT_EQ(ReadAll(h), "hello, World");
  // The access mode belongs to the handle: the file itself is writable, yet this handle refuses.
  EXPECT_EQ(DosWrite(h, "x", 1, done), DosError::AccessDenied);
  DosClose(h);
  ASSERT_EQ(DosOpen("FILE.DAT", DosAccess::Write, h), DosError::None);
  char c;
  EXPECT_EQ(DosRead(h, &c, 1, done), DosError::AccessDenied);
  DosClose(h);
}

TEST_F(DosHandles, OpenAndCreateErrors) {
  MakeDir("Sub");
  Write("ro.txt", "keep");
  chmod(Host("ro.txt").c_str(), 0444);
  DosHandle h;
  struct Case {
    bool create;
    const char* path;
    DosError error;
    int number;
  };
  // A missing last component gives 53 on open, while a missing directory or drive gives 76.
  // Wildcards and a trailing backslash count as path errors on create. Device names are recognised
  // with an extension too, as LPT1.TXT shows.
  const Case cases[] = {
      {false, "NOSUCH.TXT", DosError::FileNotFound, 53},
      {false, "NODIR\\A.TXT", DosError::PathNotFound, 76},
      {false, "SUB", DosError::AccessDenied, 75},
      {false, "X:\\", DosError::AccessDenied, 75},
      {true, "SUB", DosError::AccessDenied, 75},
      {true, "RO.TXT", DosError::AccessDenied, 75},
      {true, "NODIR\\A.TXT", DosError::PathNotFound, 76},
      {true, "Q:A.TXT", DosError::PathNotFound, 76},
      {true, "SUB\\", DosError::PathNotFound, 76},
      {true, "A*.TXT", DosError::PathNotFound, 76},
      {true, "PRN", DosError::InvalidAccess, 68},
      {false, "LPT1.TXT", DosError::InvalidAccess, 68},
  };
  for (const Case& c : cases) {
    DosError e = c.create ? DosCreate(c.path, 0, h) : DosOpen(c.path, DosAccess::ReadWrite, h);
    EXPECT_EQ(e, c.error) << c.path;
    EXPECT_EQ(DosErrorNumber(e), c.number) << c.path;
  }
  // A refused create must neither truncate an existing file nor leave a new one behind.
  EXPECT_EQ(Read("ro.txt"), "keep");
  EXPECT_EQ(List(), (std::vector<std::string>{"Sub", "ro.txt"}));
}

// A host file we may only read still opens for the interpreter's read-write
// open, so that read-only files and mounts can be read.
TEST_F(DosHandles, ReadOnlyFileOpensForReading) {
  Write("ro.txt", "content");
  chmod(Host("ro.txt").c_str(), 0444);
  DosHandle h;
  ASSERT_EQ(DosOpen("RO.TXT", DosAccess::ReadWrite, h), DosError::None);
  EXPECT_EQ(ReadAll(h), "content");
  uint32_t done;
  // The open succeeded by falling back to reading, so the refusal appears only at the write.
  EXPECT_EQ(DosWrite(h, "x", 1, done), DosError::AccessDenied);
  DosClose(h);
  // The fallback applies to read-write opens; asking for writing alone leaves nothing to fall back
  // to.
  EXPECT_EQ(DosOpen("RO.TXT", DosAccess::Write, h), DosError::AccessDenied);
  EXPECT_EQ(Read("ro.txt"), "content");

  ASSERT_EQ(DosCreate("MADE.TXT", kDosAttrReadOnly, h), DosError::None);
  // The read-only attribute binds later operations, not the handle that created the file, which
  // could otherwise never be filled.
  EXPECT_EQ(DosWrite(h, "abc", 3, done), DosError::None);
  DosClose(h);
  // A Unix host would allow this, since unlinking depends on the directory's permissions, so the
  // DOS layer must refuse by itself.
  EXPECT_EQ(DosDelete("MADE.TXT"), DosError::AccessDenied);
  EXPECT_EQ(Read("MADE.TXT"), "abc");
}

TEST_F(DosHandles, TooManyFiles) {
  Write("a.txt");
  std::vector<DosHandle> open;
  DosHandle h;
  DosError e;
  while ((e = DosOpen("A.TXT", DosAccess::Read, h)) == DosError::None) open.push_back(h);
  EXPECT_EQ(e, DosError::TooManyOpenFiles);
  EXPECT_EQ(DosErrorNumber(e), 67);
  // Every number up to the limit is usable except the five set aside.
  EXPECT_EQ(open.size(), kDosHandleLimit - 5u);
  ASSERT_EQ(DosClose(open[10]), DosError::None);
  ASSERT_EQ(DosOpen("A.TXT", DosAccess::Read, h), DosError::None);
  // The table was full, so the slot just closed is the only one that can be given out.
  EXPECT_EQ(h, open[10]);
}

TEST_F(DosHandles, ClosedAndReservedHandlesAreInvalid) {
  DosHandle h;
  ASSERT_EQ(DosCreate("A.TXT", 0, h), DosError::None);
  ASSERT_EQ(DosClose(h), DosError::None);
  uint32_t done;
  uint64_t pos;
  DosDeviceInfo info;
  DosFileStamp stamp;
  // This covers a handle that was valid once, two numbers that are set aside and one never given
  // out.
  for (DosHandle bad : {h, DosHandle{3}, DosHandle{4}, DosHandle{999}}) {
    EXPECT_EQ(DosClose(bad), DosError::InvalidHandle) << bad;
    EXPECT_EQ(DosWrite(bad, "x", 1, done), DosError::InvalidHandle) << bad;
    EXPECT_EQ(DosRead(bad, &pos, 1, done), DosError::InvalidHandle) << bad;
    EXPECT_EQ(DosSeek(bad, 0, DosSeekOrigin::Start, pos), DosError::InvalidHandle) << bad;
    EXPECT_EQ(DosGetDeviceInfo(bad, info), DosError::InvalidHandle) << bad;
    EXPECT_EQ(DosGetFileStamp(bad, stamp), DosError::InvalidHandle) << bad;
  }
}

TEST_F(DosHandles, HostCharacterDevicesAreDevices) {
  struct Case {
    const char* path;
    bool nullDevice;
  };
  // NUL is a device in any directory, even one that does not exist. The host's /dev/zero is a
  // character device but not the null device, so the two flags must be told apart.
  const Case cases[] = {{"C:\\DEV\\NULL", true}, {"NUL", true}, {"X:\\NODIR\\NUL.TXT", true}, {"C:/dev/zero", false}};
  for (const Case& c : cases) {
    DosHandle h;
    ASSERT_EQ(DosOpen(c.path, DosAccess::ReadWrite, h), DosError::None) << c.path;
    DosDeviceInfo info;
    ASSERT_EQ(DosGetDeviceInfo(h, info), DosError::None);
    EXPECT_TRUE(info.characterDevice) << c.path;
    EXPECT_FALSE(info.console) << c.path;
    EXPECT_EQ(info.nullDevice, c.nullDevice) << c.path;
    // Of these three bits only the device bit may be set; a console bit here would make the null
    // device look like a terminal.
    EXPECT_EQ(info.word & (kDosInfoCharacterDevice | kDosInfoConsoleInput | kDosInfoConsoleOutput),
              kDosInfoCharacterDevice);
    EXPECT_EQ(info.word & kDosInfoControlStrings, 0);
    uint32_t done;
    EXPECT_EQ(DosWrite(h, "abc", 3, done), DosError::None);
    EXPECT_EQ(done, 3u);
    uint64_t pos;
    // Seeking on a device succeeds although there is no real position, so the value is not
    // checked.
    EXPECT_EQ(DosSeek(h, 0, DosSeekOrigin::End, pos), DosError::None);
    EXPECT_EQ(DosSetRawMode(h, true), DosError::None);
    ASSERT_EQ(DosGetDeviceInfo(h, info), DosError::None);
    EXPECT_TRUE(info.word & kDosInfoRaw);
    std::string data;
    // Control strings are refused, in agreement with the clear bit tested above.
    EXPECT_EQ(DosIoctlRead(h, data), DosError::InvalidFunction);
    EXPECT_EQ(DosIoctlWrite(h, "x"), DosError::InvalidFunction);
    DosClose(h);
  }
  // Opening NUL, even with a path and extension, must not create a file of that name.
  EXPECT_TRUE(List().empty());
}

// A serial line or terminal of the host is reached only through a COM port
// the user mapped, never through a path; a pseudo-terminal stands for one.
TEST_F(DosHandles, HostTerminalLinesCannotBeOpenedByPath) {
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  // Until it is unlocked the other side cannot be opened at all, and the refusals below would
  // prove nothing.
  ASSERT_EQ(unlockpt(master), 0);
  std::string line = std::string("C:") + ptsname(master);
  DosHandle h;
  EXPECT_EQ(DosOpen(line, DosAccess::ReadWrite, h), DosError::InvalidAccess) << line;
  EXPECT_EQ(DosOpen(line, DosAccess::Read, h), DosError::InvalidAccess) << line;
  EXPECT_EQ(DosCreate(line, 0, h), DosError::InvalidAccess) << line;
  // The master stays open until here because the other side depends on it.
  close(master);
}

TEST_F(DosHandles, FilesReportTheirDriveAndWhetherWritten) {
  DosHandle h;
  ASSERT_EQ(DosCreate("A.TXT", 0, h), DosError::None);
  DosDeviceInfo info;
  ASSERT_EQ(DosGetDeviceInfo(h, info), DosError::None);
  EXPECT_FALSE(info.characterDevice);
  // For a file the word holds the drive number, 23 for X, plus a flag that stays set until the
  // first write.
  EXPECT_EQ(info.word, kDosInfoNotWritten | kDriveX);
  uint32_t done;
  ASSERT_EQ(DosWrite(h, "x", 1, done), DosError::None);
  ASSERT_EQ(DosGetDeviceInfo(h, info), DosError::None);
  EXPECT_EQ(info.word, kDriveX);
  EXPECT_EQ(DosSetRawMode(h, true), DosError::InvalidFunction);
  std::string data;
  EXPECT_EQ(DosIoctlRead(h, data), DosError::InvalidFunction);
  DosClose(h);
}

TEST_F(DosHandles, StandardHandlesFollowTheHostDescriptors) {
  DosDeviceInfo info;
  for (DosHandle h : {kDosStdin, kDosStdout, kDosStderr}) {
    // A test run may start with some standard descriptors closed, and those have nothing to
    // compare.
    if (fcntl(h, F_GETFD) == -1) continue;
    ASSERT_EQ(DosGetDeviceInfo(h, info), DosError::None) << h;
    EXPECT_EQ(info.console, static_cast<bool>(isatty(h))) << h;
    EXPECT_EQ(info.characterDevice, [&] {
      struct stat st;
      return fstat(h, &st) == 0 && S_ISCHR(st.st_mode);
    }()) << h;
  }
}

TEST_F(DosHandles, FileStampRoundTrip) {
  DosHandle h;
  ASSERT_EQ(DosCreate("A.TXT", 0, h), DosError::None);
  DosFileStamp set;
  // The date packs years since 1980, month and day: 19 * 512 + 12 * 32 + 31 = 10143.
  set.date = ((1999 - 1980) << 9) | (12 << 5) | 31;
  // Seconds are stored in units of two, so 29 means 58 and the time is 23:59:58.
  set.time = (23 << 11) | (59 << 5) | 29;
  ASSERT_EQ(DosSetFileStamp(h, set), DosError::None);
  DosFileStamp got;
  ASSERT_EQ(DosGetFileStamp(h, got), DosError::None);
  EXPECT_EQ(got.date, set.date);
  EXPECT_EQ(got.time, set.time);
  DosClose(h);
  struct stat st;
  // Looking at the host file after the close shows that closing did not replace the stamp with the
  // current time.
  ASSERT_EQ(stat(Host("A.TXT").c_str(), &st), 0);
  EXPECT_EQ(DosFileStampFromHost(st.st_mtime).date, set.date);
}

// /dev/full fails every write with ENOSPC: the write comes back short, no error.
TEST_F(DosHandles, FullDiskGivesAShortWrite) {
  DosHandle h;
  if (DosOpen("C:\\DEV\\FULL", DosAccess::Write, h) != DosError::None) GTEST_SKIP() << "no /dev/full";
  // The odd start value proves that the call itself stores the zero.
  uint32_t done = 99;
  EXPECT_EQ(DosWrite(h, "abc", 3, done), DosError::None);
  EXPECT_EQ(done, 0u);
  DosClose(h);
}

// A file-size limit makes a regular file run out of room part-way through a
// write, as a full disk does.
TEST_F(DosHandles, FileOutOfRoomGivesAShortWrite) {
  // The size limit and the signal setting affect a whole process, so only a child takes them on.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal kills the process at the limit; when it is ignored, the write fails
    // with EFBIG instead.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{10, 10};
    DosHandle h;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || DosCreate("FULL.TXT", 0, h) != DosError::None) _exit(1);
    uint32_t done = 0;
    // Of 16 bytes 10 fit, and the caller learns of the shortage only from the count.
    if (DosWrite(h, "0123456789abcdef", 16, done) != DosError::None) _exit(2);
    if (done != 10) _exit(3);
    // With no room left the count is 0 and there is still no error, so callers must compare
    // counts.
    if (DosWrite(h, "x", 1, done) != DosError::None || done != 0) _exit(4);
    // Using _exit keeps the child from running the test framework's exit handlers; the different
    // codes tell which step failed.
    _exit(0);
  }
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read("FULL.TXT"), "0123456789");
}

TEST_F(DosHandles, CloseAllClosesFileHandlesOnly) {
  DosHandle a, b;
  ASSERT_EQ(DosCreate("A.TXT", 0, a), DosError::None);
  ASSERT_EQ(DosCreate("B.TXT", 0, b), DosError::None);
  uint32_t done;
  ASSERT_EQ(DosWrite(a, "aaa", 3, done), DosError::None);
  DosCloseAllHandles();
  EXPECT_EQ(DosWrite(a, "x", 1, done), DosError::InvalidHandle);
  EXPECT_EQ(DosClose(b), DosError::InvalidHandle);
  EXPECT_EQ(Read("A.TXT"), "aaa");
  DosDeviceInfo info;
  // The standard handles must survive the close, or the program could no longer print.
  if (fcntl(1, F_GETFD) != -1) {
    EXPECT_EQ(DosGetDeviceInfo(kDosStdout, info), DosError::None);
  }
  DosHandle c;
  ASSERT_EQ(DosOpen("A.TXT", DosAccess::Read, c), DosError::None);
  // The freed slots are reused from the lowest, so a stale copy of the old number would now refer
  // to this file.
  EXPECT_EQ(c, a);
  DosClose(c);
}

// What the interpreter's SIGTERM handler does: write the pending buffer, then
// close everything, then leave.
DosHandle g_signal_handle;
// A handler receives only the signal number, so the handle comes from a global. The write must
// come before the close, which makes the handle invalid. Leaving through _exit skips exit
// handlers, which are not safe to run inside a signal handler.
void FlushOnSignal(int) {
  uint32_t done;
  DosWrite(g_signal_handle, " and the rest", 13, done);
  DosCloseAllHandles();
  _exit(7);
}

TEST_F(DosHandles, SignalHandlerFlushesAndCloses) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (DosCreate("SIG.TXT", 0, g_signal_handle) != DosError::None) _exit(1);
    uint32_t done;
    DosWrite(g_signal_handle, "written", 7, done);
    signal(SIGTERM, FlushOnSignal);
    // The handler runs before raise returns, so exit code 2 means that it did not end the process.
    raise(SIGTERM);
    _exit(2);
  }
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(Read("SIG.TXT"), "written and the rest");
}

}  // namespace
