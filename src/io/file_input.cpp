#include "io/file_input.h"

#include "core/data_area.h"
#include "core/input_items.h"
#include "core/interpreter.h"
#include "io/disk_files.h"
#include "io/fcb.h"
#include "io/file_statements.h"
#include "io/stream.h"
#include "vars/variables.h"

namespace zz::io {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kQuote = '"';
constexpr uint8_t kEndOfFileByte = 26;
constexpr uint16_t kMaxItem = 255;

// Where the characters of an item go: the line buffer, without zero bytes,
// at most 255 of them.
class ItemBuffer {
 public:
  explicit ItemBuffer(Interpreter& in) : at_(in.data + core::layout::kLineBuffer) {}
  // Returns true when the item is full.
  bool Add(int c) {
    if (c != 0) at_[length_++] = static_cast<uint8_t>(c);
    return length_ >= kMaxItem;
  }
  void TrimBlanks() {
    while (length_ > 0 && at_[length_ - 1] == ' ') --length_;
  }
  uint16_t Finish() {
    at_[length_] = 0;
    return length_;
  }

 private:
  uint8_t* at_;
  uint16_t length_ = 0;
};

// Moves the characters that are none of `stops` from the current file's
// buffer into the item, as reading them one at a time and adding each
// would; stops at the first of `stops`, the end byte 26, the buffer's end
// or a full item. Returns true when the item filled up.
template <size_t N>
bool TakePlain(Interpreter& in, ItemBuffer& item, const uint8_t (&stops)[N]) {
  uint16_t stream = in.streams.current_file;
  if (stream == kConsoleStream || stream == kPrinterStream) return false;
  BufferedBytes run = DiskBufferedBytes(in, stream);
  uint16_t k = 0;
  bool full = false;
  while (k < run.count) {
    uint8_t c = run.bytes[k];
    bool stop = c == kEndOfFileByte;
    for (uint8_t s : stops) stop |= c == s;
    if (stop) break;
    ++k;
    if (item.Add(c)) {
      full = true;
      break;
    }
  }
  DiskTakeBuffered(in, stream, k);
  return full;
}

// A carriage return ends a line on every stream, but only a disk file pairs
// it with the line feed after it: a device (or a host terminal, where
// looking ahead would wait for the typist) gives the line feed to the next
// read.
void EndOfLine(Interpreter& in) {
  uint16_t stream = in.streams.current_file;
  Fcb f(in, stream);
  if (f.device_index() != kDiskDevice || f.char_device()) return;
  int c = GetChar(in);
  if (c != kLineFeed && c != kEndOfData) UngetChar(in, static_cast<uint8_t>(c));
}

// After an item that ended at a blank or a closing quote: blanks, then a
// comma or a line end belongs to this item; anything else to the next.
void EndOfItem(Interpreter& in) {
  int c = GetChar(in);
  while (c == ' ') c = GetChar(in);
  if (c == ',' || c == kEndOfData) return;
  if (c == kCarriageReturn) {
    EndOfLine(in);
    return;
  }
  UngetChar(in, static_cast<uint8_t>(c));
}

}  // namespace

uint16_t ReadFileItem(Interpreter& in, bool numeric) {
  ItemBuffer item(in);
  int c = GetCharOrEnd(in);
  while (c == ' ') c = GetChar(in);
  if (numeric) {
    // A line feed is part of the number's text (the number reader passes
    // over it), and a carriage return right after it does not end the item.
    for (;;) {
      if (c == kEndOfData || c == ',') return item.Finish();
      if (c == ' ') break;
      if (c == kCarriageReturn) {
        EndOfLine(in);
        return item.Finish();
      }
      if (item.Add(c)) return item.Finish();
      bool line_feed = c == kLineFeed;
      if (!line_feed && TakePlain(in, item, {',', ' ', kCarriageReturn, kLineFeed})) return item.Finish();
      c = GetChar(in);
      if (line_feed && c == kCarriageReturn) c = GetChar(in);
    }
    EndOfItem(in);
    return item.Finish();
  }
  if (c == kQuote) {
    // Everything up to the closing quote, line ends included.
    for (;;) {
      if (TakePlain(in, item, {kQuote})) return item.Finish();
      c = GetChar(in);
      if (c == kEndOfData) return item.Finish();
      if (c == kQuote) break;
      if (item.Add(c)) return item.Finish();
    }
    EndOfItem(in);
    return item.Finish();
  }
  // Unquoted: line feeds (and a carriage return right after one) are left
  // out; a comma or a carriage return ends the item.
  for (;;) {
    if (c == kEndOfData || c == ',') break;
    if (c == kCarriageReturn) {
      EndOfLine(in);
      break;
    }
    if (c == kLineFeed) {
      c = GetChar(in);
      if (c == kCarriageReturn) c = GetChar(in);
      continue;
    }
    if (item.Add(c)) break;
    if (TakePlain(in, item, {',', kCarriageReturn, kLineFeed})) break;
    c = GetChar(in);
  }
  item.TrimBlanks();
  return item.Finish();
}

uint16_t ReadFileLine(Interpreter& in) {
  ItemBuffer line(in);
  int c = GetCharOrEnd(in);
  for (;;) {
    if (c == kEndOfData) break;
    if (c == kCarriageReturn) {
      EndOfLine(in);
      break;
    }
    if (line.Add(c)) break;
    // A line feed is kept, and so is a carriage return right after it: a
    // program line listed with line feeds inside reads back whole.
    if (c == kLineFeed) {
      c = GetChar(in);
      if (c == kCarriageReturn) {
        if (line.Add(c)) break;
        c = GetChar(in);
      }
      continue;
    }
    if (TakePlain(in, line, {kCarriageReturn, kLineFeed})) break;
    c = GetChar(in);
  }
  return line.Finish();
}

void StatementInputFile(Interpreter& in) {
  SelectFile(in, false);
  for (;;) {
    vars::VariableRef v = vars::FindVariable(in, vars::LookupMode::Normal);
    uint16_t length = ReadFileItem(in, v.type != num::ValueType::String);
    core::AssignItemText(in, v, core::layout::kLineBuffer, length);
    if (in.CurrentChar() != ',') break;
    in.NextChar();
  }
  RequireEnd(in);
  EndOfStatementReset(in);
}

void StatementLineInputFile(Interpreter& in) {
  SelectFile(in, false);
  vars::VariableRef v = vars::FindVariable(in, vars::LookupMode::Normal);
  if (v.type != num::ValueType::String) Fail(ErrorCode::TypeMismatch);
  RequireEnd(in);
  uint16_t length = ReadFileLine(in);
  core::AssignItemText(in, v, core::layout::kLineBuffer, length);
  EndOfStatementReset(in);
}

}  // namespace zz::io
