/*
 * Nearly every function here takes a number from the Accumulator, in.eval.acc, and writes its
 * result over it, so the argument must be there before the call; VAL alone demands a string.
 * Faults of a calculation are reported and error numbers become a BasicError. Functions that yield
 * text build it in a local buffer or string, then make a temporary whose descriptor becomes the
 * Accumulator's value.
 */
#include "core/functions.h"

#include "core/evaluator.h"
#include "core/interpreter.h"
#include "numeric/math_functions.h"
#include "numeric/number_convert.h"
#include "numeric/number_text.h"
#include "vars/string_space.h"

namespace zz::core {

namespace {

// Returns a reference to the Accumulator itself, not a copy, so a caller must finish reading the
// argument before it stores the result. A string raises "Type mismatch" here.
Value& Argument(Interpreter& in) {
  RequireNumber(in.eval.acc);
  return in.eval.acc;
}

// The fault is reported before any error is thrown. The result is stored last, so the Accumulator
// still holds the argument when an error leaves.
void SetResult(Interpreter& in, const num::NumberResult& r) {
  if (r.fault != num::Fault::None) ReportFault(in, r.fault);
  if (r.error != 0) throw BasicError(static_cast<uint8_t>(r.error));
  in.eval.acc = Value::Of(r.value);
}

void Math(Interpreter& in, num::MathFunction f) {
  SetResult(in, num::ApplyMathFunction(f, Argument(in).number, in.options.double_math));
}

void SetText(Interpreter& in, const std::string& text) {
  in.eval.acc = Value::OfString(vars::MakeTempString(in, text.data(), text.size()));
}

}  // namespace

void FunctionSgn(Interpreter& in) {
  in.eval.acc = Value::Integer(static_cast<int16_t>(num::Sign(Argument(in).number)));
}

void FunctionInt(Interpreter& in) { in.eval.acc = Value::Of(num::IntNumber(Argument(in).number)); }

void FunctionAbs(Interpreter& in) { in.eval.acc = Value::Of(num::Abs(Argument(in).number)); }

void FunctionFix(Interpreter& in) { in.eval.acc = Value::Of(num::FixNumber(Argument(in).number)); }

void FunctionCint(Interpreter& in) { in.eval.acc = Value::Integer(IntegerOf(Argument(in))); }

void FunctionCsng(Interpreter& in) {
  num::SingleResult r = num::ToSingle(Argument(in).number);
  if (r.fault != num::Fault::None) ReportFault(in, r.fault);
  in.eval.acc = Value::Of(num::Number(r.value));
}

void FunctionCdbl(Interpreter& in) { in.eval.acc = Value::Of(num::Number(num::ToDouble(Argument(in).number))); }

void FunctionSqr(Interpreter& in) { Math(in, num::MathFunction::Sqr); }
void FunctionSin(Interpreter& in) { Math(in, num::MathFunction::Sin); }
void FunctionLog(Interpreter& in) { Math(in, num::MathFunction::Log); }
void FunctionExp(Interpreter& in) { Math(in, num::MathFunction::Exp); }
void FunctionCos(Interpreter& in) { Math(in, num::MathFunction::Cos); }
void FunctionTan(Interpreter& in) { Math(in, num::MathFunction::Tan); }
void FunctionAtn(Interpreter& in) { Math(in, num::MathFunction::Atn); }

void FunctionRnd(Interpreter& in) {
  // The evaluator has made the argument a single (RND alone is RND(1)).
  num::Single arg = Argument(in).number.s;
  in.eval.acc = Value::Of(num::Number(num::Rnd(in.eval.random, arg)));
}

void FunctionStr(Interpreter& in) {
  char text[40];
  size_t n = num::WriteNumber(Argument(in).number, text);
  in.eval.acc = Value::OfString(vars::MakeTempString(in, text, n));
}

void FunctionVal(Interpreter& in) {
  Value& a = in.eval.acc;
  RequireString(a);
  vars::StringDescriptor s = vars::ReadDescriptor(in, a.descriptor);
  vars::ReleaseTemp(in, a.descriptor);
  // An empty string gives integer 0 at once, before any byte is borrowed for the terminator.
  if (s.length == 0) {
    a = Value::Integer(0);
    return;
  }
  // The text is ended by a zero byte for the conversion; the error routine
  // puts the byte back should the conversion raise an error.
  ExecState& x = in.exec;
  // For three characters at 8000h the borrowed byte is the one at 8003h. It lies outside the
  // string, so its address and old value are saved before the zero is written.
  x.terminator_address = static_cast<uint16_t>(s.address + s.length);
  x.terminator_saved = in.data[x.terminator_address];
  x.terminator_active = true;
  in.data[x.terminator_address] = 0;
  x.overflow_report_mode = 1;
  num::ReadResult r = num::Val(in.data + s.address, s.length);
  if (r.fault != num::Fault::None) ReportFault(in, r.fault);
  // The mode as the conversion and ReportFault left it must be kept before the next line sets it
  // back to 0.
  in.eval.last_conversion_report = x.overflow_report_mode;
  x.overflow_report_mode = 0;
  in.data[x.terminator_address] = x.terminator_saved;
  x.terminator_active = false;
  // The error waits until the borrowed byte is back and terminator_active is cleared, which leaves
  // the error routine nothing to undo.
  if (r.error != 0) throw BasicError(static_cast<uint8_t>(r.error));
  a = Value::Of(r.value);
}

void FunctionHex(Interpreter& in) {
  num::PatternResult p = num::BitPattern(Argument(in).number);
  if (p.error != 0) throw BasicError(static_cast<uint8_t>(p.error));
  SetText(in, num::HexText(p.value));
}

void FunctionOct(Interpreter& in) {
  num::PatternResult p = num::BitPattern(Argument(in).number);
  if (p.error != 0) throw BasicError(static_cast<uint8_t>(p.error));
  SetText(in, num::OctText(p.value));
}

}  // namespace zz::core
