// FILES, KILL, NAME, CHDIR, MKDIR and RMDIR: names parsed and normalised as
// OPEN does (without a default extension), then one DOS service each.
#include "io/dos_commands.h"

#include <string>

#include "console/keyboard.h"
#include "core/interpreter.h"
#include "core/run_control.h"
#include "io/file_names.h"
#include "io/file_statements.h"
#include "io/file_table.h"
#include "io/stream.h"
#include "numeric/number_text.h"
#include "platform/dos_services.h"

namespace zz::io {

namespace {

constexpr const char* kAllFiles = "????????.???";
// An entry takes 17 columns and the blank after it.
constexpr int kEntryColumns = 18;

// A name operand that must be a disk name: a device is "Device
// Unavailable".
DeviceName DiskNameOf(std::string_view name) {
  DeviceName device = ParseDeviceName(name);
  if (device.is_device()) Fail(ErrorCode::DeviceUnavailable);
  return device;
}

// The directory part of a DOS path (drive prefix and everything up to the
// last separator), to which a search's entry names are appended.
std::string DirectoryOf(const std::string& path) {
  size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// One FILES entry: name padded to 8, extension with its dot padded to 4,
// then "<DIR>" or 5 blanks. "." and ".." stand where the extension does.
void PutEntry(Interpreter& in, const DosFindEntry& entry) {
  std::string base = entry.name;
  std::string extension;
  size_t dot = entry.name.find('.');
  if (entry.name == "." || entry.name == "..") {
    base.clear();
    extension = entry.name;
  } else if (dot != std::string::npos) {
    base = entry.name.substr(0, dot);
    extension = entry.name.substr(dot);
  }
  base.resize(8, ' ');
  extension.resize(4, ' ');
  PutText(in, base);
  PutText(in, extension);
  PutText(in, (entry.attributes & kDosAttrDirectory) ? "<DIR>" : "     ");
}

void PutFreeSpace(Interpreter& in, int drive) {
  DosFreeSpace space;
  uint64_t free = DosGetFreeSpace(drive, space) == DosError::None ? space.FreeBytes() : 0;
  char text[48];
  size_t n = num::WriteNumber(DoubleOfCount(free), text);
  PutText(in, std::string_view(text, n));
  PutText(in, " Bytes free");
  PutNewline(in);
}

// CHDIR, MKDIR and RMDIR: refusals are "Path/File Access Error", every
// other failure "Path not found".
void DirectoryStatement(Interpreter& in, DosError (*service)(std::string_view)) {
  std::string name = StringOperand(in);
  RequireEnd(in);
  DiskPath path = BuildCommandPath(in, name, DiskNameOf(name));
  // DOS takes no wildcard in a directory name; the host would.
  if (path.wildcard) Fail(ErrorCode::PathNotFound);
  DosError e = service(path.path);
  if (e == DosError::AccessDenied) Fail(ErrorCode::PathFileAccessError);
  if (e != DosError::None) Fail(ErrorCode::PathNotFound);
}

// NAME's checks of either name: a disk file without wildcards that no file
// number has open.
DiskPath RenamePath(Interpreter& in, const std::string& name) {
  DiskPath path = BuildPath(in, name, DiskNameOf(name), false);
  if (path.wildcard) Fail(ErrorCode::BadFileName);
  FindOpenName(in, path.drive, path.name11);
  return path;
}

// Opens a file for reading and closes it again: whether it exists.
DosError ProbeFile(const std::string& path) {
  DosHandle h;
  DosError e = DosOpen(path, DosAccess::Read, h);
  if (e == DosError::None) DosClose(h);
  return e;
}

}  // namespace

void StatementFiles(Interpreter& in) {
  std::string pattern;
  int drive = DosGetCurrentDrive();
  if (Interpreter::IsEndOfStatement(in.CurrentChar())) {
    pattern = kAllFiles;
  } else {
    std::string name = StringOperand(in);
    RequireEnd(in);
    DiskPath path = BuildCommandPath(in, name, DiskNameOf(name));
    drive = path.drive - 1;
    pattern = path.path;
    if (path.empty_leaf) pattern += kAllFiles;
  }
  char separator = in.options.path_separator;
  std::string directory;
  if (DosGetCurrentDirectory(drive, directory, separator) == DosError::None) {
    PutChar(in, static_cast<uint8_t>('A' + drive));
    PutChar(in, ':');
    PutChar(in, static_cast<uint8_t>(separator));
    PutText(in, directory);
  }
  PutNewline(in);

  DosSearch search;
  DosFindEntry entry;
  if (DosFindFirst(pattern, kDosAttrDirectory, search, entry) != DosError::None) Fail(ErrorCode::FileNotFound);
  do {
    PutEntry(in, entry);
    if (OutputColumn(in) + kEntryColumns >= OutputWidth(in)) {
      PutNewline(in);
      if (console::KeyboardPoll(in)) core::BreakStop(in);
    } else {
      PutChar(in, ' ');
    }
  } while (DosFindNext(search, entry) == DosError::None);
  if (OutputColumn(in) != 0) PutNewline(in);
  PutFreeSpace(in, drive);
}

void StatementKill(Interpreter& in) {
  std::string name = StringOperand(in);
  RequireEnd(in);
  DiskPath path = BuildPath(in, name, DiskNameOf(name), false);
  FindOpenName(in, path.drive, path.name11);
  DosSearch search;
  DosFindEntry entry;
  DosError e = DosFindFirst(path.path, 0, search, entry);
  if (e == DosError::FileNotFound) Fail(ErrorCode::PathNotFound);
  if (e != DosError::None) Fail(ErrorCode::FileNotFound);
  std::string directory = DirectoryOf(path.path);
  do {
    // A refusal stops the statement, leaving earlier matches deleted; other
    // failures pass over the file.
    if (DosDelete(directory + entry.name) == DosError::AccessDenied) Fail(ErrorCode::PathFileAccessError);
  } while (DosFindNext(search, entry) == DosError::None);
}

void StatementName(Interpreter& in) {
  DiskPath from = RenamePath(in, StringOperand(in));
  DosError e = ProbeFile(from.path);
  if (e != DosError::None) throw BasicError(DosErrorNumber(e));
  if (!TakeLetters(in, "AS")) Fail(ErrorCode::SyntaxError);
  DiskPath to = RenamePath(in, StringOperand(in));
  if (ProbeFile(to.path) == DosError::None) Fail(ErrorCode::FileAlreadyExists);
  RequireEnd(in);
  e = DosRename(from.path, to.path);
  if (e == DosError::NotSameDevice) Fail(ErrorCode::RenameAcrossDisks);
  if (e != DosError::None) Fail(ErrorCode::PathFileAccessError);
}

void StatementChdir(Interpreter& in) { DirectoryStatement(in, DosChangeDirectory); }
void StatementMkdir(Interpreter& in) { DirectoryStatement(in, DosMakeDirectory); }
void StatementRmdir(Interpreter& in) { DirectoryStatement(in, DosRemoveDirectory); }

}  // namespace zz::io
