#include "io/program_files.h"

#include <cstring>
#include <string>

#include "core/data_area.h"
#include "core/direct_mode.h"
#include "core/editing_commands.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/run_control.h"
#include "core/statement_loop.h"
#include "core/text_scan.h"
#include "io/chain.h"
#include "io/fcb.h"
#include "io/file_table.h"
#include "io/stream.h"
#include "platform/address_space.h"

namespace zz::io {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr size_t kMaxTextLine = 255;
// How far a text program file is read to find out how its lines end.
constexpr size_t kMaxLookAhead = 1 << 20;
// A binary program may fill memory up to this far below string space.
constexpr uint16_t kLoadReserve = 86;
constexpr uint16_t kLastListed = 65530;

uint16_t ProgramFile(Interpreter& in) {
  uint16_t block = FindFile(in, 0);
  if (block == 0) Fail(ErrorCode::InternalError);
  return block;
}

void SetBinary(Interpreter& in, uint16_t block, bool binary) {
  Fcb(in, block).Byte(fcb::kBinary) = binary ? 1 : 0;
}

// Closes the program file and returns output to the console.
void FinishProgramFile(Interpreter& in) {
  in.program.ascii_load_active = false;
  CloseFile(in, 0);
  in.streams.current_file = kConsoleStream;
}

// Rebuilds the chain of a binary image loaded at TextStart from the lines'
// own texts. Nothing beyond `limit` counts: a line whose text does not end
// before it, or an image without an end marker, ends the program there.
// Line pointers (which a saved file never holds) become line numbers, so
// nothing in the loaded text can send a jump to an arbitrary address.
void RelinkLoadedImage(Interpreter& in, uint16_t limit) {
  uint16_t line = in.TextStart();
  for (;;) {
    if (uint32_t{line} + core::kLineTextOffset >= limit || in.ReadWord(line) == 0) break;
    core::TextScanner s(in, static_cast<uint16_t>(line + core::kLineTextOffset));
    bool whole = true;
    while (!s.AtLineEnd()) {
      if (s.mode() == core::TextScanner::Mode::Code && s.byte() == token::kLinePointer) {
        in.data[s.position()] = token::kLineNumber;
      }
      s.Advance();
      if (s.position() >= limit || s.position() < line) {
        whole = false;
        break;
      }
    }
    if (!whole) break;
    uint16_t next = static_cast<uint16_t>(s.position() + 1);
    in.WriteWord(line, next);
    line = next;
  }
  in.WriteWord(line, 0);
  uint16_t end = static_cast<uint16_t>(line + 2);
  in.VariableStart() = end;
  in.ArrayStart() = end;
  in.ArrayEnd() = end;
}

void LoadBinaryImage(Interpreter& in, uint16_t block) {
  SetBinary(in, block, true);
  uint16_t text = in.TextStart();
  uint32_t top = in.StringBottom();
  uint16_t room = top > uint32_t{text} + kLoadReserve ? static_cast<uint16_t>(top - kLoadReserve - text) : 0;
  // Whatever the file leaves unwritten reads as the end of the program.
  std::memset(in.data + text, 0, room);
  const DeviceOps& ops = DeviceOfBlock(in, block);
  if (ops.block_read == nullptr) Fail(ErrorCode::BadFileMode);
  bool full = ops.block_read(in, block, room, platform::kDataSegment, text);
  if (full) {
    core::WriteEmptyProgram(in);
    Fail(ErrorCode::OutOfMemory);
  }
  RelinkLoadedImage(in, static_cast<uint16_t>(text + room));
}

// Reads the lines of a text program file and stores each as if typed.
// A line ends at a carriage return; a line feed at the start of a line is
// skipped and one inside a line is kept, with a carriage return right after
// it dropped (LIST writes a line's own line feeds as LF CR). Only a file
// without any carriage return is a host text file, where every line feed
// ends a line: telling the two apart reads ahead to the first carriage
// return, and what it read is taken from `ahead` first. A file with none
// in its first MiB counts as a host text file, so that a device stream
// without carriage returns is not held in memory without end. A last line
// without its end still counts.
void ReadTextLines(Interpreter& in, uint16_t block) {
  std::string ahead;
  bool source_done = false;
  bool host_text = false;
  for (;;) {
    if (ahead.size() >= kMaxLookAhead) {
      host_text = true;
      break;
    }
    in.streams.current_file = block;
    int c = GetCharOrEnd(in);
    if (c == kEndOfData) {
      source_done = true;
      host_text = true;
      break;
    }
    ahead.push_back(static_cast<char>(c));
    if (c == kCarriageReturn) break;
  }
  size_t next_ahead = 0;
  auto next_char = [&]() -> int {
    if (next_ahead < ahead.size()) return static_cast<uint8_t>(ahead[next_ahead++]);
    if (source_done) return kEndOfData;
    in.streams.current_file = block;
    int c = GetCharOrEnd(in);
    if (c == kEndOfData) source_done = true;
    return c;
  };
  bool at_end = false;
  while (!at_end) {
    std::string line;
    bool after_line_feed = false;
    for (;;) {
      int c = next_char();
      if (c == kEndOfData) {
        at_end = true;
        break;
      }
      if (c == kLineFeed) {
        if (line.empty()) continue;
        if (host_text) break;
        after_line_feed = true;
      } else if (c == kCarriageReturn) {
        if (!after_line_feed) break;
        after_line_feed = false;
        continue;
      } else {
        after_line_feed = false;
      }
      if (line.size() >= kMaxTextLine) Fail(ErrorCode::LineBufferOverflow);
      line.push_back(static_cast<char>(c));
    }
    if (line.empty()) continue;
    in.CurrentLine() = core::kDirectModeLine;
    core::EnterLine(in, line);
  }
}

// After the whole program is in: variables cleared, and either the text
// pointer at the program's start (to run it) or direct mode with "Ok".
void FinishLoad(Interpreter& in, uint8_t load_mode) {
  if (in.streams.files.chain.active) {
    ChainComplete(in);
    return;
  }
  core::RuntimeReset(in, static_cast<uint16_t>(in.TextStart() - 1));
  in.streams.files.keep_numbered_open = false;
  in.streams.files.load_mode = kLoadOnly;
  if ((load_mode & kLoadRun) == 0) throw ReturnToDirectMode{true};
}

}  // namespace

