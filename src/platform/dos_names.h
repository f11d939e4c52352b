// File-name rules of the DOS layer: the 8.3 form of a host name, unique
// 8.3 aliases within a directory, and wildcard matching. Pure functions over
// names; the path resolver and the directory search use them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The basic 8.3 form of a host name (CP437, upper case, "BASE.EXT" or "BASE"):
// leading dots are dropped; the extension is what follows the last dot; blanks
// and further dots are dropped; control characters, DEL and "*+,/:;<=>?[\]|
// become '_'; the base keeps 8 characters and the extension 3; an empty base
// becomes "_". "." and ".." stay as they are.
std::string DosShortName(std::string_view hostName);

// True when the host name is its own 8.3 form apart from case ("readme.txt").
bool DosIsShortNameClean(std::string_view hostName);

// A name as the interpreter gives it, in the form aliases are compared in:
// upper case, trailing dots removed ("FOO." is "FOO").
std::string DosNameKey(std::string_view dosName);

// The 11-character blank-padded form of a name or pattern (no dot); '*' fills
// the rest of its part with '?'. The name part ends at the first dot.
std::string DosFcbName(std::string_view name);

bool DosHasWildcard(std::string_view name);

// DOS matching: name and extension compared separately in the 11-character
// form, where '?' matches any character, the padding blank included (so "*"
// matches only names without extension and "*.*" every name).
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

// Unique 8.3 aliases of one directory's entries. Clean names own their own
// form; every other name gets its basic form when free, else the first free
// "BASE~N.EXT" (the base cut to make room), assigned in byte order of the host
// names. An alias, once given, stays with its file while the file exists, so
// deleting one of two colliding files does not rename the other.
class DosAliasTable {
 public:
  // Brings the table in line with the directory's entries (without "." and "..").
  void Update(std::vector<std::string> hostNames);
  // The alias of a host name, or an empty view if the name is not in the table.
  std::string_view AliasOf(std::string_view hostName) const;
  // The host name holding an alias (in DosNameKey form), or nullptr.
  const std::string* HostOf(std::string_view alias) const;

 private:
  void Assign(const std::string& host, const std::string& alias);
  void Release(const std::string& host);
  std::unordered_map<std::string, std::string> alias_by_host_;
  std::unordered_map<std::string, std::string> host_by_alias_;
};
