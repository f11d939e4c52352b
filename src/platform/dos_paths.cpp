// DOS path resolution over the host file system, and the per-directory alias
// tables it consults.
#include "platform/dos_paths.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>

#include "platform/dos_codepage.h"

namespace {

// Translates a DOS path into a host path below the root of its drive. DosResolvePath joins the
// drive's current directory with the given components and walks them one by one, asking FindEntry
// for the real name of each and checking symbolic links against the root. FindEntry falls back on
// the alias tables, kept per directory so that aliases last from one lookup to the next.
// DosResolveDirectoryOf resolves all but the last component, for callers whose last part may be a
// pattern.
std::array<DosDriveState, 26> g_drives;
int g_current_drive = 2;

// Alias tables of the directories looked into lately. Bounded: when it grows
// past the limit it starts again, which at worst renames colliding long names.
constexpr size_t kAliasCacheLimit = 64;
std::map<std::string, DosAliasTable> g_aliases;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Wildcards are refused here, so a pattern never resolves as a file name.
bool HasBadNameChar(std::string_view name) {
  for (char ch : name) {
    auto c = static_cast<uint8_t>(ch);
    if (c < 32 || ch == '*' || ch == '?' || ch == ':') return true;
  }
  return false;
}

// The flag also tells the encoding: text is CP437 as the program gave it when host is false, and
// the host's own when it is true.
struct Component {
  std::string text;
  bool host;  // already a host name (from the current directory)
};

// Finds the host entry a DOS name refers to in a directory: the exact host
// name first, then the entry holding it as its 8.3 alias, then a long name
// equal to it apart from case.
bool FindEntry(const std::string& dir, std::string_view dosName, std::string& hostName) {
  std::string exact = DosCp437ToHost(dosName);
  struct stat st;
  // lstat finds a dangling link too, which DosResolvePath then refuses. A hit here saves reading
  // the directory.
  if (lstat((dir == "/" ? "/" + exact : dir + "/" + exact).c_str(), &st) == 0) {
    hostName = exact;
    return true;
  }
  std::vector<std::string> names;
  if (!DosListDirectory(dir, names)) return false;
  std::string key = DosNameKey(dosName);
  if (const std::string* host = DosAliasesOf(dir, names).HostOf(key)) {
    hostName = *host;
    return true;
  }
  // When several names differ only in case, sorting makes the first in byte order win, whatever
  // order the directory is read in.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (DosNameKey(DosHostToCp437(name)) == key) {
      hostName = name;
      return true;
    }
  }
  return false;
}

}  // namespace

// The index is not checked: drive must be 0 to 25, with 0 for A.
DosDriveState& DosDrive(int drive) { return g_drives[static_cast<size_t>(drive)]; }
int& DosCurrentDriveRef() { return g_current_drive; }

std::string DosHostJoin(const std::string& root, const std::vector<std::string>& parts) {
  std::string out = root;
  for (const std::string& part : parts) {
    // A root of "/" already ends in a separator, so "/" and "a" give "/a", while "/srv" and "a"
    // give "/srv/a".
    if (out.empty() || out.back() != '/') out.push_back('/');
    out += part;
  }
  return out;
}

bool DosListDirectory(const std::string& hostDirectory, std::vector<std::string>& names) {
  names.clear();
  DIR* d = opendir(hostDirectory.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    std::string_view n(e->d_name);
    if (n != "." && n != "..") names.emplace_back(n);
  }
  closedir(d);
  return true;
}

DosAliasTable& DosAliasesOf(const std::string& hostDirectory, const std::vector<std::string>& names) {
  // Clearing ends every table, so a reference returned earlier must not be kept across a call for
  // another directory.
  if (g_aliases.size() >= kAliasCacheLimit && g_aliases.count(hostDirectory) == 0) g_aliases.clear();
  DosAliasTable& table = g_aliases[hostDirectory];
  table.Update(names);
  return table;
}

void DosForgetAliases() { g_aliases.clear(); }

bool DosInsideRoot(const DosDriveState& drive, const std::string& hostPath) {
  if (drive.realRoot == "/") return true;
  char buffer[PATH_MAX];
  if (!realpath(hostPath.c_str(), buffer)) return false;
  std::string_view real(buffer);
  const std::string& root = drive.realRoot;
  // The character after the root must be a separator: with root "/srv/c", "/srv/c/x" is inside but
  // "/srv/cd" is not.
  return real == root || (real.size() > root.size() && real.substr(0, root.size()) == root && real[root.size()] == '/');
}

bool DosIsReadOnlyFile(const std::string& hostPath, const struct stat& st) {
  // The mode bits are tested as well because access lets the superuser write to a file that has no
  // write bit.
  return S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || access(hostPath.c_str(), W_OK) != 0);
}

DosErrorContext DosDiskContext(int drive) {
  DosErrorContext c;
  c.drive = drive;
  return c;
}

