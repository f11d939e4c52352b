// The handle table and the file services over host descriptors.
#include "platform/dos_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/dos_codepage.h"
#include "platform/dos_directory.h"
#include "platform/dos_paths.h"

namespace {

// Serves DOS-style file calls from a fixed table of slots, each tying a handle to one host
// descriptor and to what was learnt about it when it was installed. Until DosResetHandles has run,
// handles 0 to 2 are closed and no console or null device is known. DosCreate and DosOpen resolve
// a path, open it through OpenHost and hand the descriptor to Install, which owns it from then on.
// The other handle calls look the slot up, act on its descriptor and turn errno into a DosError. A
// negative fd marks a slot as closed.
constexpr DosHandle kFirstFileHandle = 5;

// Closing a slot only clears fd; the other fields keep their old values until the next Describe.
// DosClose relies on this when it builds an error context after fd is already -1.
struct Slot {
  // Read by the signal-safe close-all, so atomic; the rest is the main thread's.
  std::atomic<int> fd{-1};
  bool reserved = false;
  // What the open granted, tested before each transfer. An open for reading and writing can still
  // end with writable false.
  bool readable = false, writable = false;
  bool regular = false, characterDevice = false, console = false, nullDevice = false;
  // The first write that moves a byte sets written, and it stays set until the slot is described
  // again.
  bool raw = false, written = false;
  // Drives count from 0 for A, so 2 is C.
  int drive = 2;
  // Eight characters and the closing zero.
  char deviceName[9] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "close-all must not take a lock");

std::array<Slot, kDosHandleLimit> g_slots;

// Terminals that count as the console: those on the standard descriptors at
// start-up, and the controlling terminal.
constexpr size_t kConsoleLimit = 4;
std::array<dev_t, kConsoleLimit> g_console_devices{};
size_t g_console_count = 0;
dev_t g_null_device = 0;
bool g_have_null_device = false;

struct DeviceName {
  std::string_view name;
  bool served;
};
constexpr std::array<DeviceName, 11> kDosDeviceNames = {{
    {"NUL", true}, {"CON", false}, {"AUX", false}, {"PRN", false},
    {"LPT1", false}, {"LPT2", false}, {"LPT3", false},
    {"COM1", false}, {"COM2", false}, {"COM3", false}, {"COM4", false},
}};

// The DOS device a path's last component names, if any: the base of the name
// decides, whatever its extension or directory.
const DeviceName* DeviceOf(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  std::string_view leaf = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (cut == std::string_view::npos && leaf.size() >= 2 && leaf[1] == ':') leaf.remove_prefix(2);
  // "a:nul.txt" has no separator, so "a:" is removed above, the extension goes here and "NUL" is
  // left to compare.
  std::string base = DosUpperName(leaf.substr(0, leaf.find('.')));
  for (const DeviceName& d : kDosDeviceNames)
    if (d.name == base) return &d;
  return nullptr;
}

// Null stands for a handle out of range as well as for one that is closed; the callers report both
// as InvalidHandle.
Slot* SlotOf(DosHandle handle) {
  if (handle >= kDosHandleLimit) return nullptr;
  Slot& s = g_slots[handle];
  return s.fd.load(std::memory_order_relaxed) < 0 ? nullptr : &s;
}

DosErrorContext ContextOf(const Slot& s, bool writing, bool reading) {
  DosErrorContext c;
  c.drive = s.drive;
  c.device = s.characterDevice;
  c.deviceName = s.deviceName;
  c.writing = writing;
  c.reading = reading;
  return c;
}

// The device number decides, not the descriptor, so a second open of the same terminal is a
// console too.
bool IsConsoleDevice(int fd, const struct stat& st) {
  if (!S_ISCHR(st.st_mode) || !isatty(fd)) return false;
  for (size_t i = 0; i < g_console_count; ++i)
    if (g_console_devices[i] == st.st_rdev) return true;
  return false;
}

void NoteConsole(const struct stat& st) {
  for (size_t i = 0; i < g_console_count; ++i)
    if (g_console_devices[i] == st.st_rdev) return;
  // Three standard descriptors and /dev/tty give at most four different devices, so the array has
  // room for all that DosResetHandles notes.
  if (g_console_count < kConsoleLimit) g_console_devices[g_console_count++] = st.st_rdev;
}

void SetDeviceName(Slot& s, std::string_view hostPath) {
  size_t cut = hostPath.rfind('/');
  std::string name = DosUpperName(cut == std::string_view::npos ? hostPath : hostPath.substr(cut + 1));
  size_t i = 0;
  // Keeps the first 8 characters: "/srv/longfilename" becomes "LONGFILE". The index ends at 8 at
  // most, which leaves room for the zero.
  for (; i < 8 && i < name.size(); ++i) s.deviceName[i] = name[i];
  s.deviceName[i] = 0;
}

// Fills a slot's description of the descriptor it holds.
void Describe(Slot& s, int fd, int drive) {
  struct stat st;
  s.reserved = false;
  s.raw = s.written = false;
  s.drive = drive;
  s.regular = s.characterDevice = s.console = s.nullDevice = false;
  // If fstat fails, every kind stays false, and the descriptor is then neither a regular file nor
  // a device to the calls that ask.
  if (fstat(fd, &st) == 0) {
    s.regular = S_ISREG(st.st_mode);
    s.characterDevice = S_ISCHR(st.st_mode);
    s.console = IsConsoleDevice(fd, st);
    s.nullDevice = s.characterDevice && g_have_null_device && st.st_rdev == g_null_device;
  }
}

// Takes ownership of fd: it goes into the lowest free slot from 5 up, or is closed when the table
// is full, so callers have nothing to clean up on failure.
DosError Install(int fd, int drive, bool readable, bool writable, std::string_view hostPath, DosHandle& handle) {
  for (DosHandle h = kFirstFileHandle; h < kDosHandleLimit; ++h) {
    Slot& s = g_slots[h];
    if (s.reserved || s.fd.load(std::memory_order_relaxed) >= 0) continue;
    Describe(s, fd, drive);
    s.readable = readable;
    s.writable = writable;
    SetDeviceName(s, hostPath);
    // Stored last because this is what opens the slot: a signal handler that interrupts the lines
    // above still sees it as closed.
    s.fd.store(fd, std::memory_order_release);
    handle = h;
    return DosError::None;
  }
  close(fd);
  return DosError::TooManyOpenFiles;
}

// A terminal or serial line of the host other than the console: a program
// reaches serial lines only through the COM ports the user mapped, so a
// path may not open one. The kernel's device classes tell without opening
// the line (which could raise its modem lines); without them the line is
// opened briefly to ask.
bool IsForeignTerminal(const std::string& host, const struct stat& st) {
  if (!S_ISCHR(st.st_mode)) return false;
  for (size_t i = 0; i < g_console_count; ++i)
    if (g_console_devices[i] == st.st_rdev) return false;
  char link[64];
  // For device 4:64 this is "/sys/dev/char/4:64/subsystem", a link whose target ends in "/tty"
  // when the kernel's tty class owns the device.
  std::snprintf(link, sizeof link, "/sys/dev/char/%u:%u/subsystem", major(st.st_rdev), minor(st.st_rdev));
  char target[256];
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n > 0) {
    target[n] = 0;
    std::string_view t(target, static_cast<size_t>(n));
    return t.size() >= 4 && t.substr(t.size() - 4) == "/tty";
  }
  int fd = open(host.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool tty = isatty(fd) != 0;
  close(fd);
  return tty;
}

// Opens a host path; a terminal or serial line must not block the open.
int OpenHost(const std::string& host, int flags, mode_t mode = 0) {
  int fd;
  do {
    // O_NONBLOCK keeps the open of a serial line from waiting for a carrier, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. A signal during the open only repeats it.
    fd = open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    int fl = fcntl(fd, F_GETFL);
    // Non-blocking mode was for the open alone. Left on, a read from an idle terminal would fail
    // with EAGAIN instead of waiting for input.
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  return fd;
}

// The access sets both the host flags and the slot's permissions, so writing to a NUL opened for
// reading gives AccessDenied as on a file.
DosError OpenNullDevice(DosAccess access, DosHandle& handle) {
  int flags = access == DosAccess::Read ? O_RDONLY : access == DosAccess::Write ? O_WRONLY : O_RDWR;
  int fd = OpenHost("/dev/null", flags);
  if (fd < 0) return DosErrorFromErrno(errno);
  DosError e = Install(fd, DosCurrentDriveRef(), access != DosAccess::Write, access != DosAccess::Read, "NUL",
                       handle);
  return e;
}

}  // namespace

DosError DosCreate(std::string_view path, uint8_t attributes, DosHandle& handle) {
  // Checked before the path is resolved, so "C:\DIR\NUL.TXT" reaches the null device even when DIR
  // does not exist.
  if (const DeviceName* device = DeviceOf(path))
    return device->served ? OpenNullDevice(DosAccess::ReadWrite, handle) : DosError::InvalidAccess;
  DosResolvedPath r;
  DosError e = DosResolvePath(path, DosLeaf::MayBeMissing, r);
  if (e != DosError::None) return e;
  // A path that ends in a separator names a directory, so there is no file name to create.
  if (!r.hasLeaf) return DosError::PathNotFound;
  int flags = O_RDWR | O_CREAT;
  if (r.exists) {
    if (S_ISDIR(r.st.st_mode) || DosIsReadOnlyFile(r.host, r.st)) return DosError::AccessDenied;
    if (IsForeignTerminal(r.host, r.st)) return DosError::InvalidAccess;
    // Only a regular file is emptied; a device or pipe is opened as it stands.
    if (S_ISREG(r.st.st_mode)) flags |= O_TRUNC;
  }
  // The mode counts only if this open makes the file. It does not limit the new descriptor: a file
  // created as 0444 can still be written through this handle until it is closed.
  int fd = OpenHost(r.host, flags, (attributes & kDosAttrReadOnly) ? 0444 : 0666);
  if (fd < 0) return DosErrorFromErrno(errno, DosDiskContext(r.drive));
  return Install(fd, r.drive, true, true, r.host, handle);
}

DosError DosOpen(std::string_view path, DosAccess access, DosHandle& handle) {
  if (const DeviceName* device = DeviceOf(path))
    return device->served ? OpenNullDevice(access, handle) : DosError::InvalidAccess;
  if (access != DosAccess::Read && access != DosAccess::Write && access != DosAccess::ReadWrite)
    return DosError::InvalidAccess;
  DosResolvedPath r;
  DosError e = DosResolvePath(path, DosLeaf::MustExist, r);
  if (e != DosError::None) return e;
  if (!r.hasLeaf || S_ISDIR(r.st.st_mode)) return DosError::AccessDenied;
  if (IsForeignTerminal(r.host, r.st)) return DosError::InvalidAccess;
  // For a read-only file, ReadWrite gives readable true and writable false below, hence O_RDONLY,
  // while Write alone is refused.
  bool readOnly = DosIsReadOnlyFile(r.host, r.st);
  if (readOnly && access == DosAccess::Write) return DosError::AccessDenied;
  bool readable = access != DosAccess::Write;
  bool writable = access != DosAccess::Read && !readOnly;
  int flags = readable && writable ? O_RDWR : writable ? O_WRONLY : O_RDONLY;
  int fd = OpenHost(r.host, flags);
  // The host can refuse writing even though the test above found the file writable. Only these
  // three errors lead to a second try for reading; if that fails too, its errno is the one
  // reported.
  if (fd < 0 && access == DosAccess::ReadWrite && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    writable = false;
    fd = OpenHost(r.host, O_RDONLY);
  }
  if (fd < 0) return DosErrorFromErrno(errno, DosDiskContext(r.drive));
  return Install(fd, r.drive, readable, writable, r.host, handle);
}

DosError DosClose(DosHandle handle) {
  Slot* s = SlotOf(handle);
  if (!s) return DosError::InvalidHandle;
  // Takes the descriptor and clears the slot in one step, so this call and a DosCloseAllHandles
  // run from a signal handler cannot both close it.
  int fd = s->fd.exchange(-1);
  // The standard handles leave the host's descriptors open: a later open
  // must never land on descriptor 1.
  if (handle < kFirstFileHandle || fd < 0) return DosError::None;
  // EIO can be the first news of an earlier write that failed, so it is passed on. Other close
  // errors are ignored, and the slot is free in either case.
  if (close(fd) != 0 && errno == EIO) return DosErrorFromErrno(errno, ContextOf(*s, true, false));
  return DosError::None;
}

DosError DosRead(DosHandle handle, void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  Slot* s = SlotOf(handle);
  if (!s) return DosError::InvalidHandle;
  if (!s->readable) return DosError::AccessDenied;
  int fd = s->fd.load(std::memory_order_relaxed);
  auto* out = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = read(fd, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes read before the error remain counted in done.
      return DosErrorFromErrno(errno, ContextOf(*s, false, true));
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
    // A terminal or pipe returns after one successful read; asking again for the rest could wait
    // for input that is not there yet. A regular file is read on until count or its end.
    if (!s->regular) break;
  }
  return DosError::None;
}

DosError DosWrite(DosHandle handle, const void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  Slot* s = SlotOf(handle);
  if (!s) return DosError::InvalidHandle;
  if (!s->writable) return DosError::AccessDenied;
  int fd = s->fd.load(std::memory_order_relaxed);
  const auto* in = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t n = write(fd, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // These mean there is no room: the call succeeds, and the caller must compare done with
      // count to notice the short write.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
      return DosErrorFromErrno(errno, ContextOf(*s, true, false));
    }
    // Without this, a descriptor that accepts nothing would keep the loop running for ever.
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
    s->written = true;
  }
  return DosError::None;
}

