// What the fuzz targets share: the failed check that makes libFuzzer keep
// the input, and a scratch directory mounted as drive X: (made once per
// process, removed when it ends) for the targets that read and write files.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/dos_services.h"

namespace zz::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

// The host directory behind drive X:, which is also the current drive.
inline std::string ScratchDrive() {
  // A plain array: it outlives the exit handler that removes the directory.
  static char path[] = "/tmp/zz_fuzz_XXXXXX";
  static const bool ready = [] {
    Check(mkdtemp(path) != nullptr);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    });
    DosStartup();
    Check(DosMount('X', path) == DosError::None);
    Check(DosSetCurrentDrive('X' - 'A') == DosError::None);
    return true;
  }();
  (void)ready;
  return path;
}

inline void WriteScratchFile(const std::string& name, const void* data, size_t size) {
  std::ofstream out(ScratchDrive() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace zz::fuzz
