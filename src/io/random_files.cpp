#include "io/random_files.h"

#include <algorithm>
#include <cstring>

#include "core/evaluator.h"
#include "core/functions.h"
#include "core/interpreter.h"
#include "io/fcb.h"
#include "io/file_statements.h"
#include "io/file_table.h"
#include "io/stream.h"
#include "numeric/number.h"
#include "screen/graphics.h"
#include "vars/string_space.h"
#include "vars/variables.h"

namespace zz::io {

namespace {

// The floor of a single as an integer; magnitudes beyond 2^40 are cut
// there, which is far outside every record number.
int64_t FloorOfSingle(num::Single s) {
  if (s.IsZero()) return 0;
  bool negative = s.IsNegative();
  int shift = static_cast<int>(s.Exponent()) - 152;  // value = mantissa * 2^shift
  uint64_t mantissa = s.Mantissa();
  if (shift >= 0) {
    int64_t magnitude = shift > 16 ? (int64_t{1} << 40) : static_cast<int64_t>(mantissa << shift);
    return negative ? -magnitude : magnitude;
  }
  if (shift < -24) return negative ? -1 : 0;
  int64_t whole = static_cast<int64_t>(mantissa >> -shift);
  bool fraction = (mantissa & ((uint64_t{1} << -shift) - 1)) != 0;
  return negative ? -(whole + (fraction ? 1 : 0)) : whole;
}

// GET and PUT: [#]n [, r]. The number after the comma is turned into a
// record number here; the device checks its range.
void RandomStatement(Interpreter& in, bool put) {
  uint8_t c = in.CurrentChar();
  // GET ( and PUT ( move screen images.
  if (!in.OnConstant() && (c == '(' || c == '@' || c == token::kStep)) {
    put ? screen::StatementPutImage(in) : screen::StatementGetImage(in);
    return;
  }
  int number = FileNumberOperand(in);
  uint16_t block = RequireOpenFile(in, number);
  if (Fcb(in, block).mode() != kModeRandom) Fail(ErrorCode::BadFileMode);
  RandomTransfer t;
  t.put = put;
  if (in.CurrentChar() == ',') {
    in.NextChar();
    core::Value v = core::EvaluateExpression(in);
    core::ForceType(in, v, num::ValueType::Single);
    int64_t r = FloorOfSingle(v.number.s);
    // Zero and negative numbers name no record; neither does anything past
    // the 24 bits a record number has.
    t.record_given = true;
    t.record = r < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(r, 0x1000000));
  }
  RequireEnd(in);
  block = RequireOpenFile(in, number);
  const DeviceOps& ops = DeviceOfBlock(in, block);
  if (ops.random_transfer == nullptr) Fail(ErrorCode::BadFileMode);
  ops.random_transfer(in, block, t);
  EndOfStatementReset(in);
}

// LSET and RSET: v$ = x$, copied into v$'s characters in place.
void SetInPlace(Interpreter& in, bool right) {
  vars::VariableRef target = vars::FindVariable(in, vars::LookupMode::Normal);
  if (target.type != num::ValueType::String) Fail(ErrorCode::TypeMismatch);
  in.Expect(token::kEqual);
  uint16_t array_start = in.ArrayStart();
  uint16_t array_end = in.ArrayEnd();
  uint16_t source = core::EvaluateString(in);
  // A user function's parameter can create a variable while the value is
  // computed, which moves every array: follow an element that moved.
  if (in.ArrayStart() != array_start && target.address >= array_start && target.address < array_end) {
    target.address = static_cast<uint16_t>(target.address + (in.ArrayStart() - array_start));
  }
  vars::StringDescriptor v = vars::ReadDescriptor(in, target.address);
  if (v.length == 0) {
    vars::ReleaseTemp(in, source);
    return;
  }
  if (v.address >= in.TextStart() && v.address < in.VariableStart()) {
    // Characters in the program text (a literal assigned to the variable)
    // must never be changed: the variable gets its own copy first.
    uint16_t copy = vars::AllocateString(in, v.length);
    std::memmove(in.data + copy, in.data + v.address, v.length);
    v.address = copy;
    vars::WriteDescriptor(in, target.address, v);
  }
  vars::StringDescriptor x = vars::ReadDescriptor(in, source);
  uint8_t n = std::min(x.length, v.length);
  uint8_t fill = static_cast<uint8_t>(v.length - n);
  // The source may overlap the target (two FIELD layouts of one buffer).
  uint8_t bytes[255];
  for (uint8_t i = 0; i < n; ++i) bytes[i] = in.data[static_cast<uint16_t>(x.address + i)];
  uint16_t text = right ? static_cast<uint16_t>(v.address + fill) : v.address;
  uint16_t blanks = right ? v.address : static_cast<uint16_t>(v.address + n);
  for (uint8_t i = 0; i < n; ++i) in.data[static_cast<uint16_t>(text + i)] = bytes[i];
  for (uint8_t i = 0; i < fill; ++i) in.data[static_cast<uint16_t>(blanks + i)] = ' ';
  vars::ReleaseTemp(in, source);
}

// MKI$, MKS$, MKD$: the value, converted as CINT, CSNG or CDBL convert,
// as a string of its stored bytes.
void MakeImageString(Interpreter& in, void (*convert)(Interpreter&)) {
  convert(in);
  const num::Number& n = in.eval.acc.number;
  uint8_t image[8];
  num::StoreImage(n, image);
  in.eval.acc = core::Value::OfString(vars::MakeTempString(in, image, num::ImageSize(n.type)));
}

// CVI, CVS, CVD: the first bytes of the string as a stored value.
void ReadImageString(Interpreter& in, num::ValueType type) {
  core::RequireString(in.eval.acc);
  uint16_t d = in.eval.acc.descriptor;
  vars::StringDescriptor s = vars::ReadDescriptor(in, d);
  size_t size = num::ImageSize(type);
  if (s.length < size) Fail(ErrorCode::IllegalFunctionCall);
  uint8_t image[8];
  for (size_t i = 0; i < size; ++i) image[i] = in.data[static_cast<uint16_t>(s.address + i)];
  vars::ReleaseTemp(in, d);
  in.eval.acc = core::Value::Of(num::LoadImage(type, image));
}

}  // namespace

