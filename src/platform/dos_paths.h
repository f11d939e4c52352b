// Resolution of DOS paths to host paths for the dos_* services: drive prefix,
// '\' or '/' separators, ".", "..", case-insensitive and 8.3-alias lookup of
// every component, and the rule that a path stays inside its drive's root.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/dos_names.h"

struct DosDriveState {
  bool mounted = false;
  std::string root;      // host directory, no trailing '/' except for "/"
  std::string realRoot;  // its canonical form, for the containment test
  std::vector<std::string> cwd;  // host names below the root
  std::vector<std::string> cwdDos;  // the same as 8.3 aliases
};

DosDriveState& DosDrive(int drive);
int& DosCurrentDriveRef();

struct DosResolvedPath {
  int drive = 0;
  std::vector<std::string> parts;  // host names below the root
  std::string host;                // absolute host path
  bool exists = false;
  struct stat st {};               // of the target, links followed
  bool isLink = false;             // the last component is a symbolic link
  bool hasLeaf = false;            // the path named a last component (not only a drive or a separator)
  std::string leaf;                // the DOS text of the last component as given
};

enum class DosLeaf { MustExist, MayBeMissing };

// Errors: PathNotFound (drive not mounted, a directory missing, ".." above the
// root, a character that cannot be in a name), FileNotFound (last component
// missing with MustExist), AccessDenied (a symbolic link leading outside the
// root, or a dangling one).
DosError DosResolvePath(std::string_view path, DosLeaf leaf, DosResolvedPath& out);

// Splits off the last component: the directory part resolved, the last
// component returned as given (for patterns).
DosError DosResolveDirectoryOf(std::string_view path, DosResolvedPath& directory, std::string& last);

// Sets a drive's current directory from an absolute host path inside its
// root, taking the host's names as they are (the start-up working directory
// may hold names no DOS path could spell). PathNotFound otherwise.
DosError DosSetHostDirectory(int drive, const std::string& hostPath);

std::string DosHostJoin(const std::string& root, const std::vector<std::string>& parts);

// The host names of a directory (without "." and ".."), and its alias table
// brought up to date with them.
bool DosListDirectory(const std::string& hostDirectory, std::vector<std::string>& names);
DosAliasTable& DosAliasesOf(const std::string& hostDirectory, const std::vector<std::string>& names);
void DosForgetAliases();

// True when the host path, links resolved, lies inside the drive's root.
bool DosInsideRoot(const DosDriveState& drive, const std::string& hostPath);

// The read-only attribute of a regular file: no write permission bit at all
// (so that it holds for the host's administrator too), or none for us.
bool DosIsReadOnlyFile(const std::string& hostPath, const struct stat& st);

// The critical-error context of a disk operation on a drive.
DosErrorContext DosDiskContext(int drive);
