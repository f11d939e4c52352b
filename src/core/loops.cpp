// FOR/NEXT and WHILE/WEND: the loop records on the emulated stack and the
// loop test. NEXT of the innermost loop is the hot path of most programs: it
// reads the ForFrame fields in place and allocates nothing.
#include "core/loops.h"

#include <cstring>

#include "core/control_frames.h"
#include "core/control_stack.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/loop_scan.h"
#include "core/text_scan.h"
#include "numeric/arith_single.h"
#include "numeric/number_convert.h"
#include "vars/variables.h"

namespace zz::core {

namespace {


// Four bytes at a time, as the variable's value is read and written
// elsewhere: two word accesses over a value just stored whole (or the
// reverse) would stall the store forwarding on every pass of a loop.
uint32_t ReadLong(const Interpreter& in, uint16_t at) {
  if (at > 0xFFFC) [[unlikely]] {
    return static_cast<uint32_t>(in.ReadWord(at)) |
           (static_cast<uint32_t>(in.ReadWord(static_cast<uint16_t>(at + 2))) << 16);
  }
  uint32_t v;
  std::memcpy(&v, in.data + at, 4);
  return v;
}

void WriteLong(Interpreter& in, uint16_t at, uint32_t v) {
  if (at > 0xFFFC) [[unlikely]] {
    in.WriteWord(at, static_cast<uint16_t>(v));
    in.WriteWord(static_cast<uint16_t>(at + 2), static_cast<uint16_t>(v >> 16));
    return;
  }
  std::memcpy(in.data + at, &v, 4);
}

// Whether the name at the text pointer is followed by a subscript.
bool NameHasSubscript(const Interpreter& in) {
  uint16_t p = in.exec.text_pointer;
  auto blank = [&](uint8_t c) { return c == ' ' || c == '\t' || c == '\n'; };
  auto name = [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'; };
  while (name(in.data[p]) || blank(in.data[p])) p = static_cast<uint16_t>(p + 1);
  uint8_t c = in.data[p];
  if (c == '%' || c == '!' || c == '#' || c == '$') {
    p = static_cast<uint16_t>(p + 1);
    while (blank(in.data[p])) p = static_cast<uint16_t>(p + 1);
    c = in.data[p];
  }
  return c == '(' || c == '[';
}

uint8_t StepSign(const num::Number& step) {
  if (step.IsZero()) return kStepZero;
  return step.IsNegative() ? kStepNegative : kStepPositive;
}

// A number converted to the loop's type: CINT for an integer loop, CSNG for
// a single one.
num::Number LoopValue(Interpreter& in, Value v, ValueType type) {
  ForceType(in, v, type);
  return v.number;
}

}  // namespace

// The loop test of the FOR record at `frame`, after the variable has been
// stepped (or set to its initial value): true when the loop has finished.
// When it has not, execution continues after the FOR statement.
bool LoopFinished(Interpreter& in, uint16_t frame) {
  uint16_t variable = in.ReadWord(static_cast<uint16_t>(frame + kForVariable));
  int8_t sign = static_cast<int8_t>(in.data[static_cast<uint16_t>(frame + kForStepSign)]);
  int c;
  if (in.data[static_cast<uint16_t>(frame + kForLoopType)] == kIntegerLoop) {
    int16_t v = static_cast<int16_t>(in.ReadWord(variable));
    int16_t limit = static_cast<int16_t>(in.ReadWord(static_cast<uint16_t>(frame + kForIntegerLimit)));
    c = (v > limit) - (v < limit);
  } else {
    num::Single v{ReadLong(in, variable)};
    num::Single limit{ReadLong(in, static_cast<uint16_t>(frame + kForSingleLimit))};
    c = num::CompareSingle(limit, v);
  }
  if (c == sign) return true;
  in.CurrentLine() = in.ReadWord(static_cast<uint16_t>(frame + kForLine));
  in.exec.text_pointer = in.ReadWord(static_cast<uint16_t>(frame + kForEnd));
  return false;
}

// v = v + step for the FOR record at `frame`. Kept out of line: inlined
// into NEXT, the single add spills its operands and stalls on reloading them.
[[gnu::noinline]] void StepVariable(Interpreter& in, uint16_t frame) {
  uint16_t variable = in.ReadWord(static_cast<uint16_t>(frame + kForVariable));
  if (in.data[static_cast<uint16_t>(frame + kForLoopType)] == kIntegerLoop) {
    int32_t v = static_cast<int16_t>(in.ReadWord(variable)) +
                static_cast<int16_t>(in.ReadWord(static_cast<uint16_t>(frame + kForIntegerStep)));
    if (v < -32768 || v > 32767) Fail(ErrorCode::Overflow);
    in.WriteWord(variable, static_cast<uint16_t>(v));
    return;
  }
  num::SingleResult r = num::AddSingle(num::Single{ReadLong(in, variable)},
                                       num::Single{ReadLong(in, static_cast<uint16_t>(frame + kForSingleStep))});
  if (r.fault != num::Fault::None) ReportFault(in, r.fault);
  WriteLong(in, variable, r.value.bits);
}

void ReplaceSameForLoop(Interpreter& in, uint16_t variable, uint16_t end) {
  // FrameKind's test with the stack's top read once: nothing moves it here.
  uint16_t stack_top = in.ReadWord(layout::kStackTop);
  for (uint16_t at = in.exec.stack_pointer;;) {
    uint8_t kind = at < stack_top ? in.data[static_cast<uint16_t>(at + 1)] : 0;
    if (kind == kForMarker) {
      if (in.ReadWord(static_cast<uint16_t>(at + kForVariable)) == variable &&
          in.ReadWord(static_cast<uint16_t>(at + kForEnd)) == end) {
        in.exec.stack_pointer = static_cast<uint16_t>(at + kForFrameSize);
        return;
      }
      at = static_cast<uint16_t>(at + kForFrameSize);
    } else if (kind == kWhileMarker) {
      at = static_cast<uint16_t>(at + kWhileFrameSize);
    } else {
      return;
    }
  }
}

uint16_t PushForFrame(Interpreter& in, uint16_t variable, ValueType type, const num::Number& limit,
                      const num::Number& step, uint16_t next_position, uint16_t end) {
  uint16_t line = in.CurrentLine();
  in.exec.stack_pointer = static_cast<uint16_t>(in.exec.stack_pointer - kForFrameSize);
  uint16_t frame = in.exec.stack_pointer;
  in.WriteWord(frame, static_cast<uint16_t>(kForMarker << 8));
  in.WriteWord(static_cast<uint16_t>(frame + kForVariable), variable);
  in.WriteWord(static_cast<uint16_t>(frame + kForNextPosition), next_position);
  in.data[static_cast<uint16_t>(frame + kForStepSign)] = StepSign(step);
  if (type == ValueType::Integer) {
    in.data[static_cast<uint16_t>(frame + kForLoopType)] = kIntegerLoop;
    WriteLong(in, static_cast<uint16_t>(frame + kForSingleStep), 0);
    in.WriteWord(static_cast<uint16_t>(frame + kForIntegerStep), static_cast<uint16_t>(step.i));
    in.WriteWord(static_cast<uint16_t>(frame + kForIntegerLimit), static_cast<uint16_t>(limit.i));
  } else {
    in.data[static_cast<uint16_t>(frame + kForLoopType)] = kSingleLoop;
    WriteLong(in, static_cast<uint16_t>(frame + kForSingleStep), step.s.bits);
    WriteLong(in, static_cast<uint16_t>(frame + kForSingleLimit), limit.s.bits);
  }
  in.WriteWord(static_cast<uint16_t>(frame + kForLine), line);
  in.WriteWord(static_cast<uint16_t>(frame + kForEnd), end);
  return frame;
}

void ForSkipped(Interpreter& in, uint16_t frame, uint16_t next_position) {
  in.exec.stack_pointer = static_cast<uint16_t>(frame + kForFrameSize);
  // Skipped: go on after this loop's name in the NEXT, closing any further
  // loops its list names.
  in.exec.text_pointer = next_position;
  uint8_t c = in.CurrentChar();
  if (Interpreter::IsEndOfStatement(c)) return;
  vars::FindVariable(in, vars::LookupMode::Normal);
  if (in.CurrentChar() != ',') return;
  in.NextChar();
  StatementNext(in);
}

void StatementFor(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  if (c < 'A' || c > 'Z' || NameHasSubscript(in)) Fail(ErrorCode::SyntaxError);
  vars::VariableRef v = vars::FindVariable(in, vars::LookupMode::Normal);
  in.Expect(token::kEqual);
  Value initial = EvaluateExpression(in);
  ForceType(in, initial, v.type);

  // This same FOR run again replaces its record and everything above it.
  uint16_t end = SkipStatement(in, CurrentTextPosition(in));
  ReplaceSameForLoop(in, v.address, end);

  CheckStackRoom(in, 8);
  in.CurrentChar();
  in.Expect(token::kTo);
  if (v.type != ValueType::Integer && v.type != ValueType::Single) Fail(ErrorCode::TypeMismatch);
  num::Number limit = LoopValue(in, EvaluateExpression(in), v.type);
  num::Number step = v.type == ValueType::Integer ? num::Number(int16_t{1})
                                                  : num::Number(num::IntToSingle(1));
  if (in.CurrentChar() == token::kStep) {
    in.NextChar();
    step = LoopValue(in, EvaluateExpression(in), v.type);
  }
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);

