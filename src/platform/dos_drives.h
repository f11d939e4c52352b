// Drives of the DOS layer: C: is the host root, --mount adds drives rooted in
// host directories; the current drive and each drive's current directory as
// DOS keeps them; free space. Drives are numbered 0 = A to 25 = Z throughout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_errors.h"

constexpr int kDosDriveCount = 26;

// Maps a drive letter to a host directory, which becomes its root; the
// drive's current directory is its root. Mounting C: again re-roots C:.
// Errors: InvalidDrive (not a letter), PathNotFound (not a directory).
DosError DosMount(char letter, std::string_view hostDirectory);
bool DosDriveMounted(int drive);
// The host directory a drive is rooted in ("" when not mounted).
std::string DosDriveRoot(int drive);

int DosGetCurrentDrive();
// Selects a mounted drive; InvalidDrive leaves the current drive unchanged.
DosError DosSetCurrentDrive(int drive);

// A drive's current directory, without drive and leading separator, each
// component in its 8.3 form ("WORK\DATA"; "" at the root).
DosError DosGetCurrentDirectory(int drive, std::string& directory, char separator = '\\');

// CHDIR: sets the current directory of the path's drive (not the current
// drive). PathNotFound when it does not exist or is not a directory.
DosError DosChangeDirectory(std::string_view path);

struct DosFreeSpace {
  uint32_t sectorsPerCluster = 0;
  uint32_t bytesPerSector = 0;
  uint64_t freeClusters = 0;
  uint64_t totalClusters = 0;
  uint64_t FreeBytes() const { return uint64_t{sectorsPerCluster} * bytesPerSector * freeClusters; }
};
DosError DosGetFreeSpace(int drive, DosFreeSpace& space);

// The host path a DOS path names (the file need not exist; its directory must).
DosError DosHostPath(std::string_view path, std::string& hostPath);