DosError DosSeek(DosHandle handle, int64_t offset, DosSeekOrigin origin, uint64_t& position) {
  position = 0;
  Slot* s = SlotOf(handle);
  if (!s) return DosError::InvalidHandle;
  int whence = origin == DosSeekOrigin::Start ? SEEK_SET : origin == DosSeekOrigin::Current ? SEEK_CUR : SEEK_END;
  if (static_cast<uint8_t>(origin) > 2) return DosError::InvalidFunction;
  off_t at = lseek(s->fd.load(std::memory_order_relaxed), static_cast<off_t>(offset), whence);
  if (at < 0) {
    // The host cannot seek on this descriptor; position still holds the 0 set at the top.
    if (errno == ESPIPE) return DosError::None;
    return DosErrorFromErrno(errno, ContextOf(*s, false, false));
  }
  position = static_cast<uint64_t>(at);
  return DosError::None;
}

DosError DosGetFileStamp(DosHandle handle, DosFileStamp& stamp) {
  Slot* s = SlotOf(handle);
  if (!s) return DosError::InvalidHandle;
  struct stat st;
  if (fstat(s->fd.load(std::memory_order_relaxed), &st) != 0)
    return DosErrorFromErrno(errno, ContextOf(*s, false, false));
  stamp = DosFileStampFromHost(st.st_mtime);
  return DosError::None;
}