void StatementField(Interpreter& in) {
  int number = FileNumberOperand(in);
  uint16_t block = RequireOpenFile(in, number);
  if (Fcb(in, block).mode() != kModeRandom) Fail(ErrorCode::BadFileMode);
  uint32_t length = Fcb(in, block).Word(fcb::kRandomRecordLength);
  uint32_t offset = 0;
  while (in.CurrentChar() == ',') {
    in.NextChar();
    uint8_t width = core::EvaluateByte(in);
    if (!TakeLetters(in, "AS")) Fail(ErrorCode::SyntaxError);
    vars::VariableRef v = vars::FindVariable(in, vars::LookupMode::Normal);
    if (v.type != num::ValueType::String) Fail(ErrorCode::TypeMismatch);
    if (offset + width > length) Fail(ErrorCode::FieldOverflow);
    // A new variable moves the tables, not the block; the number finds it
    // wherever it is all the same.
    block = RequireOpenFile(in, number);
    vars::WriteDescriptor(in, v.address,
                          {width, static_cast<uint16_t>(block + fcb::kRecordBuffer + offset)});
    offset += width;
  }
  RequireEnd(in);
}

void StatementLset(Interpreter& in) { SetInPlace(in, false); }
void StatementRset(Interpreter& in) { SetInPlace(in, true); }
void StatementGet(Interpreter& in) { RandomStatement(in, false); }
void StatementPut(Interpreter& in) { RandomStatement(in, true); }

void FunctionMki(Interpreter& in) { MakeImageString(in, core::FunctionCint); }
void FunctionMks(Interpreter& in) { MakeImageString(in, core::FunctionCsng); }
void FunctionMkd(Interpreter& in) { MakeImageString(in, core::FunctionCdbl); }
void FunctionCvi(Interpreter& in) { ReadImageString(in, num::ValueType::Integer); }
void FunctionCvs(Interpreter& in) { ReadImageString(in, num::ValueType::Single); }
void FunctionCvd(Interpreter& in) { ReadImageString(in, num::ValueType::Double); }

void PadRandomRecord(Interpreter& in) {
  uint16_t stream = in.streams.current_file;
  if (stream == kConsoleStream || stream == kPrinterStream) return;
  Fcb f(in, stream);
  if (f.device_index() != kDiskDevice || f.mode() != kModeRandom) return;
  int length = f.Word(fcb::kRandomRecordLength);
  while (static_cast<int>(f.Word(fcb::kRecordBytesWritten)) < length - 2) PutChar(in, ' ');
}

}  // namespace zz::io
