#include "io/disk_files.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/error_codes.h"
#include "core/interpreter.h"
#include "io/fcb.h"
#include "io/file_names.h"
#include "io/file_safety.h"
#include "io/file_table.h"
#include "platform/dos_handles.h"

namespace zz::io {

namespace {

constexpr uint8_t kEndOfFileByte = 26;
constexpr uint32_t kLastRecordNumber = 0xFFFFFF;  // record numbers have 24 bits
constexpr uint8_t kRecordTransferred = 0x80;

[[noreturn]] void RaiseDos(DosError e) { throw BasicError(DosErrorNumber(e)); }

// A read or write that failed: "Device I/O Error", unless the DOS layer
// recorded a critical error, which has its own message.
[[noreturn]] void RaiseTransferError(DosError e) {
  if (e == DosError::CriticalFailure) RaiseDos(e);
  Fail(ErrorCode::DeviceIoError);
}

DosHandle HandleOf(const Fcb& f) { return f.Word(fcb::kHandle); }

bool IsRandom(const Fcb& f) { return f.mode() == kModeRandom; }

// The bytes a buffer transfer may touch, never past the DataArea's end
// (the record length is a program-visible word and may have been POKEd).
uint16_t BufferRoom(uint16_t block, uint16_t offset, uint16_t wanted) {
  uint32_t start = uint32_t{block} + offset;
  if (start >= 0x10000) return 0;
  return static_cast<uint16_t>(std::min<uint32_t>(wanted, 0x10000 - start));
}

// Host reads of a sequential input file come in pieces of this size.
constexpr uint32_t kReadAheadSize = 8192;

DiskReadAhead* FindReadAhead(Interpreter& in, DosHandle h) {
  for (DiskReadAhead& r : in.streams.read_ahead) {
    if (r.handle == h) return &r;
  }
  return nullptr;
}

// Gives up the read-ahead at `r`; with `restore` the host position goes
// back to the first byte not handed out.
void DropReadAhead(Interpreter& in, DiskReadAhead* r, bool restore) {
  if (restore && r->next < r->length) {
    uint64_t at;
    DosSeek(r->handle, -static_cast<int64_t>(r->length - r->next), DosSeekOrigin::Current, at);
  }
  std::vector<DiskReadAhead>& all = in.streams.read_ahead;
  all.erase(all.begin() + (r - all.data()));
}

// Fills `size` bytes of a sequential input file's buffer from its
// read-ahead, reading the host file a piece at a time. Fewer come only at
// the end of the file.
uint32_t ReadAhead(Interpreter& in, const Fcb& f, uint8_t* target, uint32_t size) {
  DosHandle h = HandleOf(f);
  DiskReadAhead* r = FindReadAhead(in, h);
  if (r == nullptr) {
    DiskReadAhead fresh;
    fresh.handle = h;
    fresh.drive = f.Byte(fcb::kDrive);
    std::memcpy(fresh.name11, &f.Byte(fcb::kName), fcb::kNameSize);
    fresh.bytes.resize(kReadAheadSize);
    in.streams.read_ahead.push_back(std::move(fresh));
    r = &in.streams.read_ahead.back();
  }
  uint32_t got = 0;
  while (got < size) {
    if (r->next == r->length) {
      uint32_t n = 0;
      DosError e = DosRead(h, r->bytes.data(), kReadAheadSize, n);
      r->next = 0;
      r->length = e == DosError::None ? n : 0;
      if (e != DosError::None) RaiseTransferError(e);
      // The end of the file is not remembered: a later read asks the host
      // again, as a buffer read always did.
      if (n == 0) break;
    }
    uint32_t take = std::min(size - got, r->length - r->next);
    std::memcpy(target + got, r->bytes.data() + r->next, take);
    r->next += take;
    got += take;
  }
  return got;
}

// A write through one block makes the read-ahead of any other block open
// on the same file stale.
void DropReadAheadOfFile(Interpreter& in, const Fcb& writer) {
  std::vector<DiskReadAhead>& all = in.streams.read_ahead;
  for (size_t i = all.size(); i-- > 0;) {
    if (all[i].drive == writer.Byte(fcb::kDrive) &&
        std::memcmp(all[i].name11, &writer.Byte(fcb::kName), fcb::kNameSize) == 0) {
      DropReadAhead(in, &all[i], true);
    }
  }
}

void CreateEmpty(const std::string& path) {
  DosHandle h;
  DosError e = DosCreate(path, 0, h);
  if (e == DosError::AccessDenied) Fail(ErrorCode::TooManyFiles);
  if (e != DosError::None) RaiseDos(e);
  DosClose(h);
}

// Append: the file continues at its first byte 26 within the last 128
// bytes, or at its end, so that the old end-of-file byte is overwritten.
uint32_t AppendPosition(DosHandle h, uint32_t size) {
  uint32_t start = size > fcb::kBufferSize ? size - fcb::kBufferSize : 0;
  uint64_t at;
  DosError e = DosSeek(h, start, DosSeekOrigin::Start, at);
  if (e != DosError::None) RaiseDos(e);
  uint8_t tail[fcb::kBufferSize];
  uint32_t got = 0;
  e = DosRead(h, tail, sizeof tail, got);
  if (e != DosError::None) RaiseTransferError(e);
  const uint8_t* mark = std::find(tail, tail + got, kEndOfFileByte);
  return start + static_cast<uint32_t>(mark - tail);
}

uint16_t DiskOpen(Interpreter& in, const OpenRequest& request) {
  uint8_t mode = request.mode;
  if (mode != kModeInput && mode != kModeOutput && mode != kModeRandom && mode != kModeAppend) {
    Fail(ErrorCode::BadFileMode);
  }
  bool random = mode == kModeRandom;
  uint16_t length = fcb::kBufferSize;
  if (random) {
    length = request.record_length != 0 ? request.record_length : fcb::kBufferSize;
    uint16_t max = MaxRecordLength(in);
    if (length > 0x7FFF || (max != 0 && length > max)) Fail(ErrorCode::IllegalFunctionCall);
  }
  DeviceName device;
  device.device_number = request.device_number;
  device.rest = request.name.size() - request.options.size();
  DiskPath path = BuildPath(in, request.name, device, request.file_number == 0, request.whole_name);
  if (path.wildcard) Fail(ErrorCode::BadFileName);
  if (mode == kModeOutput || mode == kModeAppend) FindOpenName(in, path.drive, path.name11);

  uint16_t size = static_cast<uint16_t>(fcb::kDiskBlockSize + (random ? length : 0));
  uint16_t block = AllocateBlock(in, request.file_number, size);
  InitialiseBlock(in, block, request.device_number, 255, 0);
  Fcb f(in, block);
  f.Byte(fcb::kDrive) = path.drive;
  std::memcpy(&f.Byte(fcb::kName), path.name11, fcb::kNameSize);
  f.SetWord(fcb::kRecordLength, length);
  f.SetWord(fcb::kValidCount, length);
  f.SetWord(fcb::kRandomRecordLength, length);

  if (mode == kModeOutput) CreateEmpty(path.path);
  DosHandle h = 0;
  DosError e = DosOpen(path.path, DosAccess::ReadWrite, h);
  if (e == DosError::FileNotFound && mode != kModeInput) {
    CreateEmpty(path.path);
    e = DosOpen(path.path, DosAccess::ReadWrite, h);
  }
  if (e != DosError::None) RaiseDos(e);
  f.SetWord(fcb::kHandle, h);
  DosFileStamp stamp;
  if (DosGetFileStamp(h, stamp) == DosError::None) {
    f.SetWord(fcb::kDate, stamp.date);
    f.SetWord(fcb::kTime, stamp.time);
  }

  DosDeviceInfo info;
  if (DosGetDeviceInfo(h, info) != DosError::None) Fail(ErrorCode::IllegalFunctionCall);
  bool char_device = info.characterDevice;
  if (char_device) {
    f.Byte(fcb::kCharDevice) = fcb::kCharDeviceMark;
    if (info.word & kDosInfoControlStrings) f.Byte(fcb::kFlags) |= fcb::kFlagControlStrings;
    if (DosSetRawMode(h, true) != DosError::None) Fail(ErrorCode::IllegalFunctionCall);
    if (!random) {
      f.SetWord(fcb::kRecordLength, 1);
      f.SetWord(fcb::kValidCount, 1);
    }
    if (mode == kModeInput) f.SetWord(fcb::kBufferIndex, 0xFFFF);
  } else {
    uint64_t end;
    e = DosSeek(h, 0, DosSeekOrigin::End, end);
    if (e != DosError::None) RaiseDos(e);
    f.SetLong(fcb::kFileSize, static_cast<uint32_t>(std::min<uint64_t>(end, 0xFFFFFFFF)));
  }
  f.Byte(fcb::kMode) = mode;

  if (mode == kModeAppend) {
    if (!char_device) DiskSeek(in, block, AppendPosition(h, f.Long(fcb::kFileSize)));
    f.Byte(fcb::kColumn) = 0;
    f.Byte(fcb::kMode) = kModeOutput;
  } else if (!char_device) {
    DiskSeek(in, block, 0);
    if (mode == kModeInput) DiskReadBuffer(in, block);
  }
  FinishOpen(in, block);
  return block;
}

int DiskRead(Interpreter& in, uint16_t block) {
  Fcb f(in, block);
  bool random = IsRandom(f);
  for (;;) {
    uint16_t index = f.Word(fcb::kBufferIndex);
    if (index < f.Word(fcb::kValidCount)) {
      uint8_t c = f.Byte((random ? fcb::kRecordBuffer : fcb::kBuffer) + index);
      f.SetWord(fcb::kBufferIndex, static_cast<uint16_t>(index + 1));
      f.SetLong(fcb::kPosition, f.Long(fcb::kPosition) + 1);
      f.Byte(fcb::kBytesLeft) = static_cast<uint8_t>(f.Byte(fcb::kBytesLeft) - 1);
      if (!f.char_device() && c == kEndOfFileByte) return kEndOfData;
      return c;
    }
    if (random) Fail(ErrorCode::FieldOverflow);
    if (f.Byte(fcb::kShortRead) != 0) return kEndOfData;
    if (DiskReadBuffer(in, block) == 0) return kEndOfData;
  }
}

void DiskWrite(Interpreter& in, uint16_t block, uint8_t c) {
  Fcb f(in, block);
  uint8_t mode = f.mode();
  // A block left closed by a failed write takes nothing more.
  if (mode == kModeFree) Fail(ErrorCode::BadFileMode);
  bool random = mode == kModeRandom;
  if (random) f.SetWord(fcb::kRecordBytesWritten, static_cast<uint16_t>(f.Word(fcb::kRecordBytesWritten) + 1));
  if (mode == kModeInput) return;
  uint16_t index = f.Word(fcb::kBufferIndex);
  if (random) {
    if (index >= f.Word(fcb::kRandomRecordLength)) Fail(ErrorCode::FieldOverflow);
    f.Byte(fcb::kRecordBuffer + index) = c;
  } else {
    if (index >= std::min<uint16_t>(f.Word(fcb::kRecordLength), fcb::kBufferSize)) {
      // Only a POKE can leave a full buffer behind; it is written first.
      DiskWriteBuffer(in, block, std::min<uint16_t>(index, fcb::kBufferSize));
      index = 0;
    }
    f.Byte(fcb::kBuffer + index) = c;
  }
  index = CountStoredBytes(f, index, 1);
  if (!random && index >= f.Word(fcb::kRecordLength)) {
    DiskWriteBuffer(in, block, index);
    f.Byte(fcb::kPending) = 0;
  }
  f.Byte(fcb::kColumn) = ColumnAfter(f.Byte(fcb::kColumn), c);
}

bool DiskEndOfFile(Interpreter& in, uint16_t block) {
  Fcb f(in, block);
  uint8_t mode = f.mode();
  if (mode == kModeRandom) return f.Byte(fcb::kShortRead) != 0;
  if (mode != kModeInput) Fail(ErrorCode::BadFileMode);
  for (;;) {
    uint16_t valid = f.Word(fcb::kValidCount);
    if (valid == 0) return true;
    uint16_t index = f.Word(fcb::kBufferIndex);
    if (index < valid) return !f.char_device() && f.Byte(fcb::kBuffer + index) == kEndOfFileByte;
    DiskReadBuffer(in, block);
  }
}

uint16_t DiskPosition(Interpreter& in, uint16_t block) {
  Fcb f(in, block);
  return IsRandom(f) ? f.Word(fcb::kLastRecord) : f.Word(fcb::kBufferCount);
}

uint32_t DiskLength(Interpreter& in, uint16_t block) { return Fcb(in, block).Long(fcb::kFileSize); }

void DiskClose(Interpreter& in, uint16_t block) {
  // The final byte 26, the last buffer and the close are one change as the
  // signal handler sees it.
  FileSafetyGuard guard;
  Fcb f(in, block);
  if (f.mode() == kModeOutput) {
    if (!f.char_device()) DiskWrite(in, block, kEndOfFileByte);
    uint16_t index = f.Word(fcb::kBufferIndex);
    if (index != 0) DiskWriteBuffer(in, block, index);
  }
  DiskForgetHandle(in, HandleOf(f));
  DosClose(HandleOf(f));
  f.SetWord(fcb::kHandle, 0);
}

void DiskSetWidth(Interpreter&, uint8_t, uint8_t) { Fail(ErrorCode::IllegalFunctionCall); }

// GET and PUT: one record of the file through the record buffer. Without a
// record number the one after the last used is taken.
void DiskRandomTransfer(Interpreter& in, uint16_t block, const RandomTransfer& t) {
  Fcb f(in, block);
  if (!IsRandom(f)) Fail(ErrorCode::BadFileMode);
  uint32_t last = f.Word(fcb::kRecordNumber) | (uint32_t{f.Byte(fcb::kRecordNumber + 2)} << 16);
  uint32_t record = t.record_given ? t.record : last + 1;
  if (record == 0 || record > kLastRecordNumber) Fail(ErrorCode::BadRecordNumber);
  uint16_t length = f.Word(fcb::kRandomRecordLength);
  uint64_t position = uint64_t{record - 1} * length;
  if (position > 0xFFFFFFFF) Fail(ErrorCode::BadRecordNumber);
  f.SetWord(fcb::kRecordNumber, static_cast<uint16_t>(record));
  f.Byte(fcb::kRecordNumber + 2) = static_cast<uint8_t>(record >> 16);
  f.SetWord(fcb::kLastRecord, static_cast<uint16_t>(record));
  f.SetWord(fcb::kRecordBytesWritten, 0);
  // Reading from the buffer is allowed after every transfer.
  f.Byte(fcb::kPending) = kRecordTransferred;
  f.Byte(fcb::kBytesLeft) = kRecordTransferred;
  if (f.char_device()) {
    f.SetLong(fcb::kPosition, static_cast<uint32_t>(position));
  } else {
    DiskSeek(in, block, static_cast<uint32_t>(position));
  }
  if (!t.put) {
    DiskReadBuffer(in, block);
    return;
  }
  DiskWriteBuffer(in, block, length);
  uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(position + length, 0xFFFFFFFF));
  f.SetLong(fcb::kPosition, end);
  if (end > f.Long(fcb::kFileSize)) f.SetLong(fcb::kFileSize, end);
}

uint8_t DiskColumn(Interpreter& in, uint16_t block) { return Fcb(in, block).Byte(fcb::kColumn); }
uint8_t DiskWidth(Interpreter&, uint16_t) { return 255; }

// Straight from the file into memory: the loader and BLOAD read while the
// first buffer is being consumed, so the next unread byte is at the buffer
// index. One byte more than asked tells whether the file had more.
bool DiskBlockRead(Interpreter& in, uint16_t block, uint16_t count, uint16_t segment, uint16_t offset) {
  Fcb f(in, block);
  if (f.char_device()) return BlockReadByCharacters(in, block, count, segment, offset);
  uint16_t index = f.Word(fcb::kBufferIndex);
  DiskSeek(in, block, index == 0xFFFF ? 0 : index);
  std::vector<uint8_t> bytes(size_t{count} + 1);
  uint32_t got = 0;
  DosError e = DosRead(HandleOf(f), bytes.data(), count + 1u, got);
  if (e != DosError::None) RaiseTransferError(e);
  uint32_t keep = std::min<uint32_t>(got, count);
  for (uint32_t i = 0; i < keep; ++i) {
    in.memory.Write(segment, static_cast<uint16_t>(offset + i), bytes[i]);
  }
  f.SetLong(fcb::kPosition, index + got);
  return got > count;
}

}  // namespace