DosError DosSetFileStamp(DosHandle handle, DosFileStamp stamp) {
  Slot* s = SlotOf(handle);
  if (!s) return DosError::InvalidHandle;
  // Pipes and devices accept the call and keep their times.
  if (!s->regular) return DosError::None;
  timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; only the modification time in the second entry changes.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(DosHostTimeFromStamp(stamp));
  times[1].tv_nsec = 0;
  if (futimens(s->fd.load(std::memory_order_relaxed), times) != 0)
    return DosErrorFromErrno(errno, ContextOf(*s, true, false));
  return DosError::None;
}

DosError DosGetDeviceInfo(DosHandle handle, DosDeviceInfo& info) {
  info = DosDeviceInfo{};
  Slot* s = SlotOf(handle);
  if (!s) return DosError::InvalidHandle;
  info.characterDevice = s->characterDevice;
  info.console = s->console;
  info.nullDevice = s->nullDevice;
  info.drive = s->drive;
  if (s->characterDevice) {
    // A plain device gives 0x80 + 0x40 = 0xC0, the console 0xC3 and the null device 0xC4; raw mode
    // adds 0x20.
    info.word = kDosInfoCharacterDevice | kDosInfoNotEof;
    if (s->console) info.word |= kDosInfoConsoleInput | kDosInfoConsoleOutput;
    if (s->nullDevice) info.word |= kDosInfoNullDevice;
    if (s->raw) info.word |= kDosInfoRaw;
  } else {
    info.word = static_cast<uint16_t>(s->drive & kDosInfoDriveMask);
    // Bit 0x40 has another meaning for files: a file on C gives 0x42 before its first write and
    // 0x02 after it.
    if (!s->written) info.word |= kDosInfoNotWritten;
  }
  return DosError::None;
}

