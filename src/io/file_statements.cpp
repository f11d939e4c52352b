/*
 * Carries out OPEN, CLOSE, RESET and WIDTH and the functions EOF, LOC, LOF and INPUT$, and
 * supplies the operand readers that other file statements share. Operands are read from the
 * program text in the order they stand, each helper leaving the text pointer behind what it took.
 * EOF, LOC and LOF find their argument in `in.eval.acc` and leave the result there, while INPUT$
 * reads its own brackets. `in.streams.current_file` is the shared state: `SelectFile` and INPUT$
 * set it to choose the stream for the character routines.
 */
#include "io/file_statements.h"

#include "screen/video_driver.h"

#include <string_view>

#include "core/evaluator.h"
#include "core/interpreter.h"
#include "io/fcb.h"
#include "io/file_names.h"
#include "io/file_table.h"
#include "io/stream.h"
#include "platform/dos_drives.h"
#include "platform/dos_handles.h"
#include "screen/video_driver.h"
#include "vars/string_space.h"

namespace zz::io {

namespace {

// Keyword bytes of the tokenised program. OUTPUT, APPEND and AS are matched as plain letters by
// `TakeLetters` instead.
constexpr uint8_t kForToken = 0x82;
constexpr uint8_t kInputToken = 0x85;
constexpr uint8_t kLprintToken = 0x9D;
constexpr uint8_t kLenSecond = 0x92;  // after 0xFF

// A file number for OPEN: 1 to 255.
uint8_t OpenNumber(int number) {
  // The two errors differ: 256 is an illegal function call, 0 a bad file number.
  if (number < 0 || number > 255) Fail(ErrorCode::IllegalFunctionCall);
  if (number == 0) Fail(ErrorCode::BadFileNumber);
  return static_cast<uint8_t>(number);
}

// Accepts 1 to 32767. Zero has to be refused because `StatementOpen` passes 0 on when no length
// was given.
uint16_t RecordLength(Interpreter& in) {
  int16_t length = core::EvaluateInteger(in);
  if (length <= 0) Fail(ErrorCode::IllegalFunctionCall);
  return static_cast<uint16_t>(length);
}

// Only the first letter counts, so "Output" means the same as "O".
uint8_t ModeFromLetter(const std::string& mode) {
  if (mode.empty()) Fail(ErrorCode::BadFileMode);
  switch (mode[0]) {
    case 'O': case 'o': return kModeOutput;
    case 'I': case 'i': return kModeInput;
    case 'A': case 'a': return kModeAppend;
    case 'R': case 'r': return kModeRandom;
    default: Fail(ErrorCode::BadFileMode);
  }
}

// Must read the last operand, as it also demands the end of the statement. A width of 0 is taken
// as 1.
uint8_t WidthOperand(Interpreter& in) {
  uint8_t w = core::EvaluateByte(in);
  RequireEnd(in);
  return w == 0 ? 1 : w;
}

}  // namespace

// Only tests the character and leaves the terminator in place.
void RequireEnd(Interpreter& in) {
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
}

// Moves the text pointer only after the whole word has matched, so a caller can try one word after
// another from the same place. What follows the word is not checked: both "AS#1" and "AS1" match
// AS.
bool TakeLetters(Interpreter& in, std::string_view word) {
  in.CurrentChar();
  if (in.OnConstant()) return false;
  uint16_t p = in.exec.text_pointer;
  for (size_t i = 0; i < word.size(); ++i) {
    if (in.data[static_cast<uint16_t>(p + i)] != static_cast<uint8_t>(word[i])) return false;
  }
  in.exec.text_pointer = static_cast<uint16_t>(p + word.size());
  in.CurrentChar();
  return true;
}

// Packs a count into a double with the exponent in the top byte, biased by 128, and the mantissa
// below it. For 3, `bits` is 2 and the mantissa 3 << 54; clearing the hidden one at bit 55 leaves
// bit 54, giving 0x8240000000000000.
num::Number DoubleOfCount(uint64_t v) {
  // Zero has no highest set bit, so the search below would run on into a negative shift.
  if (v == 0) return num::Number(num::kDoubleZero);
  int bits = 64;
  while ((v >> (bits - 1)) == 0) --bits;
  // 56 mantissa bits with the hidden one: larger counts lose their lowest bits.
  uint64_t mantissa = bits <= 56 ? v << (56 - bits) : v >> (bits - 56);
  uint64_t mask = (uint64_t{1} << 55) - 1;
  return num::Number(num::Double{(uint64_t(128 + bits) << 56) | (mantissa & mask)});
}

// The text is copied out before the temporary is released, so the result stays valid while later
// operands are evaluated.
std::string StringOperand(Interpreter& in) {
  uint16_t d = core::EvaluateString(in);
  vars::StringDescriptor s = vars::ReadDescriptor(in, d);
  std::string text;
  for (uint8_t i = 0; i < s.length; ++i) text.push_back(static_cast<char>(in.data[static_cast<uint16_t>(s.address + i)]));
  vars::ReleaseTemp(in, d);
  return text;
}

// Does no range check; the callers see to that, because their limits and errors differ.
int FileNumberOperand(Interpreter& in) {
  if (in.CurrentChar() == '#') in.NextChar();
  return core::EvaluateInteger(in);
}

// Reads "#n," and makes that file the current stream. A random file serves both directions. The
// stream is switched last, so a wrong mode or a missing comma leaves the former one current.
void SelectFile(Interpreter& in, bool output) {
  uint16_t block = RequireOpenFile(in, FileNumberOperand(in));
  uint8_t mode = Fcb(in, block).mode();
  bool allowed = mode == kModeRandom || mode == (output ? kModeOutput : kModeInput);
  if (!allowed) Fail(ErrorCode::BadFileMode);
  in.Expect(',');
  in.streams.current_file = block;
}

// The comma after the first string tells the two forms apart: `OPEN "O",#1,"DATA.TXT",128` and
// `OPEN "DATA.TXT" FOR OUTPUT AS #1 LEN=128` reach `OpenFile` with the same values. Nothing is
// opened until the whole statement has been read.
void StatementOpen(Interpreter& in) {
  uint8_t mode;
  int number;
  std::string name;
  uint16_t record_length = 0;
  std::string first = StringOperand(in);
  if (in.CurrentChar() == ',') {
    // OPEN mode$, [#]n, name$ [, reclen]
    mode = ModeFromLetter(first);
    in.NextChar();
    number = FileNumberOperand(in);
    in.Expect(',');
    name = StringOperand(in);
    if (in.CurrentChar() == ',') {
      in.NextChar();
      record_length = RecordLength(in);
    }
  } else {
    // OPEN name$ [FOR mode] AS [#]n [LEN = reclen]; the name's prefix is
    // checked before the clauses are read.
    name = first;
    // Called only for its error; the result is not kept.
    ParseDeviceName(name);
    mode = kModeRandom;
    if (in.CurrentChar() == kForToken) {
      in.NextChar();
      if (in.CurrentChar() == kInputToken && !in.OnConstant()) {
        mode = kModeInput;
        in.NextChar();
      } else if (TakeLetters(in, "OUTPUT")) {
        mode = kModeOutput;
      } else if (TakeLetters(in, "APPEND")) {
        mode = kModeAppend;
      } else {
        Fail(ErrorCode::SyntaxError);
      }
    }
    if (!TakeLetters(in, "AS")) Fail(ErrorCode::SyntaxError);
    number = FileNumberOperand(in);
    uint8_t c = in.CurrentChar();
    uint16_t p = in.exec.text_pointer;
    if (c == token::kPrefixFF && !in.OnConstant() && in.data[static_cast<uint16_t>(p + 1)] == kLenSecond) {
      // LEN takes two bytes. The pointer is put on the second one so that `NextChar` steps past
      // both.
      in.exec.text_pointer = static_cast<uint16_t>(p + 1);
      in.NextChar();
      in.Expect(token::kEqual);
      record_length = RecordLength(in);
    }
  }
  RequireEnd(in);
  OpenFile(in, OpenNumber(number), mode, name, record_length);
  EndOfStatementReset(in);
}

// Files in a list are closed as their numbers are read, so an error further on leaves the earlier
// ones closed.
void StatementClose(Interpreter& in) {
  if (Interpreter::IsEndOfStatement(in.CurrentChar())) {
    CloseAll(in);
  } else {
    for (;;) {
      int number = FileNumberOperand(in);
      // Checked before the cast, which would turn 256 into 0.
      if (number < 0 || number > 255) Fail(ErrorCode::IllegalFunctionCall);
      CloseFile(in, static_cast<uint8_t>(number));
      if (in.CurrentChar() != ',') break;
      in.NextChar();
    }
    RequireEnd(in);
  }
  EndOfStatementReset(in);
}

void StatementReset(Interpreter& in) {
  RequireEnd(in);
  // Files are closed first, so anything that closing writes comes before the disk reset.
  CloseAll(in);
  DosDiskReset();
  DosSetCurrentDrive(DosGetCurrentDrive());
  EndOfStatementReset(in);
}

// The first character picks the target: "#" one open file, LPRINT the first printer, a comma the
// screen. Otherwise an expression is evaluated, and a number means the screen, a string a device
// name.
void StatementWidth(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  if (c == '#' && !in.OnConstant()) {
    in.NextChar();
    uint16_t block = RequireOpenFile(in, core::EvaluateInteger(in));
    in.Expect(',');
    Fcb(in, block).Byte(fcb::kWidth) = WidthOperand(in);
    EndOfStatementReset(in);
    return;
  }
  uint8_t index;
  if (c == kLprintToken && !in.OnConstant()) {
    in.NextChar();
    index = kFirstPrinterDevice;
  } else {
    // WIDTH w[,m] and WIDTH ,m are the screen's.
    if (c == ',' && !in.OnConstant()) {
      in.NextChar();
      uint8_t rows = core::EvaluateByte(in);
      RequireEnd(in);
      // The flags say which operand was given: `WIDTH ,43` passes false, 0, true, 43, and `WIDTH
      // 80` passes true, 80, false, 0.
      screen::ScreenWidth(in, false, 0, true, rows);
      return;
    }
    // This is a reference, not a copy, so the width is taken from it before the rows are
    // evaluated.
    core::Value& v = core::EvaluateExpression(in);
    if (!v.IsString()) {
      uint8_t width = core::ByteOf(v);
      bool rows_given = false;
      uint8_t rows = 0;
      if (in.CurrentChar() == ',' && !in.OnConstant()) {
        in.NextChar();
        rows = core::EvaluateByte(in);
        rows_given = true;
      }
      RequireEnd(in);
      screen::ScreenWidth(in, true, width, rows_given, rows);
      return;
    }
    vars::StringDescriptor s = vars::ReadDescriptor(in, v.descriptor);
    std::string name(reinterpret_cast<const char*>(in.data + s.address), s.length);
    vars::ReleaseTemp(in, v.descriptor);
    DeviceName device = ParseDeviceName(name);
    if (!device.is_device()) Fail(ErrorCode::BadFileName);
    // "LPT1:" has device number -4 and so index 4 in the device table. Text after the colon is
    // ignored.
    index = static_cast<uint8_t>(-device.device_number);
    in.Expect(',');
  }
  uint8_t w = WidthOperand(in);
  const DeviceOps& ops = DeviceTable(index);
  // Not every device has a width routine. The test follows the operand, so a syntax error there is
  // reported first.
  if (ops.set_width == nullptr) Fail(ErrorCode::BadFileMode);
  ops.set_width(in, index, w);
  EndOfStatementReset(in);
}

void FunctionEof(Interpreter& in) {
  int16_t number = core::IntegerOf(in.eval.acc);
  if (number < 0 || number > 255) Fail(ErrorCode::IllegalFunctionCall);
  bool end;
  if (number == 0) {
    // The console: its device's test (redirected input running out).
    end = DeviceTable(kKeyboardDevice).end_of_file(in, 0);
  } else {
    uint16_t block = FindFile(in, static_cast<uint8_t>(number));
    // Block 0 means no file was found under that number.
    if (block == 0) Fail(ErrorCode::BadFileMode);
    end = FileEndOfFile(in, block);
  }
  // True is -1, all bits set, so that a bitwise NOT turns it into 0.
  in.eval.acc = core::Value::Integer(end ? -1 : 0);
}

void FunctionLoc(Interpreter& in) {
  uint16_t block = RequireOpenFile(in, core::IntegerOf(in.eval.acc));
  if (Fcb(in, block).mode() == kModeFree) Fail(ErrorCode::BadFileMode);
  in.eval.acc = core::Value::Integer(static_cast<int16_t>(DevicePosition(in, block)));
}

void FunctionLof(Interpreter& in) {
  uint16_t block = RequireOpenFile(in, core::IntegerOf(in.eval.acc));
  if (Fcb(in, block).mode() == kModeFree) Fail(ErrorCode::BadFileMode);
  // A length may exceed 32767, the most an integer value holds, so it is returned as a double.
  in.eval.acc = core::Value::Of(DoubleOfCount(DeviceLength(in, block)));
}

// Returns exactly the number of characters asked for, 1 to 255; commas, quotes and line ends are
// not treated specially here. Running out of data early is an error, not a shorter string.
void FunctionInputString(Interpreter& in) {
  in.Expect('$');
  in.Expect('(');
  uint8_t count = core::EvaluateByte(in);
  if (count == 0) Fail(ErrorCode::IllegalFunctionCall);
  uint16_t block = 0;
  if (in.CurrentChar() == ',') {
    in.NextChar();
    block = RequireOpenFile(in, FileNumberOperand(in));
    uint8_t mode = Fcb(in, block).mode();
    if (mode == kModeOutput || mode == kModeFree) Fail(ErrorCode::BadFileMode);
  }
  in.Expect(')');
  // Without a file the console stream (block 0) gives raw keys.
  uint16_t saved = in.streams.current_file;
  // `GetChar` reads from the current stream, so the chosen block takes that place during the loop
  // and the saved one returns afterwards.
  in.streams.current_file = block;
  std::string text;
  for (uint8_t i = 0; i < count; ++i) {
    int c = GetChar(in);
    if (c == kEndOfData) Fail(ErrorCode::InputPastEnd);
    text.push_back(static_cast<char>(c));
  }
  in.streams.current_file = saved;
  // The characters were gathered outside string space, so the temporary is made once, at its full
  // length.
  in.eval.acc = core::Value::OfString(vars::MakeTempString(in, text.data(), text.size()));
}

}  // namespace zz::io
