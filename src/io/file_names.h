// File and device names: the device name table, recognising a device
// prefix (`ParseDeviceName`), and turning a disk name into the path the DOS
// layer opens together with the block's drive and 11-character name
// (`BuildPath`). Used by OPEN, the program-file statements and the DOS
// commands (KILL, NAME, FILES).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zz {
class Interpreter;
}

namespace zz::io {

struct DeviceNameEntry {
  std::string_view name;
  uint8_t device_number;  // bit 7 set: a device
};

// The devices in table order; their device numbers count down from 0xFF.
constexpr std::array<DeviceNameEntry, 10> kDeviceNames = {{
    {"KYBD", 0xFF}, {"SCRN", 0xFE}, {"CONS", 0xFD}, {"LPT1", 0xFC}, {"LPT2", 0xFB},
    {"LPT3", 0xFA}, {"COM1", 0xF9}, {"COM2", 0xF8}, {"COM3", 0xF7}, {"COM4", 0xF6},
}};

struct DeviceName {
  // 0: a disk name on the current drive; 1 to 25: drive A to Y; negative: a
  // device (the negation is its index).
  int8_t device_number = 0;
  // Where the text after the prefix starts (0 without a prefix).
  size_t rest = 0;
  bool is_device() const { return device_number < 0; }
};

// Recognises a device or drive prefix. "Bad file name" for an empty prefix,
// an unknown device, drive Z or another one-character prefix outside A-Y
// and "@".
DeviceName ParseDeviceName(std::string_view name);

struct DiskPath {
  std::string path;     // drive prefix, directory as given, 8.3 last component
  uint8_t drive = 0;    // 1 = A
  char name11[11] = {};  // name and extension, blank padded, no dot
  bool wildcard = false;
  // BuildCommandPath only: the name ended with a drive colon or a separator.
  bool empty_leaf = false;
};

// Builds the DOS path of a disk name (the device number must be 0 to 25).
// The last component keeps 8 name and 3 extension characters, upper case;
// "*" fills its part with "?"; a control character is "Bad file name", as is
// an empty last component. `program_file` appends ".BAS" to a name without
// a dot. Both "\" and "/" separate directories. `whole_name` keeps the
// last component as given in the path (the block's name is still 8.3).
DiskPath BuildPath(Interpreter& in, std::string_view name, const DeviceName& device,
                   bool program_file, bool whole_name = false);

// For the DOS commands (FILES, CHDIR, MKDIR, RMDIR): as BuildPath without a
// default extension, but a last component that is empty (the name ends with
// a drive colon or a separator), "." or ".." is kept as it is.
DiskPath BuildCommandPath(Interpreter& in, std::string_view name, const DeviceName& device);

}  // namespace zz::io