DosError DosSetRawMode(DosHandle handle, bool raw) {
  Slot* s = SlotOf(handle);
  if (!s) return DosError::InvalidHandle;
  if (!s->characterDevice) return DosError::InvalidFunction;
  // Its one effect is the raw bit in DosGetDeviceInfo; Describe clears it when the slot is used
  // again.
  s->raw = raw;
  return DosError::None;
}

DosError DosIoctlRead(DosHandle handle, std::string& data) {
  // Emptied before the handle is checked, so no old data remains after either error.
  data.clear();
  return SlotOf(handle) ? DosError::InvalidFunction : DosError::InvalidHandle;
}

DosError DosIoctlWrite(DosHandle handle, std::string_view) {
  return SlotOf(handle) ? DosError::InvalidFunction : DosError::InvalidHandle;
}

DosError DosCommit(DosHandle handle) {
  Slot* s = SlotOf(handle);
  if (!s) return DosError::InvalidHandle;
  if (!s->regular) return DosError::None;
  // EINVAL means that this kind of file cannot be synced, which counts as done.
  if (fsync(s->fd.load(std::memory_order_relaxed)) != 0 && errno != EINVAL)
    return DosErrorFromErrno(errno, ContextOf(*s, true, false));
  return DosError::None;
}

void DosDiskReset() {
  for (DosHandle h = kFirstFileHandle; h < kDosHandleLimit; ++h)
    if (SlotOf(h) && g_slots[h].regular && g_slots[h].written) DosCommit(h);
}

