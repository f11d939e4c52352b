// Directory search, delete, rename, make and remove directory.
#include "platform/dos_directory.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_codepage.h"
#include "platform/dos_names.h"
#include "platform/dos_paths.h"

namespace {

// Carries out DOS directory searches and changes on the host's file system, resolving DOS paths
// first and reporting results as DOS error codes. DosFindFirst reads the whole directory into the
// search object and sorts it; DosFindNext then hands out that list, so later changes on disk do
// not show in a running search. The calls that delete, rename, make or remove check the resolved
// target against DOS rules before they touch the disk.
DosFindEntry MakeEntry(std::string name, uint8_t attributes, const struct stat& st) {
  DosFindEntry e;
  e.name = std::move(name);
  e.attributes = attributes;
  e.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  e.stamp = DosFileStampFromHost(st.st_mtime);
  return e;
}

// An entry's hidden, system and directory bits must each have been asked for: a hidden directory
// needs both bits in the search. Read-only and archive never exclude an entry.
bool Wanted(uint8_t entryAttributes, uint8_t searchAttributes) {
  constexpr uint8_t kSpecial = kDosAttrHidden | kDosAttrSystem | kDosAttrDirectory;
  return (entryAttributes & kSpecial & ~searchAttributes) == 0;
}

// Drives count from A = 0. Without a colon in second place the path belongs to the current drive.
int PathDrive(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return DosUpperChar(static_cast<uint8_t>(path[0])) - 'A';
  return DosCurrentDriveRef();
}

}  // namespace

// `st` describes the file itself, while `hostPath` serves only the read-only test. Names with a
// leading dot count as hidden, apart from the two directory entries.
uint8_t DosAttributesOf(const std::string& hostName, const std::string& hostPath, const struct stat& st) {
  uint8_t a = 0;
  if (!hostName.empty() && hostName[0] == '.' && hostName != "." && hostName != "..") a |= kDosAttrHidden;
  if (S_ISDIR(st.st_mode)) {
    a |= kDosAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    a |= kDosAttrArchive;
    if (DosIsReadOnlyFile(hostPath, st)) a |= kDosAttrReadOnly;
  } else {
    // Whatever is neither a directory nor a regular file, such as a device or a pipe, is marked
    // system, so an ordinary search leaves it out.
    a |= kDosAttrSystem;
  }
  return a;
}

DosError DosFindFirst(std::string_view pattern, uint8_t attributes, DosSearch& search, DosFindEntry& entry) {
  // Clears the old list first, so after a failed search DosFindNext finds nothing left over.
  search = DosSearch{};
  DosResolvedPath dir;
  std::string last;
  DosError e = DosResolveDirectoryOf(pattern, dir, last);
  // A critical failure passes through unchanged; other path errors are reported as a file not
  // found.
  if (e == DosError::CriticalFailure) return e;
  if (e != DosError::None) return DosError::FileNotFound;
  if (last.empty() || attributes == kDosAttrVolume) return DosError::NoMoreFiles;

  const DosDriveState& drive = DosDrive(dir.drive);
  std::vector<std::string> names;
  if (!DosListDirectory(dir.host, names)) return DosErrorFromErrno(errno, DosDiskContext(dir.drive));
  DosAliasTable& aliases = DosAliasesOf(dir.host, names);
  bool wild = DosHasWildcard(last);
  std::string key = DosNameKey(last);

  // The root has no dot entries, and elsewhere they appear only when directories were asked for.
  if (!dir.parts.empty() && (attributes & kDosAttrDirectory)) {
    for (const char* dots : {".", ".."}) {
      std::vector<std::string> parts = dir.parts;
      // The second character is the terminator for "." and a dot for "..", so the parent is taken
      // only for "..". The test above makes sure there is a part to remove.
      if (dots[1]) parts.pop_back();
      struct stat st;
      if (DosWildcardMatch(last, dots) && stat(DosHostJoin(drive.root, parts).c_str(), &st) == 0)
        search.entries.push_back(MakeEntry(dots, kDosAttrDirectory, st));
    }
  }
  // Marks where the named entries begin, so that the sort leaves the dot entries in front.
  size_t first_named = search.entries.size();
  for (const std::string& name : names) {
    std::string alias(aliases.AliasOf(name));
    // A pattern without wildcards also matches the full host name, compared by key; the entry is
    // still listed under its alias.
    bool match = DosWildcardMatch(last, alias) || (!wild && DosNameKey(DosHostToCp437(name)) == key);
    if (!match) continue;
    std::string host = dir.host == "/" ? "/" + name : dir.host + "/" + name;
    struct stat lst, st;
    // Both calls must succeed, which drops links without a target and files that vanished since
    // the listing.
    if (lstat(host.c_str(), &lst) != 0 || stat(host.c_str(), &st) != 0) continue;
    // A link that leads outside the drive's root is not listed.
    if (S_ISLNK(lst.st_mode) && !DosInsideRoot(drive, host)) continue;
    uint8_t a = DosAttributesOf(name, host, st);
    if (Wanted(a, attributes)) search.entries.push_back(MakeEntry(alias, a, st));
  }
  std::sort(search.entries.begin() + static_cast<std::ptrdiff_t>(first_named), search.entries.end(),
            [](const DosFindEntry& a, const DosFindEntry& b) { return a.name < b.name; });
  // Taking the first entry this way also gives NoMoreFiles for an empty list.
  return DosFindNext(search, entry);
}

