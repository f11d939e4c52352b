// The drive table: mounts, current drive, current directories, free space.
#include "platform/dos_drives.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "platform/dos_codepage.h"
#include "platform/dos_paths.h"

namespace {

// Keeps the drive table that DosDrive() hands out. Each drive has a root and a current directory
// held twice: host names in cwd and their 8.3 aliases in cwdDos. The functions that change
// directory write both together, through AliasesOfParts, so the two stay parallel. Functions that
// take a drive number check that it is mounted before they use its state.
bool ValidDrive(int drive) { return drive >= 0 && drive < kDosDriveCount; }

// The 8.3 alias of each component of a path below a drive's root.
std::vector<std::string> AliasesOfParts(const DosDriveState& d, const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  std::vector<std::string> prefix;
  // An alias depends on the neighbouring names, so each part is looked up in a listing of its own
  // parent. For {"work", "data"} the first is sought in the root, the second in root/work; prefix
  // therefore collects host names, not aliases.
  for (const std::string& part : parts) {
    std::string dir = DosHostJoin(d.root, prefix);
    std::vector<std::string> names;
    std::string_view alias;
    if (DosListDirectory(dir, names)) alias = DosAliasesOf(dir, names).AliasOf(part);
    out.push_back(alias.empty() ? DosShortName(part) : std::string(alias));
    prefix.push_back(part);
  }
  return out;
}

}  // namespace

DosError DosMount(char letter, std::string_view hostDirectory) {
  char upper = static_cast<char>(DosUpperChar(static_cast<uint8_t>(letter)));
  if (upper < 'A' || upper > 'Z') return DosError::InvalidDrive;
  std::string dir(hostDirectory);
  char buffer[PATH_MAX];
  struct stat st;
  // All checks come before the table is touched, so a failed mount leaves the drive's earlier
  // state intact.
  if (dir.empty() || !realpath(dir.c_str(), buffer) || stat(buffer, &st) != 0 || !S_ISDIR(st.st_mode))
    return DosError::PathNotFound;
  DosDriveState& d = DosDrive(upper - 'A');
  // Remounting drops the old current directory too; an empty cwd means the root.
  d = DosDriveState{};
  d.mounted = true;
  d.root = buffer;
  d.realRoot = buffer;
  return DosError::None;
}

bool DosDriveMounted(int drive) { return ValidDrive(drive) && DosDrive(drive).mounted; }

std::string DosDriveRoot(int drive) { return DosDriveMounted(drive) ? DosDrive(drive).root : std::string(); }

int DosGetCurrentDrive() { return DosCurrentDriveRef(); }

DosError DosSetCurrentDrive(int drive) {
  if (!DosDriveMounted(drive)) return DosError::InvalidDrive;
  DosCurrentDriveRef() = drive;
  return DosError::None;
}

DosError DosGetCurrentDirectory(int drive, std::string& directory, char separator) {
  // Cleared before the check, so InvalidDrive also leaves an empty string.
  directory.clear();
  if (!DosDriveMounted(drive)) return DosError::InvalidDrive;
  for (const std::string& part : DosDrive(drive).cwdDos) {
    if (!directory.empty()) directory.push_back(separator);
    directory += part;
  }
  return DosError::None;
}

DosError DosChangeDirectory(std::string_view path) {
  DosResolvedPath r;
  DosError e = DosResolvePath(path, DosLeaf::MustExist, r);
  // A missing leaf or other failure becomes PathNotFound; only CriticalFailure passes through,
  // because DosErrorNumber picks its number from the recorded critical error.
  if (e != DosError::None && e != DosError::CriticalFailure) return DosError::PathNotFound;
  if (e != DosError::None) return e;
  if (!S_ISDIR(r.st.st_mode)) return DosError::PathNotFound;
  DosDriveState& d = DosDrive(r.drive);
  d.cwd = r.parts;
  d.cwdDos = AliasesOfParts(d, r.parts);
  return DosError::None;
}

DosError DosSetHostDirectory(int drive, const std::string& hostPath) {
  if (!DosDriveMounted(drive)) return DosError::InvalidDrive;
  DosDriveState& d = DosDrive(drive);
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !DosInsideRoot(d, hostPath))
    return DosError::PathNotFound;
  char buffer[PATH_MAX];
  if (!realpath(hostPath.c_str(), buffer)) return DosError::PathNotFound;
  std::string_view rest(buffer);
  // Both paths come from realpath, so the root is a plain prefix: "/srv/c" cut from "/srv/c/work"
  // leaves "/work", and the loop skips the empty piece before the slash.
  rest.remove_prefix(d.realRoot == "/" ? 0 : d.realRoot.size());
  std::vector<std::string> parts;
  for (size_t i = 0; i < rest.size();) {
    size_t j = rest.find('/', i);
    if (j == std::string_view::npos) j = rest.size();
    if (j > i) parts.emplace_back(rest.substr(i, j - i));
    i = j + 1;
  }
  d.cwd = parts;
  d.cwdDos = AliasesOfParts(d, parts);
  return DosError::None;
}

DosError DosGetFreeSpace(int drive, DosFreeSpace& space) {
  space = DosFreeSpace{};
  if (!DosDriveMounted(drive)) return DosError::InvalidDrive;
  const DosDriveState& d = DosDrive(drive);
  struct statvfs vfs;
  // If the current directory can no longer be queried, the root answers for the drive.
  if (statvfs(DosHostJoin(d.root, d.cwd).c_str(), &vfs) != 0 && statvfs(d.root.c_str(), &vfs) != 0)
    return DosErrorFromErrno(errno, DosDiskContext(drive));
  uint64_t cluster = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // A 4096-byte cluster is reported as 8 sectors of 512; one of 1000 bytes as a single sector. The
  // product is the cluster size either way, which FreeBytes relies on.
  if (cluster % 512 == 0) {
    space.bytesPerSector = 512;
    space.sectorsPerCluster = static_cast<uint32_t>(cluster / 512);
  } else {
    space.bytesPerSector = static_cast<uint32_t>(cluster);
    space.sectorsPerCluster = 1;
  }
  // Blocks reserved for the host's administrator are not free to us.
  space.freeClusters = vfs.f_bavail;
  space.totalClusters = vfs.f_blocks;
  return DosError::None;
}

DosError DosHostPath(std::string_view path, std::string& hostPath) {
  DosResolvedPath r;
  DosError e = DosResolvePath(path, DosLeaf::MayBeMissing, r);
  hostPath = e == DosError::None ? r.host : std::string();
  return e;
}
