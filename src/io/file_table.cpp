#include "io/file_table.h"

#include <cstring>

#include "core/control_stack.h"
#include "core/data_area.h"
#include "core/error_codes.h"
#include "core/interpreter.h"
#include "io/disk_files.h"
#include "io/fcb.h"
#include "io/file_names.h"
#include "io/file_safety.h"
#include "platform/dos_handles.h"

namespace zz::io {

namespace {

uint16_t HeaderOf(uint16_t block) { return static_cast<uint16_t>(block - fcb::kHeaderSize); }
uint16_t BlockOf(uint16_t header) { return static_cast<uint16_t>(header + fcb::kHeaderSize); }

uint16_t SlotHeader(const FileTableState& t, uint8_t number) {
  return static_cast<uint16_t>(t.fixed_base + uint32_t{number} * t.slot_size);
}

uint16_t HeaderWord(const Interpreter& in, uint16_t header, int offset) {
  uint16_t a = static_cast<uint16_t>(header + fcb::kHeaderSize + offset);
  return static_cast<uint16_t>(in.data[a] | (in.data[static_cast<uint16_t>(a + 1)] << 8));
}

// The size of the chained block at `header`, or 0 when the chain there is
// not sound (a POKE into a header must not send a walk astray).
uint16_t ChainedSize(const Interpreter& in, uint16_t header) {
  const FileTableState& t = in.streams.files;
  uint16_t size = HeaderWord(in, header, fcb::kBlockSize);
  if (size < fcb::kDeviceBlockSize || uint32_t{header} + size > t.chain_end) return 0;
  return size;
}

void RebuildChainLinks(Interpreter& in) {
  const FileTableState& t = in.streams.files;
  uint16_t p = t.chain_start;
  while (p < t.chain_end) {
    uint16_t size = ChainedSize(in, p);
    if (size == 0) break;
    uint16_t next = static_cast<uint16_t>(p + size);
    Fcb(in, BlockOf(p)).SetWord(fcb::kNextBlock, next < t.chain_end ? BlockOf(next) : 0);
    p = next;
  }
}

// Addresses the file layer keeps that follow a moving block.
void FollowMovedBlocks(Interpreter& in, uint16_t low, uint16_t high, int delta) {
  auto follow = [&](uint16_t& a) {
    if (a >= low && a < high) a = static_cast<uint16_t>(a + delta);
  };
  FileTableState& t = in.streams.files;
  if (in.streams.current_file != kConsoleStream && in.streams.current_file != kPrinterStream) {
    follow(in.streams.current_file);
  }
  follow(t.opening);
  follow(t.closing);
}

void ForgetBlock(Interpreter& in, uint16_t block) {
  FileTableState& t = in.streams.files;
  if (in.streams.current_file == block) in.streams.current_file = kConsoleStream;
  if (t.opening == block) t.opening = 0;
  if (t.closing == block) t.closing = 0;
}

void ReleaseBlock(Interpreter& in, uint16_t block) {
  FileTableState& t = in.streams.files;
  ForgetBlock(in, block);
  FileSafetyGuard guard;
  if (t.fixed) {
    Fcb(in, block).Byte(fcb::kMode) = kModeFree;
    return;
  }
  uint16_t header = HeaderOf(block);
  if (header < t.chain_start || header >= t.chain_end) return;
  uint16_t size = HeaderWord(in, header, fcb::kBlockSize);
  if (uint32_t{header} + size > t.chain_end || size == 0) size = static_cast<uint16_t>(t.chain_end - header);
  // Everything below the block (newer blocks, and string space when it lies
  // right below the chain) moves up over it.
  bool strings_adjacent = static_cast<uint16_t>(in.StringTop() + 1) == t.chain_start;
  uint16_t low = strings_adjacent ? static_cast<uint16_t>(in.StringBottom() + 1) : t.chain_start;
  if (low > header) low = header;
  std::memmove(in.data + low + size, in.data + low, static_cast<size_t>(header - low));
  RelocateStrings(in, low, header, size, header, static_cast<uint16_t>(header + size));
  FollowMovedBlocks(in, low, header, size);
  if (strings_adjacent) {
    in.StringBottom() = static_cast<uint16_t>(in.StringBottom() + size);
    in.StringTop() = static_cast<uint16_t>(in.StringTop() + size);
  }
  t.chain_start = static_cast<uint16_t>(t.chain_start + size);
  RebuildChainLinks(in);
}

// A block whose operation was cut short by an error: its handle (if the
// open got that far) is closed and the block released.
void AbandonBlock(Interpreter& in, uint16_t block) {
  Fcb f(in, block);
  if (f.device_index() == kDiskDevice) {
    uint16_t handle = f.Word(fcb::kHandle);
    if (handle >= 5 && handle < kDosHandleLimit) {
      DiskForgetHandle(in, handle);
      DosClose(handle);
    }
    f.SetWord(fcb::kHandle, 0);
  }
  ReleaseBlock(in, block);
}

}  // namespace

void FileTableInit(Interpreter& in) {
  FileTableState& t = in.streams.files;
  t = FileTableState{};
  if (in.options.static_files) {
    t.fixed = true;
    t.slot_count = static_cast<uint16_t>(in.options.files + 1);
    t.max_record_length = in.options.record_size;
    t.slot_size = static_cast<uint16_t>(fcb::kDiskBlockSize + in.options.record_size);
    // The slots start on the zero byte the tables end with, which the
    // program text no longer needs: so the last slot's record buffer ends
    // just before the zero byte that must precede TextStart.
    t.fixed_base = static_cast<uint16_t>(core::layout::kInitialTextStart - 1);
    std::memset(in.data + t.fixed_base, 0, size_t{t.slot_size} * t.slot_count);
  } else {
    t.chain_start = t.chain_end = static_cast<uint16_t>(in.StringTop() + 1);
  }
}

size_t ListBlocks(const Interpreter& in, uint16_t (&out)[kMaxBlocks]) {
  const FileTableState& t = in.streams.files;
  size_t count = 0;
  if (t.fixed) {
    for (int n = t.slot_count - 1; n >= 0 && count < kMaxBlocks; --n) {
      uint16_t block = BlockOf(SlotHeader(t, static_cast<uint8_t>(n)));
      if (in.data[block] != kModeFree) out[count++] = block;
    }
    return count;
  }
  uint16_t p = t.chain_start;
  while (p < t.chain_end && count < kMaxBlocks) {
    uint16_t size = ChainedSize(in, p);
    if (size == 0) break;
    out[count++] = BlockOf(p);
    p = static_cast<uint16_t>(p + size);
  }
  return count;
}

uint16_t FindFile(Interpreter& in, uint8_t number) {
  const FileTableState& t = in.streams.files;
  if (t.fixed) {
    if (number >= t.slot_count) return 0;
    uint16_t block = BlockOf(SlotHeader(t, number));
    return in.data[block] != kModeFree ? block : 0;
  }
  uint16_t p = t.chain_start;
  while (p < t.chain_end) {
    uint16_t size = ChainedSize(in, p);
    if (size == 0) break;
    if (in.data[static_cast<uint16_t>(p + 1)] == number) return BlockOf(p);
    p = static_cast<uint16_t>(p + size);
  }
  return 0;
}

uint16_t RequireOpenFile(Interpreter& in, int number) {
  if (number < 0 || number > 255) Fail(ErrorCode::IllegalFunctionCall);
  if (number == 0) Fail(ErrorCode::BadFileNumber);
  uint16_t block = FindFile(in, static_cast<uint8_t>(number));
  if (block == 0) Fail(ErrorCode::BadFileMode);
  return block;
}

uint16_t FileVarptr(Interpreter& in, int number) {
  if (number < 0 || number > 255) Fail(ErrorCode::IllegalFunctionCall);
  uint16_t block = FindFile(in, static_cast<uint8_t>(number));
  if (block == 0) Fail(ErrorCode::BadFileMode);
  return block;
}

bool FileEndOfFile(Interpreter& in, uint16_t block) {
  Fcb f(in, block);
  if (f.mode() == kModeFree) Fail(ErrorCode::BadFileMode);
  if (f.Byte(fcb::kFlags) & fcb::kFlagPushedBack) return false;
  // For an input file the byte counts the data a read gave; elsewhere it
  // counts bytes written, and the device decides.
  if (f.mode() == kModeInput && f.Byte(fcb::kPending) == 0) return true;
  return DeviceEndOfFile(in, block);
}

uint16_t MaxRecordLength(Interpreter& in) {
  const FileTableState& t = in.streams.files;
  return t.fixed ? t.max_record_length : 0;
}

uint16_t AllocateBlock(Interpreter& in, uint8_t file_number, uint16_t size) {
  FileTableState& t = in.streams.files;
  uint16_t header;
  if (t.fixed) {
    if (file_number >= t.slot_count || size > t.slot_size) Fail(ErrorCode::BadFileNumber);
    header = SlotHeader(t, file_number);
    FileSafetyGuard guard;
    std::memset(in.data + header, 0, t.slot_size);
  } else {
    if (static_cast<uint16_t>(in.StringTop() + 1) != t.chain_start) {
      // The layout moved under an empty chain (CLEAR): start it again above
      // string space. A chain with blocks never loses its place.
      if (t.chain_start != t.chain_end) Fail(ErrorCode::InternalError);
      t.chain_start = t.chain_end = static_cast<uint16_t>(in.StringTop() + 1);
    }
    uint32_t new_end = uint32_t{in.ArrayEnd()} + size;
    if (new_end > 0xFFFF) Fail(ErrorCode::OutOfMemory);
    core::CheckMemoryRoom(in, static_cast<uint16_t>(new_end));
    uint32_t low = uint32_t{in.StringBottom()} + 1;
    uint32_t high = t.chain_start;
    // A damaged StringBottom above StringTop, or at the very top, leaves no
    // string space to move.
    if (low > high || low < size) Fail(ErrorCode::OutOfMemory);
    FileSafetyGuard guard;
    std::memmove(in.data + low - size, in.data + low, static_cast<size_t>(high - low));
    RelocateStrings(in, static_cast<uint16_t>(low), static_cast<uint16_t>(high), -static_cast<int>(size), 0, 0);
    in.StringBottom() = static_cast<uint16_t>(in.StringBottom() - size);
    in.StringTop() = static_cast<uint16_t>(in.StringTop() - size);
    uint16_t old_start = t.chain_start;
    header = static_cast<uint16_t>(t.chain_start - size);
    std::memset(in.data + header, 0, size);
    t.chain_start = header;
    Fcb(in, BlockOf(header)).SetWord(fcb::kNextBlock, old_start < t.chain_end ? BlockOf(old_start) : 0);
  }
  uint16_t block = BlockOf(header);
  Fcb f(in, block);
  f.Byte(fcb::kFileNumber) = file_number;
  f.SetWord(fcb::kBlockSize, size);
  t.opening = block;
  return block;
}

void InitialiseBlock(Interpreter& in, uint16_t block, int8_t device_number, uint8_t width,
                     uint8_t column) {
  Fcb f(in, block);
  f.Byte(fcb::kDeviceNumber) = static_cast<uint8_t>(device_number);
  f.Byte(fcb::kWidth) = width;
  f.Byte(fcb::kColumn) = column;
  f.Byte(fcb::kBinary) = 0;
  f.Byte(fcb::kFlags) = 0;
  f.Byte(fcb::kPending) = 1;
}

void FinishOpen(Interpreter& in, uint16_t block) {
  in.streams.files.opening = 0;
  in.streams.current_file = block;
}

void FindOpenName(Interpreter& in, uint8_t drive, const char* name11, uint16_t except) {
  uint16_t blocks[kMaxBlocks];
  size_t count = ListBlocks(in, blocks);
  for (size_t i = 0; i < count; ++i) {
    Fcb f(in, blocks[i]);
    if (blocks[i] == except || f.device_index() != kDiskDevice || f.mode() == kModeFree) continue;
    if (f.Byte(fcb::kDrive) == drive &&
        std::memcmp(&f.Byte(fcb::kName), name11, fcb::kNameSize) == 0) {
      Fail(ErrorCode::FileAlreadyOpen);
    }
  }
}

uint16_t OpenFile(Interpreter& in, uint8_t number, uint8_t mode, std::string_view name,
                  uint16_t record_length, bool whole_name) {
  const FileTableState& t = in.streams.files;
  if (t.fixed && number >= t.slot_count) Fail(ErrorCode::BadFileNumber);
  if (FindFile(in, number) != 0) Fail(ErrorCode::FileAlreadyOpen);
  DeviceName device = ParseDeviceName(name);
  const DeviceOps& ops = DeviceTable(device.is_device() ? static_cast<uint8_t>(-device.device_number) : 0);
  if (ops.open == nullptr) Fail(ErrorCode::DeviceUnavailable);
  OpenRequest request;
  request.file_number = number;
  request.mode = mode;
  request.device_number = device.device_number;
  request.name = name;
  request.options = name.substr(device.rest);
  request.record_length = record_length;
  request.whole_name = whole_name;
  return ops.open(in, request);
}

void CloseFile(Interpreter& in, uint8_t number) {
  FileTableState& t = in.streams.files;
  if (number != 0 && t.keep_numbered_open) return;
  if (number == 0 && in.program.ascii_load_active) return;
  uint16_t block = FindFile(in, number);
  if (block == 0) return;
  t.closing = block;
  const DeviceOps& ops = DeviceOfBlock(in, block);
  try {
    if (ops.close != nullptr && Fcb(in, block).mode() != kModeFree) ops.close(in, block);
  } catch (const BasicError&) {
    // The close failed (a last buffer that did not fit): the device has
    // closed its handle; the block goes now, whatever the caller does next.
    ReleaseBlock(in, block);
    throw;
  }
  ReleaseBlock(in, block);
}

void CloseAll(Interpreter& in) {
  uint16_t blocks[kMaxBlocks];
  size_t count = ListBlocks(in, blocks);
  uint8_t numbers[kMaxBlocks];
  for (size_t i = 0; i < count; ++i) numbers[i] = Fcb(in, blocks[i]).file_number();
  // Every file is closed even when one of them fails, so that a full disk
  // on one file loses nothing written to the others; the first error is
  // reported afterwards.
  bool failed = false;
  uint8_t first_error = 0;
  for (size_t i = 0; i < count; ++i) {
    try {
      CloseFile(in, numbers[i]);
    } catch (const BasicError& e) {
      if (!failed) first_error = e.code();
      failed = true;
    }
  }
  FileTableState& t = in.streams.files;
  if (!t.fixed && t.chain_start == t.chain_end) {
    t.chain_start = t.chain_end = static_cast<uint16_t>(in.StringTop() + 1);
  }
  if (failed) throw BasicError(first_error);
}

void EndOfStatementReset(Interpreter& in) {
  FileTableState& t = in.streams.files;
  if (t.opening != 0) AbandonBlock(in, t.opening);
  if (t.closing != 0) AbandonBlock(in, t.closing);
  if (!in.program.ascii_load_active) {
    // A program file still open here was abandoned by an error; closing it
    // cannot report anything more.
    try {
      CloseFile(in, 0);
    } catch (const BasicError&) {
    }
    in.streams.current_file = kConsoleStream;
  }
  if (in.console.display_on_terminal) in.host.Flush();
}

}  // namespace zz::io
