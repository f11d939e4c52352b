// 8.3 forms, aliases and wildcard matching of file names.
#include "platform/dos_names.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos_codepage.h"

namespace {

// Turns host file names into 8.3 names and keeps, for one directory, a two-way table between them.
// DosShortName builds the basic form by cleaning and cutting each part. DosAliasTable resolves
// clashes between those forms: Update drops the names that are gone, gives clean names their own
// form, then hands out what is left, with a "~n" suffix where needed. Wildcard matching stands
// apart and compares fixed 11-character forms.
constexpr std::string_view kReplacedChars = "\"*+,/:;<=>?[\\]|";

// One character of a host name in its 8.3 form: 0 drops it.
char ShortChar(char ch) {
  auto c = static_cast<uint8_t>(ch);
  if (c == ' ' || c == '.') return 0;
  if (c < 32 || c == 0x7F || kReplacedChars.find(ch) != std::string_view::npos) return '_';
  return ch;
}

// The limit counts characters kept, not read: "MY DOCUMENTS" with limit 8 gives "MYDOCUME".
std::string ShortPart(std::string_view part, size_t limit) {
  std::string out;
  for (char ch : part) {
    if (out.size() == limit) break;
    if (char s = ShortChar(ch)) out.push_back(s);
  }
  return out;
}

void SplitShort(std::string_view alias, std::string& base, std::string& ext) {
  size_t dot = alias.find('.');
  base = std::string(alias.substr(0, dot));
  ext = dot == std::string_view::npos ? std::string() : std::string(alias.substr(dot + 1));
}

void FcbPart(std::string_view part, size_t width, std::string& out) {
  size_t n = 0;
  for (char ch : part) {
    if (n == width) break;
    if (ch == '*') {
      while (n < width) out.push_back('?'), ++n;
      break;
    }
    out.push_back(static_cast<char>(DosUpperChar(static_cast<uint8_t>(ch))));
    ++n;
  }
  while (n < width) out.push_back(' '), ++n;
}

}  // namespace

std::string DosShortName(std::string_view hostName) {
  std::string name = DosUpperName(DosHostToCp437(hostName));
  if (name == "." || name == "..") return name;
  std::string_view rest(name);
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  // The last dot splits the name: "archive.tar.gz" has the base "ARCHIVE.TAR", which loses its dot
  // and is cut to 8, giving "ARCHIVET.GZ". For ".bashrc" the leading dot is already gone, so it
  // becomes "BASHRC" without extension.
  size_t dot = rest.rfind('.');
  std::string base = ShortPart(rest.substr(0, dot), 8);
  std::string ext = dot == std::string_view::npos ? std::string() : ShortPart(rest.substr(dot + 1), 3);
  if (base.empty()) base.push_back('_');
  if (!ext.empty()) base.append(1, '.').append(ext);
  return base;
}

bool DosIsShortNameClean(std::string_view hostName) {
  // "my file.txt" fails because its form "MYFILE.TXT" has lost the blank.
  return DosShortName(hostName) == DosUpperName(DosHostToCp437(hostName));
}

std::string DosNameKey(std::string_view dosName) {
  std::string key = DosUpperName(dosName);
  if (key == "." || key == "..") return key;
  while (!key.empty() && key.back() == '.') key.pop_back();
  return key;
}

std::string DosFcbName(std::string_view name) {
  std::string out;
  if (name == "." || name == "..") {
    out = std::string(name);
    out.resize(11, ' ');
    return out;
  }
  size_t dot = name.find('.');
  FcbPart(name.substr(0, dot), 8, out);
  FcbPart(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1), 3, out);
  return out;
}

bool DosHasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  std::string p = DosFcbName(pattern);
  std::string n = DosFcbName(name);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

// The two maps must stay exact inverses, so the alias has to be free and the host without one
// before this call.
void DosAliasTable::Assign(const std::string& host, const std::string& alias) {
  alias_by_host_[host] = alias;
  host_by_alias_[alias] = host;
}