void SaveProgram(Interpreter& in, std::string_view name, bool ascii) {
  uint16_t block = OpenFile(in, 0, kModeOutput, name, 0);
  if (ascii) {
    SetBinary(in, block, false);
    // Listing marks each line as the current one; the running line stays.
    uint16_t current = in.CurrentLine();
    core::ListLines(in, 0, kLastListed);
    in.CurrentLine() = current;
  } else {
    core::PointersToNumbers(in);
    SetBinary(in, block, true);
    PutChar(in, kBinaryProgramMark);
    const DeviceOps& ops = DeviceOfBlock(in, block);
    uint16_t text = in.TextStart();
    ops.block_write(in, block, static_cast<uint16_t>(in.VariableStart() - text), platform::kDataSegment, text);
  }
  FinishProgramFile(in);
}

void OpenProgramFile(Interpreter& in, std::string_view name, bool whole_name) {
  OpenFile(in, 0, kModeInput, name, 0, whole_name);
}

void LoadOpenedProgram(Interpreter& in, uint8_t load_mode) {
  FileTableState& t = in.streams.files;
  t.load_mode = load_mode;
  t.keep_numbered_open = (load_mode & 0x80) != 0;
  in.program.ascii_load_active = true;
  in.program.pointers_present = false;
  core::WriteEmptyProgram(in);
  core::RuntimeReset(in, static_cast<uint16_t>(in.TextStart() - 1));
  uint16_t block = ProgramFile(in);  // closing the numbered files may have moved it
  in.streams.current_file = block;
  int first = GetChar(in);
  if (first == kBinaryProgramMark) {
    in.program.ascii_load_active = false;
    LoadBinaryImage(in, block);
    FinishProgramFile(in);
    if (load_mode & kLoadRun) in.exec.program_running = true;
  } else {
    if (first != kEndOfData) UngetChar(in, static_cast<uint8_t>(first));
    SetBinary(in, block, false);
    ReadTextLines(in, ProgramFile(in));
    FinishProgramFile(in);
  }
  FinishLoad(in, load_mode);
}