DosError DosResolvePath(std::string_view path, DosLeaf leaf, DosResolvedPath& out) {
  out = DosResolvedPath{};
  int drive = g_current_drive;
  if (path.size() >= 2 && path[1] == ':') {
    char letter = static_cast<char>(DosUpperChar(static_cast<uint8_t>(path[0])));
    if (letter < 'A' || letter > 'Z') return DosError::PathNotFound;
    drive = letter - 'A';
    path.remove_prefix(2);
  }
  const DosDriveState& d = g_drives[static_cast<size_t>(drive)];
  if (!d.mounted) return DosError::PathNotFound;
  out.drive = drive;

  std::vector<Component> components;
  // Without a leading separator the path starts from that drive's current directory, so "C:FOO"
  // and "C:\FOO" can differ.
  if (path.empty() || !IsSeparator(path.front()))
    for (const std::string& part : d.cwd) components.push_back({part, true});
  size_t given = 0;
  for (size_t i = 0; i <= path.size();) {
    size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    // Empty pieces from doubled or trailing separators are skipped.
    if (j > i) {
      components.push_back({std::string(path.substr(i, j - i)), false});
      ++given;
    }
    i = j + 1;
  }
  // "C:\DIR\" has a component but no leaf, because the trailing separator asks for a directory.
  out.hasLeaf = given > 0 && !IsSeparator(path.back());
  if (out.hasLeaf) out.leaf = components.back().text;

  for (size_t i = 0; i < components.size(); ++i) {
    const Component& c = components[i];
    bool last = i + 1 == components.size();
    if (!c.host && c.text == ".") continue;
    if (!c.host && c.text == "..") {
      // Going up from the drive's root is an error, which keeps ".." from leaving the root.
      if (out.parts.empty()) return DosError::PathNotFound;
      out.parts.pop_back();
      continue;
    }
    if (!c.host && HasBadNameChar(c.text)) return DosError::PathNotFound;
    std::string dir = DosHostJoin(d.root, out.parts);
    std::string name;
    if (c.host) {
      // No lookup is needed, but the checks below still apply, so a current directory that has
      // been removed is noticed.
      name = c.text;
    } else if (!FindEntry(dir, c.text, name)) {
      if (last && leaf == DosLeaf::MayBeMissing) {
        // A new file "NEW." is created as "NEW"; a name of dots alone, such as "...", has nothing
        // left and is refused.
        std::string key = c.text;
        while (!key.empty() && key.back() == '.') key.pop_back();
        if (key.empty()) return DosError::PathNotFound;
        out.parts.push_back(DosCp437ToHost(key));
        out.host = DosHostJoin(d.root, out.parts);
        return DosError::None;
      }
      return last ? DosError::FileNotFound : DosError::PathNotFound;
    }
    out.parts.push_back(name);
    std::string host = DosHostJoin(d.root, out.parts);
    struct stat lst;
    if (lstat(host.c_str(), &lst) != 0) return last ? DosError::FileNotFound : DosError::PathNotFound;
    bool link = S_ISLNK(lst.st_mode);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
      // A dangling link is refused rather than created through.
      if (link && last) return DosError::AccessDenied;
      return last ? DosError::FileNotFound : DosError::PathNotFound;
    }
    // Only a link can lead out of the root, so testing each link on the way keeps the whole path
    // inside.
    if (link && !DosInsideRoot(d, host)) return DosError::AccessDenied;
    if (last) out.isLink = link;
    if (!last && !S_ISDIR(st.st_mode)) return DosError::PathNotFound;
  }
  out.host = DosHostJoin(d.root, out.parts);
  // Also covers paths for which the loop checked nothing at the end, such as "C:\" or one ending
  // in "..".
  if (stat(out.host.c_str(), &out.st) != 0) return DosErrorFromErrno(errno, DosDiskContext(drive));
  out.exists = true;
  return DosError::None;
}

DosError DosResolveDirectoryOf(std::string_view path, DosResolvedPath& directory, std::string& last) {
  size_t cut = path.find_last_of("\\/");
  std::string_view dir, name;
  if (cut != std::string_view::npos) {
    // The separator stays with the directory: "C:\FOO.TXT" must give "C:\", since "C:" alone means
    // the current directory.
    dir = path.substr(0, cut + 1);
    name = path.substr(cut + 1);
  } else if (path.size() >= 2 && path[1] == ':') {
    dir = path.substr(0, 2);
    name = path.substr(2);
  } else {
    name = path;
  }
  last = std::string(name);
  DosError e = DosResolvePath(dir, DosLeaf::MustExist, directory);
  // The last component of this part is still a directory on the way to the name, so its absence is
  // a missing path.
  if (e == DosError::FileNotFound) e = DosError::PathNotFound;
  if (e != DosError::None) return e;
  if (!S_ISDIR(directory.st.st_mode)) return DosError::PathNotFound;
  return DosError::None;
}
