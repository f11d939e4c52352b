/*
 * Implements the string functions and the MID$ statement on 3-byte descriptors in the DataArea.
 * The function entries take their operands from the accumulator or the program text, hand them to
 * helpers such as Extract, InstrOf and RepeatOf, and leave the result in the accumulator. New
 * strings follow one order: allocate, read the source descriptor, copy, release the operand, push
 * the result. That order matters because allocation may compact string space and move characters,
 * while a release only moves pointers and leaves the characters readable until the next
 * allocation.
 */
#include "vars/string_functions.h"

#include <algorithm>
#include <cstring>

#include "core/evaluator.h"
#include "core/interpreter.h"
#include "numeric/number_convert.h"
#include "vars/string_space.h"
#include "vars/variable_records.h"
#include "vars/variables.h"

namespace zz::vars {

namespace {

using core::Value;

void SetString(Interpreter& in, uint16_t descriptor) { in.eval.acc = Value::OfString(descriptor); }

// The c characters of s from offset o, or all of s when it is shorter
// than c, as a new temporary.
uint16_t Extract(Interpreter& in, uint16_t s, uint8_t o, uint8_t c) {
  uint8_t length = in.data[s];
  if (length < c) {
    o = 0;
    c = length;
  }
  uint16_t address = AllocateString(in, c);
  // Read only now, because AllocateString may have moved the source. The source is released before
  // the push so that the result can take over its temporary slot.
  StringDescriptor source = ReadDescriptor(in, s);
  CopyWithin(in, address, static_cast<uint16_t>(source.address + o), c);
  ReleaseTemp(in, s);
  return PushResult(in);
}

}  // namespace

uint16_t LeftOf(Interpreter& in, uint16_t s, uint8_t n) { return Extract(in, s, 0, n); }

uint16_t RightOf(Interpreter& in, uint16_t s, uint8_t n) {
  // With n larger than the length the offset wraps (3 - 5 gives 254), but Extract then resets it
  // to 0 and takes the whole string. With length 5 and n 2 the offset is 3.
  return Extract(in, s, static_cast<uint8_t>(in.data[s] - n), n);
}

uint16_t MidOf(Interpreter& in, uint16_t s, uint8_t p, uint8_t n) {
  uint8_t length = in.data[s];
  if (p > length) return Extract(in, s, 0, 0);
  // Limits n to what is left from p, because Extract would return the whole string for a count
  // above its length. Length 5, p 2 and n 255 give offset 1 and count 4.
  return Extract(in, s, static_cast<uint8_t>(p - 1), std::min<uint8_t>(n, static_cast<uint8_t>(length - p + 1)));
}

void FunctionLeft(Interpreter& in) {
  uint16_t s = in.eval.acc.descriptor;
  uint8_t n = in.eval.byte_argument;
  in.Expect(')');
  SetString(in, LeftOf(in, s, n));
}

void FunctionRight(Interpreter& in) {
  uint16_t s = in.eval.acc.descriptor;
  uint8_t n = in.eval.byte_argument;
  in.Expect(')');
  SetString(in, RightOf(in, s, n));
}

void FunctionMid(Interpreter& in) {
  uint16_t s = in.eval.acc.descriptor;
  uint8_t p = in.eval.byte_argument;
  if (p == 0) Fail(ErrorCode::IllegalFunctionCall);
  // 255 is the longest possible string, so without a third argument MidOf takes everything from p
  // on.
  uint8_t n = 255;
  if (in.CurrentChar() == ',') {
    in.NextChar();
    n = core::EvaluateByte(in);
  }
  in.Expect(')');
  SetString(in, MidOf(in, s, p, n));
}

void FunctionLen(Interpreter& in) {
  Value& a = in.eval.acc;
  core::RequireString(a);
  uint8_t length = in.data[a.descriptor];
  ReleaseTemp(in, a.descriptor);
  a = Value::Integer(length);
}

void FunctionAsc(Interpreter& in) {
  Value& a = in.eval.acc;
  core::RequireString(a);
  StringDescriptor s = ReadDescriptor(in, a.descriptor);
  // Released before the length check, so an empty temporary does not stay on the stack when the
  // call fails.
  ReleaseTemp(in, a.descriptor);
  if (s.length == 0) Fail(ErrorCode::IllegalFunctionCall);
  a = Value::Integer(in.data[s.address]);
}

void FunctionChr(Interpreter& in) {
  // The byte is taken before the argument is checked.
  uint16_t address = AllocateString(in, 1);
  // A full string space is therefore reported ahead of a bad argument.
  uint8_t code = core::ByteOf(in.eval.acc);
  in.data[address] = code;
  SetString(in, PushResult(in));
}

void FunctionSpace(Interpreter& in) { SetString(in, RepeatOf(in, core::ByteOf(in.eval.acc), ' ')); }

uint16_t RepeatOf(Interpreter& in, uint8_t n, uint8_t character) {
  uint16_t address = AllocateString(in, n);
  for (uint8_t i = 0; i < n; ++i) in.data[static_cast<uint16_t>(address + i)] = character;
  return PushResult(in);
}

void FunctionFre(Interpreter& in) {
  Value& a = in.eval.acc;
  if (a.IsString()) {
    // Released first, so that the argument itself does not survive the compaction and reduce the
    // count. A numeric argument reports the free bytes without compacting.
    ReleaseTemp(in, a.descriptor);
    CompactStrings(in);
  }
  uint16_t free_bytes = StringFreeBytes(in);
  // IntToSingle takes a signed word, so bit 15 is added separately: 40000 is converted as 7232 and
  // then raised by 32768.
  num::Single s = num::IntToSingle(static_cast<int16_t>(free_bytes & 0x7FFF));
  if (free_bytes & 0x8000) s = num::AddSingle(s, num::Single{0x90000000u}).value;  // + 32768
  a = Value::Of(num::Number(s));
}

int16_t InstrOf(Interpreter& in, uint8_t start, uint16_t s1, uint16_t s2) {
  StringDescriptor a = ReadDescriptor(in, s1);
  StringDescriptor b = ReadDescriptor(in, s2);
  // Reverse order of creation, since ReleaseTemp pops only the topmost temporary.
  ReleaseTemp(in, s2);
  ReleaseTemp(in, s1);
  if (start > a.length) return 0;
  if (b.length == 0) return start;
  if (uint32_t{a.address} + a.length <= 0x10000 && uint32_t{b.address} + b.length <= 0x10000) {
    // Neither wraps: scan for the first character, then compare.
    const uint8_t* hay = in.data + a.address;
    const uint8_t* needle = in.data + b.address;
    for (uint32_t i = start; i + b.length <= uint32_t{a.length} + 1;) {
      // Searches only the positions where all of b still fits, which keeps the comparison below
      // inside a. For "AC" in "ABAC" from i = 1 that is 3 positions; the hit at offset 0 fails, i
      // becomes 2, and the hit at offset 2 returns 3.
      const void* f = std::memchr(hay + i - 1, needle[0], a.length - b.length - i + 2);
      if (f == nullptr) return 0;
      uint32_t at = static_cast<uint32_t>(static_cast<const uint8_t*>(f) - hay);
      uint32_t k = 1;
      while (k < b.length && hay[at + k] == needle[k]) ++k;
      if (k == b.length) return static_cast<int16_t>(at + 1);
      i = at + 2;
    }
    return 0;
  }
  // A string that crosses the 64 KiB end is compared byte by byte, with each address wrapped to 16
  // bits.
  for (uint32_t i = start; i + b.length <= uint32_t{a.length} + 1; ++i) {
    bool match = true;
    for (uint8_t k = 0; k < b.length && match; ++k) {
      match = in.data[static_cast<uint16_t>(a.address + i - 1 + k)] == in.data[static_cast<uint16_t>(b.address + k)];
    }
    if (match) return static_cast<int16_t>(i);
  }
  return 0;
}

uint8_t FirstCharacter(Interpreter& in, uint16_t x) {
  StringDescriptor s = ReadDescriptor(in, x);
  ReleaseTemp(in, x);
  if (s.length == 0) Fail(ErrorCode::IllegalFunctionCall);
  return in.data[s.address];
}

void FunctionInstr(Interpreter& in) {
  in.Expect('(');
  Value v = core::EvaluateExpression(in);
  uint8_t start = 1;
  if (!v.IsString()) {
    start = core::ByteOf(v);
    if (start == 0) Fail(ErrorCode::IllegalFunctionCall);
    in.Expect(',');
    v = core::EvaluateExpression(in);
  }
  core::RequireString(v);
  uint16_t s1 = v.descriptor;
  in.Expect(',');
  uint16_t s2 = core::EvaluateString(in);
  in.Expect(')');
  in.eval.acc = Value::Integer(InstrOf(in, start, s1, s2));
}

void FunctionString(Interpreter& in) {
  in.Expect('(');
  uint8_t n = core::EvaluateByte(in);
  in.Expect(',');
  Value x = core::EvaluateExpression(in);
  uint8_t character = x.IsString() ? FirstCharacter(in, x.descriptor) : core::ByteOf(x);
  in.Expect(')');
  SetString(in, RepeatOf(in, n, character));
}

void StatementMid(Interpreter& in) {
  in.Expect('(');
  VariableRef v = FindVariable(in, LookupMode::Normal);
  if (v.type != ValueType::String) Fail(ErrorCode::TypeMismatch);
  StringDescriptor s = ReadDescriptor(in, v.address);
  if (s.length != 0 && s.address > in.TextStart() && s.address <= in.ArrayEnd()) {
    // A literal of the program text, shared without copying: the text
    // itself must never change.
    uint16_t address = AllocateString(in, s.length);
    s = ReadDescriptor(in, v.address);
    CopyWithin(in, address, s.address, s.length);
    WriteDescriptor(in, v.address, {s.length, address});
  }
  in.Expect(',');
  uint8_t p = core::EvaluateByte(in);
  if (p == 0) Fail(ErrorCode::IllegalFunctionCall);
  uint8_t n = 255;
  if (in.CurrentChar() == ',') {
    in.NextChar();
    n = core::EvaluateByte(in);
  }
  in.Expect(')');
  in.Expect(token::kEqual);
  uint16_t array_start = in.ArrayStart();
  uint16_t array_end = in.ArrayEnd();
  uint16_t x = core::EvaluateString(in);
  // Evaluating x may have moved the array area, and an array element moves with it: if the area
  // went from 5000 to 5010, a descriptor at 5100 is now at 5110. Simple variables lie below the
  // area and keep their address.
  if (in.ArrayStart() != array_start && v.address >= array_start && v.address < array_end) {
    v.address = static_cast<uint16_t>(v.address + (in.ArrayStart() - array_start));
  }
  StringDescriptor source = ReadDescriptor(in, x);
  ReleaseTemp(in, x);
  // Reached only after x has been evaluated and released; with n = 0 the start p is not compared
  // with the length.
  if (n == 0) return;
  // The target's characters may have moved while x was evaluated, so its descriptor is read again.
  s = ReadDescriptor(in, v.address);
  if (p > s.length) Fail(ErrorCode::IllegalFunctionCall);
  // The target keeps its length: with length 5, p 4, n 255 and a 6-byte source, only 2 bytes are
  // replaced.
  uint8_t count = std::min<uint8_t>(std::min<uint8_t>(n, static_cast<uint8_t>(s.length - p + 1)), source.length);
  CopyWithin(in, static_cast<uint16_t>(s.address + p - 1), source.address, count);
}

}  // namespace zz::vars