void LoadProgram(Interpreter& in, std::string_view name, uint8_t load_mode, bool whole_name) {
  OpenProgramFile(in, name, whole_name);
  LoadOpenedProgram(in, load_mode);
}

void MergeOpenedProgram(Interpreter& in) {
  uint16_t block = ProgramFile(in);
  in.streams.files.load_mode = kLoadOnly;
  in.program.ascii_load_active = true;
  in.streams.current_file = block;
  int first = GetChar(in);
  if (first == kBinaryProgramMark) Fail(ErrorCode::BadFileMode);
  if (first != kEndOfData) {
    UngetChar(in, static_cast<uint8_t>(first));
    SetBinary(in, block, false);
    ReadTextLines(in, block);
  }
  FinishProgramFile(in);
  if (in.streams.files.chain.active) {
    ChainComplete(in);
    return;
  }
  throw ReturnToDirectMode{true};
}

void MergeProgram(Interpreter& in, std::string_view name) {
  OpenProgramFile(in, name);
  MergeOpenedProgram(in);
}

void SaveMemoryImage(Interpreter& in, std::string_view name, uint16_t segment, uint16_t offset,
                     uint16_t length) {
  uint16_t block = OpenFile(in, 0, kModeOutput, name, 0);
  SetBinary(in, block, true);
  PutChar(in, kMemoryImageMark);
  PutWord(in, segment);
  PutWord(in, offset);
  PutWord(in, length);
  DeviceOfBlock(in, block).block_write(in, block, length, segment, offset);
  FinishProgramFile(in);
}

void LoadMemoryImage(Interpreter& in, std::string_view name, bool offset_given, uint16_t segment,
                     uint16_t offset) {
  uint16_t block = OpenFile(in, 0, kModeInput, name, 0);
  SetBinary(in, block, true);
  if (GetChar(in) != kMemoryImageMark) Fail(ErrorCode::BadFileMode);
  int saved_segment = GetWord(in);
  int saved_offset = GetWord(in);
  int length = GetWord(in);
  if (saved_segment == kEndOfData || saved_offset == kEndOfData || length == kEndOfData) {
    Fail(ErrorCode::BadFileMode);
  }
  if (!offset_given) {
    segment = static_cast<uint16_t>(saved_segment);
    offset = static_cast<uint16_t>(saved_offset);
  }
  // The image may land on the program file's own block; the block is put
  // back afterwards so that closing it cannot act on foreign bytes.
  Fcb f(in, block);
  uint16_t header = static_cast<uint16_t>(block - fcb::kHeaderSize);
  uint16_t size = f.Word(fcb::kBlockSize);
  std::string saved(reinterpret_cast<const char*>(in.data + header), size);
  DeviceOfBlock(in, block).block_read(in, block, static_cast<uint16_t>(length), segment, offset);
  std::memcpy(in.data + header, saved.data(), saved.size());
  FinishProgramFile(in);
}

void ListToFile(Interpreter& in, std::string_view name, uint16_t first, uint16_t last) {
  OpenFile(in, 0, kModeOutput, name, 0);
  core::ListLines(in, first, last);
  FinishProgramFile(in);
}

bool RunStartupProgram(Interpreter& in) {
  try {
    try {
      LoadProgram(in, in.options.program_name, kLoadRun, true);
    } catch (const BasicError& e) {
      if (!core::HandleError(in, e.code())) return false;
    }
    core::RunStatements(in);
  } catch (const ReturnToDirectMode& r) {
    return r.prompt;
  }
}

void AbandonProgramLoad(Interpreter& in) {
  ChainAbandon(in);
  in.program.ascii_load_active = false;
  in.streams.files.keep_numbered_open = false;
  in.streams.files.load_mode = kLoadOnly;
  try {
    CloseFile(in, 0);
  } catch (const BasicError&) {
    // The error being handled is the one to report.
  }
}

}  // namespace zz::io