uint16_t DiskReadBuffer(Interpreter& in, uint16_t block) {
  Fcb f(in, block);
  bool random = IsRandom(f);
  uint16_t offset = random ? fcb::kRecordBuffer : fcb::kBuffer;
  uint16_t size = random ? f.Word(fcb::kRandomRecordLength)
                         : std::min<uint16_t>(f.Word(fcb::kRecordLength), fcb::kBufferSize);
  size = BufferRoom(block, offset, size);
  f.SetWord(fcb::kBufferCount, static_cast<uint16_t>(f.Word(fcb::kBufferCount) + 1));
  uint8_t* target = &f.Byte(offset);
  std::memset(target, 0, size);
  uint32_t got = 0;
  if (!random && f.mode() == kModeInput && !f.char_device()) {
    got = ReadAhead(in, f, target, size);
  } else {
    DosError e = DosRead(HandleOf(f), target, size, got);
    if (e != DosError::None) RaiseTransferError(e);
  }
  f.Byte(fcb::kShortRead) = got < size ? 1 : 0;
  if (!random) {
    f.SetWord(fcb::kValidCount, static_cast<uint16_t>(got));
    f.Byte(fcb::kPending) = static_cast<uint8_t>(got);
    f.Byte(fcb::kBytesLeft) = static_cast<uint8_t>(got);
  }
  f.SetWord(fcb::kBufferIndex, 0);
  return static_cast<uint16_t>(got);
}