void DosCloseAllHandles() {
  // A signal handler must not change the errno that the interrupted code is about to read.
  int saved = errno;
  for (DosHandle h = kFirstFileHandle; h < kDosHandleLimit; ++h) {
    // The exchange leaves each descriptor to one closer, even if this interrupts DosClose.
    int fd = g_slots[h].fd.exchange(-1);
    if (fd >= 0) close(fd);
  }
  errno = saved;
}

void DosResetHandles() {
  DosCloseAllHandles();
  struct stat st;
  // The null device and the console list must be known before the loop at the end, since Describe
  // compares each standard descriptor with them.
  g_have_null_device = stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode);
  if (g_have_null_device) g_null_device = st.st_rdev;
  g_console_count = 0;
  for (int fd = 0; fd < 3; ++fd)
    if (isatty(fd) && fstat(fd, &st) == 0) NoteConsole(st);
  int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Without a controlling terminal the open fails, and the list keeps what the standard
  // descriptors gave.
  if (tty >= 0) {
    if (fstat(tty, &st) == 0) NoteConsole(st);
    close(tty);
  }
  for (DosHandle h = 0; h < kFirstFileHandle; ++h) {
    Slot& s = g_slots[h];
    s.fd.store(-1);
    s.reserved = h >= 3;
    // A standard descriptor that the host started closed fails this test, and its handle stays
    // closed.
    if (h < 3 && fcntl(h, F_GETFD) != -1) {
      Describe(s, h, DosCurrentDriveRef());
      s.readable = h == kDosStdin;
      s.writable = h != kDosStdin;
      std::string_view name = "CON";
      for (size_t i = 0; i < 8; ++i) s.deviceName[i] = i < name.size() ? name[i] : 0;
      s.fd.store(h);
    }
  }
}