  LoopEnd next = ScanForLoopEnd(in, end, LoopKind::For);
  uint16_t frame = PushForFrame(in, v.address, v.type, limit, step, next.position, end);

  // The first test is the NEXT's, made with the initial value.
  StoreValue(in, v, initial);
  in.CurrentLine() = next.line;
  if (!LoopFinished(in, frame)) return;
  ForSkipped(in, frame, next.position);
}

void StatementNext(Interpreter& in) {
  for (;;) {
    uint16_t position = CurrentTextPosition(in);
    uint16_t key = 0;
    if (!Interpreter::IsEndOfStatement(in.CurrentChar())) {
      key = vars::FindVariable(in, vars::LookupMode::Normal).address;
    }
    FrameSearch found = FindForFrame(in, key);
    if (!found.found) Fail(ErrorCode::NextWithoutFor);
    uint16_t frame = found.at;
    in.exec.stack_pointer = frame;
    if (in.ReadWord(static_cast<uint16_t>(frame + kForNextPosition)) != position) {
      Fail(ErrorCode::NextWithoutFor);
    }
    StepVariable(in, frame);
    if (!LoopFinished(in, frame)) return;
    in.exec.stack_pointer = static_cast<uint16_t>(frame + kForFrameSize);
    if (in.CurrentChar() != ',') return;
    in.NextChar();
  }
}

namespace {

// The first record from `at` up that is not a FOR loop's.
uint16_t SkipForFrames(const Interpreter& in, uint16_t at) {
  while (FrameKind(in, at) == kForMarker) at = static_cast<uint16_t>(at + kForFrameSize);
  return at;
}

bool IsWhileFrameOf(const Interpreter& in, uint16_t at, uint16_t wend_position) {
  return FrameKind(in, at) == kWhileMarker &&
         in.ReadWord(static_cast<uint16_t>(at + kWhileWendPosition)) == wend_position;
}

}  // namespace

uint16_t FindWhileFrame(const Interpreter& in, uint16_t wend_position) {
  uint16_t at = SkipForFrames(in, in.exec.stack_pointer);
  if (!IsWhileFrameOf(in, at, wend_position)) Fail(ErrorCode::WendWithoutWhile);
  return at;
}

void EnterWhileLoop(Interpreter& in, uint16_t condition, uint16_t wend_position) {
  uint16_t at = SkipForFrames(in, in.exec.stack_pointer);
  if (IsWhileFrameOf(in, at, wend_position)) in.exec.stack_pointer = static_cast<uint16_t>(at + kWhileFrameSize);
  CheckStackRoom(in, 4);
  in.Push(in.CurrentLine());
  in.Push(condition);
  in.Push(wend_position);
  in.Push(static_cast<uint16_t>(kWhileMarker << 8 | kWhileMarker));
}

void LeaveWhileLoop(Interpreter& in, uint16_t wend_position, uint16_t wend_line) {
  in.CurrentLine() = wend_line;
  in.exec.stack_pointer = static_cast<uint16_t>(in.exec.stack_pointer + kWhileFrameSize);
  in.exec.text_pointer = wend_position;
  in.CurrentChar();
}

void StatementWhile(Interpreter& in) {
  uint16_t condition = CurrentTextPosition(in);
  LoopEnd wend = ScanForLoopEnd(in, condition, LoopKind::While);
  EnterWhileLoop(in, condition, wend.position);
  Value& v = EvaluateExpression(in);
  RequireNumber(v);
  if (!v.number.IsZero()) return;
  LeaveWhileLoop(in, wend.position, wend.line);
}

uint16_t WendPosition(const Interpreter& in, uint16_t end) {
  // Only blanks lie between the WEND token and the statement's end.
  uint16_t position = end;
  for (uint8_t b = in.data[static_cast<uint16_t>(position - 1)]; b == ' ' || b == '\t' || b == '\n';
       b = in.data[static_cast<uint16_t>(position - 1)]) {
    position = static_cast<uint16_t>(position - 1);
  }
  return position;
}

void WendAt(Interpreter& in, uint16_t position) {
  uint16_t at = FindWhileFrame(in, position);
  in.exec.stack_pointer = at;
  uint16_t wend_line = in.CurrentLine();
  uint16_t end = in.exec.text_pointer;
  in.CurrentLine() = in.ReadWord(static_cast<uint16_t>(at + kWhileLine));
  in.exec.text_pointer = in.ReadWord(static_cast<uint16_t>(at + kWhileCondition));
  Value& v = EvaluateExpression(in);
  RequireNumber(v);
  if (!v.number.IsZero()) return;
  in.CurrentLine() = wend_line;
  in.exec.stack_pointer = static_cast<uint16_t>(at + kWhileFrameSize);
  in.exec.text_pointer = end;
}

void StatementWend(Interpreter& in) {
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
  WendAt(in, WendPosition(in, in.exec.text_pointer));
}

}  // namespace zz::core
