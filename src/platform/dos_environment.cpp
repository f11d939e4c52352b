// The fixed-size environment block.
#include "platform/dos_environment.h"

#include <unistd.h>

namespace {

// Stores all entries back to back in one string, g_block, and limits its growth to g_size. A reset
// sets both; later edits replace g_block but leave g_size alone. Lookups hop from one zero byte to
// the next and stop at the closing one, so whatever writes the block must keep that final zero.
constexpr size_t kParagraph = 16;

// Entries, each followed by a zero byte, then the closing zero byte.
std::string g_block(1, '\0');
size_t g_size = kParagraph;

// Start of the first entry named `name`, or npos.
size_t FindEntry(std::string_view name) {
  size_t at = 0;
  while (at < g_block.size() && g_block[at] != '\0') {
    size_t end = g_block.find('\0', at);
    std::string_view entry(g_block.data() + at, end - at);
    // The length test keeps the index in range, and the '=' test stops PATH from matching
    // PATHEXT=.
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=') return at;
    at = end + 1;
  }
  return std::string::npos;
}

}  // namespace

void DosEnvironmentReset(const std::vector<std::string>& entries) {
  g_block.clear();
  for (const std::string& e : entries) {
    size_t eq = e.find('=');
    // A zero byte inside an entry would split it in two for the lookups, so such entries are
    // dropped, as are those with an empty name.
    if (eq == std::string::npos || eq == 0 || e.find('\0') != std::string::npos) continue;
    g_block += e;
    g_block.push_back('\0');
  }
  g_block.push_back('\0');
  // Rounds up to a multiple of 16: 33 bytes give 48, while 32 stay 32.
  g_size = (g_block.size() + kParagraph - 1) / kParagraph * kParagraph;
}

void DosEnvironmentFromHost() {
  std::vector<std::string> entries;
  for (char** e = environ; e && *e; ++e) entries.emplace_back(*e);
  DosEnvironmentReset(entries);
}

size_t DosEnvironmentSize() { return g_size; }
size_t DosEnvironmentUsed() { return g_block.size(); }
const std::string& DosEnvironmentBlock() { return g_block; }

std::optional<std::string> DosEnvironmentGet(std::string_view name) {
  size_t at = FindEntry(name);
  if (at == std::string::npos) return std::nullopt;
  size_t value = at + name.size() + 1;
  return g_block.substr(value, g_block.find('\0', value) - value);
}

std::optional<std::string> DosEnvironmentEntry(size_t n) {
  size_t at = 0;
  // Counting starts at 1, so n = 0 matches nothing and gives nullopt.
  for (size_t i = 1; at < g_block.size() && g_block[at] != '\0'; ++i) {
    size_t end = g_block.find('\0', at);
    if (i == n) return g_block.substr(at, end - at);
    at = end + 1;
  }
  return std::nullopt;
}

std::vector<std::string> DosEnvironmentEntries() {
  std::vector<std::string> out;
  for (size_t n = 1;; ++n) {
    auto e = DosEnvironmentEntry(n);
    if (!e) return out;
    out.push_back(std::move(*e));
  }
}

DosError DosEnvironmentSet(std::string_view name, std::string_view value) {
  // The explicit length 2 keeps the zero byte in the search set; a plain literal would end before
  // it.
  if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos || value.find('\0') != std::string_view::npos)
    return DosError::InvalidData;
  // Edits go to a copy, so a result that is too large can be discarded with g_block unchanged. The
  // offset from FindEntry fits the copy because the contents are still identical.
  std::string block = g_block;
  size_t at = FindEntry(name);
  if (at != std::string::npos) block.erase(at, block.find('\0', at) - at + 1);
  if (!value.empty()) {
    block.pop_back();  // the closing zero
    block.append(name).append("=").append(value);
    block.push_back('\0');
    block.push_back('\0');
  }
  // The old entry is already gone from the copy, so its bytes count as room for the new one.
  if (block.size() > g_size) return DosError::InsufficientMemory;
  g_block = std::move(block);
  return DosError::None;
}
