// The environment block of the DOS layer: NAME=VALUE strings, each ended by a
// zero byte, the block ended by an empty string. Its size is fixed when it is
// filled: the used length rounded up to a whole 16-byte paragraph. ENVIRON
// edits it, ENVIRON$ reads it, SHELL hands it to the child.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_errors.h"

// Fills the block from the host's environment (entries without '=' skipped).
void DosEnvironmentFromHost();
// Fills the block from the given entries (each "NAME=VALUE").
void DosEnvironmentReset(const std::vector<std::string>& entries);

size_t DosEnvironmentSize();  // fixed room in bytes
size_t DosEnvironmentUsed();  // bytes in use, the final zero included
// The block's bytes as they would lie in memory (used part only).
const std::string& DosEnvironmentBlock();

// The value of the first entry starting with name followed by '=' (compared
// exactly, case included).
std::optional<std::string> DosEnvironmentGet(std::string_view name);
// The n-th entry (1 = first) in full, or nullopt when there are fewer.
std::optional<std::string> DosEnvironmentEntry(size_t n);
std::vector<std::string> DosEnvironmentEntries();

// Removes the first entry of that name, then, when the value is not empty,
// appends name=value. InsufficientMemory when the result would not fit in the
// block's size: the block is then left exactly as it was (the old entry
// stays). InvalidData for an empty name, '=' in the name or a zero byte in either.
DosError DosEnvironmentSet(std::string_view name, std::string_view value);
