// Directory services of the DOS layer: find first/next, delete, rename, make
// and remove directories. Called by FILES, KILL, NAME, MKDIR and RMDIR.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_clock.h"
#include "platform/dos_errors.h"

// Attribute bits of directory entries and of the search.
constexpr uint8_t kDosAttrReadOnly = 0x01;   // no write permission on the host
constexpr uint8_t kDosAttrHidden = 0x02;     // a host name starting with '.'
constexpr uint8_t kDosAttrSystem = 0x04;     // neither a regular file nor a directory
constexpr uint8_t kDosAttrVolume = 0x08;     // never present: there are no volume labels
constexpr uint8_t kDosAttrDirectory = 0x10;
constexpr uint8_t kDosAttrArchive = 0x20;    // every regular file

struct DosFindEntry {
  std::string name;  // 8.3 alias, CP437: "NAME.EXT", "NAME", "." or ".."
  uint8_t attributes = 0;
  uint64_t size = 0;
  DosFileStamp stamp;
};

// The state of one search, as the disk transfer area holds it. The matching
// entries are taken when the search starts, sorted ("." and ".." first, then
// by name), so deleting entries during the search is safe.
struct DosSearch {
  std::vector<DosFindEntry> entries;
  size_t next = 0;
};

// Entries with the hidden, system or directory bit are found only when the
// search attributes include that bit. The last component of `pattern` may
// hold '*' and '?'. Errors: FileNotFound when the directory part does not
// exist (or its drive is not mounted), NoMoreFiles when nothing matches.
DosError DosFindFirst(std::string_view pattern, uint8_t attributes, DosSearch& search, DosFindEntry& entry);
DosError DosFindNext(DosSearch& search, DosFindEntry& entry);

// Deletes a file. AccessDenied for a directory, a read-only file or anything
// other than a regular file or a link.
DosError DosDelete(std::string_view path);

// Renames or moves a file within one drive. NotSameDevice across drives;
// AccessDenied when the new name exists or the old one is a directory. An
// existing file is never replaced.
DosError DosRename(std::string_view oldPath, std::string_view newPath);

// AccessDenied when the name exists; PathNotFound when its parent does not.
DosError DosMakeDirectory(std::string_view path);
// PathNotFound when missing or not a directory; CurrentDirectory for the
// drive's current directory; AccessDenied for a root or a non-empty directory.
DosError DosRemoveDirectory(std::string_view path);

// The attribute byte of a host file (what a search reports for it).
uint8_t DosAttributesOf(const std::string& hostName, const std::string& hostPath, const struct stat& st);
