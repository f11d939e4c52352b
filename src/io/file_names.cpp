/*
 * Splits a file name into its drive or device prefix and the remainder, then turns a disk
 * remainder into a DOS path and a blank-padded name of 8 plus 3 characters. `ParseDeviceName`
 * comes first: its result goes to `BuildPath` or `BuildCommandPath` together with the same name,
 * since both cut the name at `rest`. `BuildCommandPath` hands ordinary names on to `BuildPath` and
 * treats just the empty, "." and ".." endings itself. A name that is refused ends in `Fail`, so
 * callers get no error value to test.
 */
#include "io/file_names.h"

#include "core/error_codes.h"
#include "core/interpreter.h"
#include "platform/dos_drives.h"

namespace zz::io {

namespace {

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// One part of the last component (name or extension), cut to `limit`.
// Returns false on a control character.
bool NormalisePart(std::string_view part, size_t limit, std::string& out, bool& wildcard) {
  // `out` starts afresh, but `wildcard` is only ever set, so one flag gathers the result of both
  // the name and the extension.
  out.clear();
  for (char ch : part) {
    auto c = static_cast<uint8_t>(ch);
    if (c < 32) return false;
    if (out.size() >= limit) continue;  // later characters are dropped, but still checked
    if (c == '*') {
      wildcard = true;
      out.append(limit - out.size(), '?');
      continue;
    }
    if (c == '?') wildcard = true;
    out.push_back(static_cast<char>(Upper(c)));
  }
  return true;
}

}  // namespace

DeviceName ParseDeviceName(std::string_view name) {
  DeviceName result;
  size_t colon = std::string_view::npos;
  // The search ends at a zero byte, so a colon behind it does not make a prefix.
  for (size_t i = 0; i < name.size() && name[i] != '\0'; ++i) {
    if (name[i] == ':') {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) return result;
  if (colon == 0) Fail(ErrorCode::BadFileName);
  result.rest = colon + 1;
  if (colon == 1) {
    // "@" (code 64) is the default drive, A-Y are 1-25; Z (26) is refused.
    int drive = Upper(static_cast<uint8_t>(name[0])) - 64;
    if (drive < 0 || drive > 25) Fail(ErrorCode::BadFileName);
    result.device_number = static_cast<int8_t>(drive);
    return result;
  }
  // Lengths must match too, so "LPT:" is no short form of "LPT1:". "lpt1:" matches, and its 0xFC
  // becomes -4 as a signed byte.
  for (const DeviceNameEntry& entry : kDeviceNames) {
    if (entry.name.size() != colon) continue;
    bool same = true;
    for (size_t i = 0; i < colon && same; ++i) {
      same = Upper(static_cast<uint8_t>(name[i])) == static_cast<uint8_t>(entry.name[i]);
    }
    if (same) {
      result.device_number = static_cast<int8_t>(entry.device_number);
      return result;
    }
  }
  // A longer prefix that is not in the table is an error, not a disk name: "DATA:X" ends here.
  Fail(ErrorCode::BadFileName);
}

namespace {

// A path begun with the device's drive ("X:"), the current one if none.
DiskPath OnDrive(const DeviceName& device) {
  DiskPath out;
  int drive = device.device_number;
  // DOS counts the current drive from 0, this code from 1, hence the added one.
  if (drive <= 0) drive = DosGetCurrentDrive() + 1;
  out.drive = static_cast<uint8_t>(drive);
  out.path.push_back(static_cast<char>('A' + drive - 1));
  out.path.push_back(':');
  return out;
}

}  // namespace

DiskPath BuildPath(Interpreter&, std::string_view name, const DeviceName& device, bool program_file,
                   bool whole_name) {
  DiskPath out = OnDrive(device);

  std::string_view rest = name.substr(device.rest);
  size_t zero = rest.find('\0');
  if (zero != std::string_view::npos) rest = rest.substr(0, zero);
  size_t cut = rest.find_last_of("/\\");
  // The directory keeps its final separator, so the last component can be appended directly.
  // "C:\DATA\report.text" gives the directory "\DATA\", the path "C:\DATA\REPORT.TEX" and the
  // block name "REPORT  TEX".
  std::string_view directory = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut + 1);
  std::string_view leaf = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
  out.path.append(directory);

  size_t dot = leaf.find('.');
  std::string base;
  std::string extension;
  bool ok = NormalisePart(leaf.substr(0, dot), 8, base, out.wildcard);
  if (ok && dot != std::string_view::npos) {
    // A second dot cannot stand in an 8.3 name: the extension ends there.
    std::string_view ext = leaf.substr(dot + 1);
    ok = NormalisePart(ext.substr(0, ext.find('.')), 3, extension, out.wildcard);
  }
  // A leading dot leaves the base empty, so ".BAS" is refused as well.
  if (!ok || base.empty()) Fail(ErrorCode::BadFileName);
  // A trailing dot counts as an extension given: "PROG" becomes "PROG.BAS", but "PROG." stays
  // without one.
  if (program_file && dot == std::string_view::npos) extension = "BAS";

  if (whole_name) {
    out.path.append(leaf);
    if (program_file && dot == std::string_view::npos) out.path += ".BAS";
  } else {
    out.path += base;
    if (dot != std::string_view::npos || !extension.empty()) {
      out.path.push_back('.');
      out.path += extension;
    }
  }
  for (size_t i = 0; i < 8; ++i) out.name11[i] = i < base.size() ? base[i] : ' ';
  for (size_t i = 0; i < 3; ++i) out.name11[8 + i] = i < extension.size() ? extension[i] : ' ';
  return out;
}

DiskPath BuildCommandPath(Interpreter& in, std::string_view name, const DeviceName& device) {
  std::string_view rest = name.substr(device.rest);
  size_t zero = rest.find('\0');
  if (zero != std::string_view::npos) rest = rest.substr(0, zero);
  size_t cut = rest.find_last_of("/\\");
  std::string_view leaf = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
  if (!leaf.empty() && leaf != "." && leaf != "..") return BuildPath(in, name, device, false);
  // `NormalisePart` is not run on this route, so control characters are looked for here, in the
  // directory as well as the last component.
  for (char ch : rest) {
    if (static_cast<uint8_t>(ch) < 32) Fail(ErrorCode::BadFileName);
  }
  DiskPath out = OnDrive(device);
  out.path.append(rest);
  out.empty_leaf = leaf.empty();
  for (char& c : out.name11) c = ' ';
  // The last component is at most ".." here, so it fits the 11 characters.
  for (size_t i = 0; i < leaf.size(); ++i) out.name11[i] = leaf[i];
  return out;
}

}  // namespace zz::io