void DiskWriteBuffer(Interpreter& in, uint16_t block, uint16_t count) {
  FileSafetyGuard guard;
  Fcb f(in, block);
  uint16_t offset = IsRandom(f) ? fcb::kRecordBuffer : fcb::kBuffer;
  count = BufferRoom(block, offset, count);
  f.SetWord(fcb::kBufferCount, static_cast<uint16_t>(f.Word(fcb::kBufferCount) + 1));
  uint32_t done = 0;
  DosHandle h = HandleOf(f);
  if (!in.streams.read_ahead.empty()) DropReadAheadOfFile(in, f);
  DosError e = DosWrite(h, &f.Byte(offset), count, done);
  if (e != DosError::None || done < count) {
    // The file is left closed; later operations on its number are "Bad file
    // mode" and CLOSE releases the block.
    f.Byte(fcb::kMode) = kModeFree;
    DosClose(h);
    f.SetWord(fcb::kHandle, 0);
    if (e != DosError::None) RaiseTransferError(e);
    Fail(f.char_device() ? ErrorCode::DeviceIoError : ErrorCode::DiskFull);
  }
  f.SetWord(fcb::kBufferIndex, 0);
}

void DiskSeek(Interpreter& in, uint16_t block, uint32_t position) {
  Fcb f(in, block);
  DiskForgetHandle(in, HandleOf(f));
  uint64_t at;
  DosError e = DosSeek(HandleOf(f), position, DosSeekOrigin::Start, at);
  if (e != DosError::None) RaiseDos(e);
  f.SetLong(fcb::kPosition, position);
}

void DiskForgetHandle(Interpreter& in, uint16_t handle) {
  if (DiskReadAhead* r = FindReadAhead(in, handle)) DropReadAhead(in, r, false);
}

void DiskDropReadAhead(Interpreter& in) {
  while (!in.streams.read_ahead.empty()) DropReadAhead(in, &in.streams.read_ahead.back(), true);
}

const DeviceOps kDiskOps = {
    DiskEndOfFile, DiskPosition,  DiskLength, DiskClose,  DiskSetWidth,
    DiskRandomTransfer, DiskOpen, DiskRead,   DiskWrite, DiskColumn,
    DiskWidth,     DiskBlockRead, BlockWriteByCharacters,
};

}  // namespace zz::io