void DosAliasTable::Release(const std::string& host) {
  auto it = alias_by_host_.find(host);
  if (it == alias_by_host_.end()) return;
  host_by_alias_.erase(it->second);
  alias_by_host_.erase(it);
}

void DosAliasTable::Update(std::vector<std::string> hostNames) {
  std::sort(hostNames.begin(), hostNames.end());
  // These views, like the pointers in unassigned, refer to hostNames, which must not change after
  // the sort.
  std::unordered_set<std::string_view> present(hostNames.begin(), hostNames.end());
  for (auto it = alias_by_host_.begin(); it != alias_by_host_.end();) {
    if (present.count(it->first) == 0) {
      host_by_alias_.erase(it->second);
      it = alias_by_host_.erase(it);
    } else {
      ++it;
    }
  }

  // A clean name owns its own form, taking it from a long name if need be;
  // of two clean names that differ only in case, the one there first keeps it.
  std::vector<const std::string*> unassigned;
  for (const std::string& host : hostNames) {
    std::string own = DosShortName(host);
    bool clean = own == DosUpperName(DosHostToCp437(host));
    auto mine = alias_by_host_.find(host);
    // A long name keeps the alias it has, and a clean name is done once it holds its own form.
    if (mine != alias_by_host_.end() && (!clean || mine->second == own)) continue;
    if (clean) {
      auto holder = host_by_alias_.find(own);
      if (holder == host_by_alias_.end() || !DosIsShortNameClean(holder->second)) {
        if (holder != host_by_alias_.end()) {
          // Copied because Release erases the entry that holder points to. The name is sure to be
          // in hostNames, as absent ones were removed above.
          std::string evicted = holder->second;
          Release(evicted);
          unassigned.push_back(&*std::find(hostNames.begin(), hostNames.end(), evicted));
        }
        Release(host);
        Assign(host, own);
        continue;
      }
    }
    if (mine == alias_by_host_.end()) unassigned.push_back(&host);
  }

  // Evicted names were added out of turn, so byte order is restored before suffixes are given out.
  std::sort(unassigned.begin(), unassigned.end(),
            [](const std::string* a, const std::string* b) { return *a < *b; });
  // Per short form, the first "~n" not yet known to be taken: aliases are
  // only added from here on, so the search for the next one starts there
  // (a directory of many names of one short form stays linear).
  std::unordered_map<std::string, unsigned> next_suffix;
  for (const std::string* host : unassigned) {
    // A name evicted before the loop above reached it is listed twice; the second time it already
    // has its alias.
    if (alias_by_host_.count(*host)) continue;
    std::string alias = DosShortName(*host);
    if (host_by_alias_.count(alias)) {
      std::string base, ext;
      SplitShort(alias, base, ext);
      unsigned& first = next_suffix.try_emplace(alias, 1).first->second;
      for (unsigned n = first;; ++n) {
        std::string suffix(1, '~');
        suffix += std::to_string(n);
        // The base gives way to the suffix: when "LONGFILE.TXT" is taken, "~1" leaves 6 characters
        // for "LONGFI~1.TXT" and "~10" leaves 5 for "LONGF~10.TXT".
        std::string candidate = base.substr(0, 8 - std::min<size_t>(suffix.size(), 7)) + suffix;
        if (!ext.empty()) candidate.append(1, '.').append(ext);
        if (!host_by_alias_.count(candidate)) {
          alias = candidate;
          first = n + 1;
          break;
        }
      }
    }
    Assign(*host, alias);
  }
}

// The view points into the table and lasts only until the entry is removed or changed.
std::string_view DosAliasTable::AliasOf(std::string_view hostName) const {
  auto it = alias_by_host_.find(std::string(hostName));
  return it == alias_by_host_.end() ? std::string_view() : std::string_view(it->second);
}

const std::string* DosAliasTable::HostOf(std::string_view alias) const {
  auto it = host_by_alias_.find(std::string(alias));
  return it == host_by_alias_.end() ? nullptr : &it->second;
}