DosError DosFindNext(DosSearch& search, DosFindEntry& entry) {
  // At the end of the list `entry` keeps its previous contents.
  if (search.next >= search.entries.size()) return DosError::NoMoreFiles;
  entry = search.entries[search.next++];
  return DosError::None;
}

DosError DosDelete(std::string_view path) {
  DosResolvedPath r;
  DosError e = DosResolvePath(path, DosLeaf::MustExist, r);
  if (e != DosError::None) return e;
  if (!r.hasLeaf || S_ISDIR(r.st.st_mode) || !S_ISREG(r.st.st_mode)) return DosError::AccessDenied;
  // The host checks write permission on the directory, not on the file, when it unlinks, so the
  // DOS read-only rule has to be applied here.
  if (DosIsReadOnlyFile(r.host, r.st)) return DosError::AccessDenied;
  if (unlink(r.host.c_str()) != 0) return DosErrorFromErrno(errno, DosDiskContext(r.drive));
  return DosError::None;
}

DosError DosRename(std::string_view oldPath, std::string_view newPath) {
  DosResolvedPath from;
  DosError e = DosResolvePath(oldPath, DosLeaf::MustExist, from);
  if (e != DosError::None) return e;
  if (!from.hasLeaf || S_ISDIR(from.st.st_mode)) return DosError::AccessDenied;
  // Compared before the new path is resolved, so a rename across drives gets this error even if
  // the new path is bad.
  if (PathDrive(newPath) != from.drive) return DosError::NotSameDevice;
  DosResolvedPath to;
  e = DosResolvePath(newPath, DosLeaf::MayBeMissing, to);
  if (e != DosError::None) return e;
  if (!to.hasLeaf || to.exists) return DosError::AccessDenied;
  // The host refuses an existing target as part of the rename, so a file created since the check
  // above is not overwritten.
  if (renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str(), RENAME_NOREPLACE) == 0)
    return DosError::None;
  // These two codes mean that the flag or the call is not supported; any other error is final.
  if (errno != EINVAL && errno != ENOSYS) return DosErrorFromErrno(errno, DosDiskContext(from.drive));
  // A file system without no-replace renames: check, then rename.
  struct stat st;
  // lstat does not follow links, so a link without a target still counts as an existing name.
  if (lstat(to.host.c_str(), &st) == 0) return DosError::AccessDenied;
  if (rename(from.host.c_str(), to.host.c_str()) != 0) return DosErrorFromErrno(errno, DosDiskContext(from.drive));
  return DosError::None;
}

DosError DosMakeDirectory(std::string_view path) {
  DosResolvedPath r;
  DosError e = DosResolvePath(path, DosLeaf::MayBeMissing, r);
  // A missing path is reported for directories as PathNotFound, not as a missing file.
  if (e == DosError::FileNotFound) return DosError::PathNotFound;
  if (e != DosError::None) return e;
  if (!r.hasLeaf) return DosError::PathNotFound;
  if (r.exists) return DosError::AccessDenied;
  // The host's umask reduces these permissions.
  if (mkdir(r.host.c_str(), 0777) != 0) return DosErrorFromErrno(errno, DosDiskContext(r.drive));
  return DosError::None;
}

DosError DosRemoveDirectory(std::string_view path) {
  DosResolvedPath r;
  DosError e = DosResolvePath(path, DosLeaf::MustExist, r);
  if (e == DosError::FileNotFound) return DosError::PathNotFound;
  if (e != DosError::None) return e;
  // A link to a directory is refused along with files, since rmdir does not remove links.
  if (!S_ISDIR(r.st.st_mode) || r.isLink) return DosError::PathNotFound;
  if (r.parts.empty()) return DosError::AccessDenied;
  // The host would let an empty current directory go, which would leave the drive's stored path
  // pointing nowhere.
  if (r.parts == DosDrive(r.drive).cwd) return DosError::CurrentDirectory;
  if (rmdir(r.host.c_str()) != 0) {
    DosError m = DosErrorFromErrno(errno, DosDiskContext(r.drive));
    // Covers a directory that disappears between the lookup and the removal, giving the same error
    // as one missing from the start.
    return m == DosError::FileNotFound ? DosError::PathNotFound : m;
  }
  return DosError::None;
}
