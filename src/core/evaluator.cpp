/*
 * Evaluates expressions straight from the tokenized program text and moves values in and out of
 * variables. The public Evaluate functions try a compiled form first and otherwise run Eval, which
 * applies operators by precedence to values that Operand reads; Operand calls back into Eval for
 * parentheses, signs and function arguments. Results are left in the shared accumulator,
 * in.eval.acc, which the next evaluation overwrites. The text pointer is the other shared state:
 * each step leaves it on the first character it did not use. Errors leave by exception, while
 * arithmetic faults go through ReportFault and may let evaluation go on.
 */
#include "core/evaluator.h"

#include <cstring>

#include "core/compiled_expression.h"
#include "core/control_stack.h"
#include "core/data_area.h"
#include "core/dispatch.h"
#include "core/errors.h"
#include "core/evaluator_internal.h"
#include "core/interpreter.h"
#include "core/user_functions.h"
#include "io/stream.h"
#include "numeric/math_functions.h"
#include "numeric/number_convert.h"
#include "numeric/number_text.h"
#include "numeric/number_ops.h"
#include "vars/string_functions.h"
#include "vars/string_space.h"
#include "vars/variable_records.h"

namespace zz::core {

namespace {

using namespace detail;

// Tokens of functions that Operand passes to SelfParsedFunction, because their handlers read any
// arguments themselves.
constexpr uint8_t kInput = 0x85;
constexpr uint8_t kScreen = 0xC8;
constexpr uint8_t kVarptr = 0xDA;
constexpr uint8_t kCsrlin = 0xDB;
constexpr uint8_t kPoint = 0xDC;
constexpr uint8_t kInkey = 0xDE;

// How deep evaluations may nest on the host stack, whatever the emulated
// stack allows (CLEAR can make that one nearly 64 KiB).
constexpr uint16_t kMaxNesting = 1200;

class NestingGuard {
 public:
  explicit NestingGuard(Interpreter& in) : in_(in) {
    // A throwing constructor never gets its destructor run, so the count is taken back by hand
    // before Fail. Once construction succeeds, the destructor restores the count even when an
    // error unwinds through Eval.
    if (++in_.eval.nesting > kMaxNesting) {
      --in_.eval.nesting;
      Fail(ErrorCode::OutOfMemory);
    }
  }
  ~NestingGuard() { --in_.eval.nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  Interpreter& in_;
};

// The emulated stack grows downwards in two-byte words, so reserving 2 words lowers the pointer by
// 4. Nothing is written there: the operands live in host variables, and the lowered pointer only
// makes nested room checks count the space. Each Reserve needs an Unreserve of the same size on
// the normal path.
void Reserve(Interpreter& in, uint16_t words) {
  in.exec.stack_pointer = static_cast<uint16_t>(in.exec.stack_pointer - 2 * words);
}
void Unreserve(Interpreter& in, uint16_t words) {
  in.exec.stack_pointer = static_cast<uint16_t>(in.exec.stack_pointer + 2 * words);
}

[[noreturn]] void RaiseCode(int code) { throw BasicError(static_cast<uint8_t>(code)); }

// The outcome of a library operation: its fault reported first, then its
// error raised.
Value Finish(Interpreter& in, const num::NumberResult& r) {
  // With an error trap set, ReportFault throws and the lines below never run. Without one it
  // returns, and the value the library supplied for the faulty operation is used.
  if (r.fault != num::Fault::None) ReportFault(in, r.fault);
  if (r.error != 0) RaiseCode(r.error);
  return Value::Of(r.value);
}

Value ConstantValue(const ConstantCache& k) {
  // The type number is also the size in bytes of the stored value, 4 for single and 8 for double;
  // other types are read as a 16-bit integer.
  switch (k.type) {
    case 4: {
      uint32_t bits;
      std::memcpy(&bits, k.value, 4);
      return Value::Of(num::Number::Sng(bits));
    }
    case 8: {
      uint64_t bits;
      std::memcpy(&bits, k.value, 8);
      return Value::Of(num::Number::Dbl(bits));
    }
    default:
      return Value::Integer(static_cast<int16_t>(k.Word()));
  }
}

// Declared ahead because the two call each other: Operand needs Eval for whatever is nested inside
// an operand.
Value Eval(Interpreter& in, uint8_t level);
Value Operand(Interpreter& in);

Value LineConstant(Interpreter& in, const ConstantCache& k) {
  uint16_t number = k.Word();
  // A followed pointer addresses the terminator byte before the line, so the number lies 3 bytes
  // on: 1 for the terminator and 2 for the link. The result is a single because line numbers above
  // 32767 do not fit a signed integer.
  if (k.token == token::kLinePointer) number = in.ReadWord(static_cast<uint16_t>(number + 3));
  return Value::Of(UnsignedSingle(number));
}

Value NumberFromText(Interpreter& in) {
  uint16_t p = in.exec.text_pointer;
  // The size passed runs to the end of the 64 KiB memory, so the reader cannot run past it.
  num::ReadResult r = ReadNumberText(in, in.data + p, 0x10000u - p, num::ReadMode::Smallest, false);
  if (r.error != 0) RaiseCode(r.error);
  if (r.length == 0) Fail(ErrorCode::SyntaxError);
  in.exec.text_pointer = static_cast<uint16_t>(p + r.length);
  // Called for its effect on the text pointer, not its result: Eval reads the next operator byte
  // directly from there.
  in.CurrentChar();
  return Value::Of(r.value);
}

Value RadixFromText(Interpreter& in) {
  uint16_t p = in.exec.text_pointer;
  num::ReadResult r = num::ReadRadixConstant(in.data + p, 0x10000u - p, false);
  if (r.error != 0) RaiseCode(r.error);
  // With no digits read, the pointer still steps over the "&", so evaluation moves on instead of
  // meeting the same character again.
  in.exec.text_pointer = static_cast<uint16_t>(p + (r.length == 0 ? 1 : r.length));
  in.CurrentChar();
  return Value::Of(r.value);
}

Value Negation(const Value& v) {
  RequireNumber(v);
  return Value::Of(num::Negate(v.number));
}

// A 0xFF function token at the text pointer.
Value FunctionCall(Interpreter& in) {
  uint16_t p = in.exec.text_pointer;
  uint8_t second = in.data[static_cast<uint16_t>(p + 1)];
  // This range check is also what keeps the table index below within bounds.
  if (second < kFirstFunction || second > kLastFunction) Fail(ErrorCode::SyntaxError);
  in.exec.text_pointer = static_cast<uint16_t>(p + 1);
  uint8_t c = in.NextChar();
  FunctionHandler handler = kFunctionTable[second - kFirstFunction];
  Value& acc = in.eval.acc;
  if (second <= 0x83) {  // LEFT$ RIGHT$ MID$
    in.Expect('(');
    // The string is held in a local because EvaluateByte leaves its own result in acc; only
    // afterwards do both go where the handler looks. The closing parenthesis is not read here, so
    // the handler must deal with the rest of the argument list.
    Value s = Eval(in, 0);
    RequireString(s);
    in.Expect(',');
    uint8_t n = EvaluateByte(in);
    acc = s;
    in.eval.byte_argument = n;
  } else if (second == 0x88 && c != '(') {  // RND alone counts as RND(1)
    acc = Value::Of(num::Number(num::IntToSingle(1)));
  } else {
    in.Expect('(');
    acc = Eval(in, 0);
    in.Expect(')');
    // Math functions get a single unless double math is on and the argument is already a double.
    // RND (0x88) gets a single even then. A string argument also enters this branch and fails in
    // RequireNumber.
    if (IsMathFunction(second) &&
        !(in.options.double_math && acc.type() == ValueType::Double && second != 0x88)) {
      RequireNumber(acc);
      num::SingleResult r = num::ToSingle(acc.number);
      if (r.fault != num::Fault::None) ReportFault(in, r.fault);
      acc = Value::Of(num::Number(r.value));
    }
  }
  // Mode 1 lets the handler report one fault at most, since SoftOverflow then switches to 2.
  in.exec.overflow_report_mode = 1;
  handler(in);
  return in.eval.acc;
}

// A function that reads its own arguments from the character after its token.
Value SelfParsedFunction(Interpreter& in, FunctionHandler handler) {
  in.NextChar();
  handler(in);
  return in.eval.acc;
}

// A constant token at p of the text, decoded where it lies; the text
// pointer moves to the character after it. False if p holds none.
bool RawConstant(Interpreter& in, uint16_t p, Value& v) {
  const uint8_t* d = in.data;
  uint8_t t = d[p];
  // Words are stored low byte first. The casts make addresses wrap at 64 KiB, so a constant at the
  // very top of memory cannot index beyond it.
  auto word = [d, p] { return static_cast<uint16_t>(d[static_cast<uint16_t>(p + 1)] | (d[static_cast<uint16_t>(p + 2)] << 8)); };
  uint16_t after;
  if (t >= 0x11 && t <= 0x1B) {
    // The small integers 0 to 10 are one-byte tokens: 0x11 is 0 and 0x1B is 10.
    v = Value::Integer(static_cast<int16_t>(t - 0x11));
    after = static_cast<uint16_t>(p + 1);
  } else {
    switch (t) {
      case token::kByteInteger:
        v = Value::Integer(d[static_cast<uint16_t>(p + 1)]);
        after = static_cast<uint16_t>(p + 2);
        break;
      case token::kInteger:
      case token::kHex:
      case token::kOctal:
        // The word is taken as a signed pattern, so hex FFFF becomes -1.
        v = Value::Integer(static_cast<int16_t>(word()));
        after = static_cast<uint16_t>(p + 3);
        break;
      case token::kSingle: {
        uint32_t bits = 0;
        // Reading from the last byte back to the first leaves the byte after the token lowest in
        // the pattern. The token and its 4 bytes make the step of 5 below; a double takes 9 the
        // same way.
        for (int i = 4; i >= 1; --i) bits = (bits << 8) | d[static_cast<uint16_t>(p + i)];
        v = Value::Of(num::Number::Sng(bits));
        after = static_cast<uint16_t>(p + 5);
        break;
      }
      case token::kDouble: {
        uint64_t bits = 0;
        for (int i = 8; i >= 1; --i) bits = (bits << 8) | d[static_cast<uint16_t>(p + i)];
        v = Value::Of(num::Number::Dbl(bits));
        after = static_cast<uint16_t>(p + 9);
        break;
      }
      case token::kLineNumber:
      case token::kLinePointer: {
        // A local cache lets LineConstant be reused without disturbing in.exec.constant.
        ConstantCache k;
        k.token = t;
        k.value[0] = d[static_cast<uint16_t>(p + 1)];
        k.value[1] = d[static_cast<uint16_t>(p + 2)];
        v = LineConstant(in, k);
        after = static_cast<uint16_t>(p + 3);
        break;
      }
      default:
        return false;
    }
  }
  in.exec.text_pointer = after;
  in.CurrentChar();
  return true;
}

Value Operand(Interpreter& in) {
  uint16_t p = in.exec.text_pointer;
  uint8_t c = in.data[p];
  if (c <= ' ') {
    // The marker is compared with the address, not with the byte: the fetch parks the text pointer
    // there when it has decoded a constant into in.exec.constant. The value must be copied out
    // before NextChar, which may decode another constant into the same cache.
    if (p == layout::kConstantMarker) {
      // A constant the fetch has decoded already.
      const ConstantCache& k = in.exec.constant;
      Value v = (k.token == token::kLineNumber || k.token == token::kLinePointer) ? LineConstant(in, k)
                                                                                   : ConstantValue(k);
      in.NextChar();
      return v;
    }
    while (c == ' ' || c == '\t' || c == '\n') c = in.data[++p];
    Value v;
    if (RawConstant(in, p, v)) return v;
    // Neither a blank nor a constant is left at p, so the pointer catches up with the skipped
    // blanks before the cases below use it.
    in.exec.text_pointer = p;
  }
  if (c >= 'A' && c <= 'Z') {
    vars::VariableRef ref = vars::FindVariable(in, vars::LookupMode::ExpressionRead);
    return LoadValue(in, ref);
  }
  switch (c) {
    // The text ended where an operand was due, as in "1+" at the end of a statement.
    case 0:
    case ':':
      Fail(ErrorCode::MissingOperand);
    case '"': {
      uint16_t end;
      // MakeLiteral yields a descriptor and sets end to where the text goes on, so the pointer has
      // to be moved here.
      uint16_t d = vars::MakeLiteral(in, in.exec.text_pointer, '"', '"', end);
      in.exec.text_pointer = end;
      in.CurrentChar();
      return Value::OfString(d);
    }
    case '(': {
      in.NextChar();
      // Level 0 lets even the weakest operator be taken up to the closing parenthesis, whatever
      // level surrounds it.
      Value v = Eval(in, 0);
      in.Expect(')');
      return v;
    }
    // A leading plus does nothing and checks no type, so it may stand before a string as well.
    case token::kPlus:
      ++in.exec.text_pointer;
      return Operand(in);
    case token::kMinus:
      ++in.exec.text_pointer;
      // Operators that bind tighter than kNegationLevel are applied before the sign; weaker ones
      // are left for the calling Eval.
      return Negation(Eval(in, kNegationLevel));
    case kNot: {
      ++in.exec.text_pointer;
      Value v = Eval(in, kNotLevel);
      // The complement works on the 16-bit integer, so NOT 0 is -1 and NOT 5 is -6. This makes NOT
      // turn a true relation, -1, into 0.
      return Value::Integer(static_cast<int16_t>(~IntegerOf(v)));
    }
    case '&':
      return RadixFromText(in);
    case token::kFn:
      in.NextChar();
      return CallUserFunction(in);
    case kErr:
      in.NextChar();
      return Value::Integer(in.ErrorNumber());
    case kErl:
      in.NextChar();
      // An unsigned single keeps line numbers above 32767 from showing as negative.
      return Value::Of(UnsignedSingle(in.ErrorLineNumber()));
    case kInstr:
      in.NextChar();
      vars::FunctionInstr(in);
      return in.eval.acc;
    case kStringFunction:
      in.NextChar();
      vars::FunctionString(in);
      return in.eval.acc;
    case kInput: return SelfParsedFunction(in, kInputFunction);
    case kScreen: return SelfParsedFunction(in, kScreenFunction);
    case token::kUsr: return SelfParsedFunction(in, kUsrFunction);
    case kVarptr: return SelfParsedFunction(in, kVarptrFunction);
    case kCsrlin: return SelfParsedFunction(in, kCsrlinFunction);
    case kPoint: return SelfParsedFunction(in, kPointFunction);
    case kInkey: return SelfParsedFunction(in, kInkeyFunction);
    case token::kPrefixFF:
      return FunctionCall(in);
    case token::kPrefixFD: {
      uint16_t p = in.exec.text_pointer;
      uint8_t second = in.data[static_cast<uint16_t>(p + 1)];
      // As with 0xFF tokens, the check guards the table index. These functions take exactly one
      // argument in parentheses, passed in acc with its type unchecked.
      if (second < kFirstSecondFunction || second > kLastSecondFunction) Fail(ErrorCode::SyntaxError);
      in.exec.text_pointer = static_cast<uint16_t>(p + 1);
      in.NextChar();
      in.Expect('(');
      in.eval.acc = Eval(in, 0);
      in.Expect(')');
      in.exec.overflow_report_mode = 1;
      kSecondFunctionTable[second - kFirstSecondFunction](in);
      return in.eval.acc;
    }
    case token::kPrefixFE: {
      uint16_t p = in.exec.text_pointer;
      uint8_t second = in.data[static_cast<uint16_t>(p + 1)];
      if (second >= kFirstSecondStatement && second <= kLastSecondStatement) {
        // The table is indexed by statement token, and a null slot marks one that cannot be used
        // as a function, which ends in "Syntax error".
        FunctionHandler h = kSecondTokenFunctionTable[second - kFirstSecondStatement];
        if (h != nullptr) {
          in.exec.text_pointer = static_cast<uint16_t>(p + 1);
          return SelfParsedFunction(in, h);
        }
      }
      Fail(ErrorCode::SyntaxError);
    }
    default:
      // Numbers still spelled out as characters, not stored as constant tokens, are read here.
      if ((c >= '0' && c <= '9') || c == '.') return NumberFromText(in);
      Fail(ErrorCode::SyntaxError);
  }
}


// Precedence climbing: level is the strength of the operator to the left, and the loop takes only
// operators stronger than it. The right side is evaluated at the operator's own strength, so equal
// ones group to the left: in 8-3-2 the inner call returns 3 on seeing the second minus, and the
// loop makes 5, then 3.
Value Eval(Interpreter& in, uint8_t level) {
  NestingGuard guard(in);
  // The quick test avoids a call in the usual case; CheckStackRoom is left to deal with a
  // shortage. It must come before Reserve, which checks nothing itself.
  if (!HasStackRoom(in.ReadWord(layout::kStackLimit), in.exec.stack_pointer, 1)) CheckStackRoom(in, 1);
  Reserve(in, 1);
  Value left = Operand(in);
  // A function in the operand may have left mode 1 or 2 behind; 0 makes the operators below report
  // each of their faults.
  in.exec.overflow_report_mode = 0;
  for (;;) {
    uint8_t c = in.data[in.exec.text_pointer];
    // Any byte that is not an operator ends the expression without an error; the caller decides
    // whether it may stand there.
    if (c < kFirstOperator || c > kLastOperator) break;
    if (c <= token::kLess) {
      // A run of relation tokens: ">" 1, "=" 2, "<" 4.
      if (level >= kRelationLevel) break;
      uint8_t mask = 0;
      uint16_t p = in.exec.text_pointer;
      do {
        // Each relation token sets its own bit, so their order is free and a repeated one is an
        // error. "<=" and "=<" both give 4 + 2 = 6, and equal operands, with outcome 2, make
        // either of them true.
        uint8_t bit = static_cast<uint8_t>(1u << (c - kFirstOperator));
        if (mask & bit) Fail(ErrorCode::SyntaxError);
        mask |= bit;
        // Blanks may stand between the tokens of a relation.
        do c = in.data[++p]; while (c == ' ' || c == '\t' || c == '\n');
      } while (c >= kFirstOperator && c <= token::kLess);
      in.exec.text_pointer = p;
      uint16_t saved = SavedOperandWords(left.type());
      Reserve(in, saved);
      Value right = Eval(in, kRelationLevel);
      Unreserve(in, saved);
      int cmp;
      if (left.IsString()) {
        RequireString(right);
        cmp = vars::CompareStrings(in, left.descriptor, right.descriptor);
      } else {
        RequireNumber(right);
        cmp = num::CompareNumbers(left.number, right.number);
      }
      uint8_t outcome = cmp > 0 ? 4 : cmp == 0 ? 2 : 1;
      // True is -1, with all bits set, so that AND, OR and NOT work on relation results both
      // bitwise and logically.
      left = Value::Integer((mask & outcome) ? -1 : 0);
      continue;
    }
    if (c == token::kPlus && left.IsString()) {
      // Concatenation binds before any precedence.
      ++in.exec.text_pointer;
      // Only one operand is read, not a whole expression, so "A"+"B"="AB" joins first and then
      // compares.
      Value right = Operand(in);
      in.exec.overflow_report_mode = 0;
      RequireString(right);
      left = Value::OfString(vars::Concatenate(in, left.descriptor, right.descriptor));
      continue;
    }
    uint8_t precedence = kPrecedence[c - kFirstOperator];
    // Equal strength stops here too, which is what gives grouping from the left, also for "^":
    // 2^3^2 is 8^2, or 64.
    if (level >= precedence) break;
    ++in.exec.text_pointer;
    if (c == 0xED) {  // "^"
      bool double_math = in.options.double_math;
      RequireNumber(left);
      if (!double_math) {
        // The left side is converted before its stack size is worked out, so the space reserved
        // matches the type actually kept.
        num::SingleResult s = num::ToSingle(left.number);
        if (s.fault != num::Fault::None) ReportFault(in, s.fault);
        left = Value::Of(num::Number(s.value));
      }
      uint16_t saved = SavedOperandWords(left.type());
      Reserve(in, saved);
      Value right = Eval(in, precedence);
      Unreserve(in, saved);
      RequireNumber(right);
      in.exec.overflow_report_mode = 1;
      left = Finish(in, num::Power(left.number, right.number, double_math));
      in.exec.overflow_report_mode = 0;
      continue;
    }
    if (c >= 0xEE) {  // AND OR XOR EQV IMP MOD "\"
      // Converting the left side first means its type or range error is raised before anything on
      // the right is evaluated.
      int16_t a = IntegerOf(left);
      Reserve(in, 2);
      Value right = Eval(in, precedence);
      Unreserve(in, 2);
      int16_t b = IntegerOf(right);
      switch (c) {
        case 0xEE: left = Value::Integer(static_cast<int16_t>(a & b)); break;
        case 0xEF: left = Value::Integer(static_cast<int16_t>(a | b)); break;
        case 0xF0: left = Value::Integer(static_cast<int16_t>(a ^ b)); break;
        case 0xF1: left = Value::Integer(static_cast<int16_t>(~(a ^ b))); break;
        // IMP is false only in bits where a is 1 and b is 0: 6 IMP 3 gives -5, with just bit 2
        // clear.
        case 0xF2: left = Value::Integer(static_cast<int16_t>(~a | b)); break;
        // Unlike the bitwise cases, MOD and "\" can fail on a zero divisor, so their results pass
        // through Finish.
        case 0xF3: left = Finish(in, num::IntModulo(a, b)); break;
        default: left = Finish(in, num::IntDivide(a, b)); break;
      }
      continue;
    }
    // + - * /
    if (left.IsString()) Fail(ErrorCode::TypeMismatch);
    uint16_t saved = SavedOperandWords(left.type());
    Reserve(in, saved);
    Value right = Eval(in, precedence);
    Unreserve(in, saved);
    if (right.IsString()) Fail(ErrorCode::TypeMismatch);
    // Two integers take a short path for plus, minus and times, where each continue goes on with
    // the operator loop. Division breaks out to the general arithmetic instead, so 7/2 is not cut
    // to an integer.
    if (left.number.IsInteger() && right.number.IsInteger()) {
      int16_t a = left.number.i, b = right.number.i;
      switch (c) {
        case token::kPlus: left = Value::Of(num::AddInteger(a, b)); continue;
        case token::kMinus: left = Value::Of(num::SubInteger(a, b)); continue;
        case 0xEB: left = Value::Of(num::MulInteger(a, b)); continue;
        default: break;
      }
    }
    num::ArithOp op = c == token::kPlus    ? num::ArithOp::Add
                      : c == token::kMinus ? num::ArithOp::Subtract
                      : c == 0xEB          ? num::ArithOp::Multiply
                                           : num::ArithOp::Divide;
    left = Finish(in, num::Arithmetic(op, left.number, right.number));
  }
  Unreserve(in, 1);
  return left;
}

}  // namespace

Value& EvaluateExpression(Interpreter& in) {
  // The compiled form is tried only outside user functions. When it declines, Eval reads the same
  // text from the start. The returned reference is to the accumulator, so a caller must copy the
  // value before evaluating anything else.
  if (in.eval.function_depth == 0 && RunCompiledExpression(in, in.eval.acc)) return in.eval.acc;
  in.eval.acc = Eval(in, 0);
  return in.eval.acc;
}

Value& EvaluateOperand(Interpreter& in) {
  // Stops after one operand and leaves any operator that follows unread.
  in.eval.acc = Operand(in);
  return in.eval.acc;
}

Value& EvaluateAfter(Interpreter& in, uint8_t expected) {
  in.CurrentChar();
  in.Expect(expected);
  return EvaluateExpression(in);
}

Value& EvaluateParenthesized(Interpreter& in) {
  in.CurrentChar();
  in.Expect('(');
  EvaluateExpression(in);
  in.Expect(')');
  return in.eval.acc;
}

int16_t EvaluateInteger(Interpreter& in) { return IntegerOf(EvaluateExpression(in)); }

uint8_t EvaluateByte(Interpreter& in) { return ByteOf(EvaluateExpression(in)); }

uint16_t EvaluateUnsignedWord(Interpreter& in) {
  Value& v = EvaluateExpression(in);
  RequireNumber(v);
  // The signed integer is reread as unsigned, so -1 becomes 65535. Other numbers go through
  // BitPattern, whose error is raised if they do not fit.
  if (v.number.IsInteger()) return static_cast<uint16_t>(v.number.i);
  num::PatternResult p = num::BitPattern(v.number);
  if (p.error != 0) RaiseCode(p.error);
  return p.value;
}

uint16_t EvaluateString(Interpreter& in) {
  Value& v = EvaluateExpression(in);
  RequireString(v);
  // This is the address of a descriptor, not of the characters, and it may be a variable's own
  // descriptor or a temporary one.
  return v.descriptor;
}

void RequireString(const Value& v) {
  if (!v.IsString()) Fail(ErrorCode::TypeMismatch);
}

void RequireNumber(const Value& v) {
  if (v.IsString()) Fail(ErrorCode::TypeMismatch);
}

int16_t IntegerOf(const Value& v) {
  // An integer cannot be a string, so the commonest type returns before any check or conversion.
  if (v.number.IsInteger()) return v.number.i;
  RequireNumber(v);
  num::IntResult r = num::ToInteger(v.number);
  if (r.error != 0) RaiseCode(r.error);
  return r.value;
}

uint8_t ByteOf(const Value& v) {
  int16_t i = IntegerOf(v);
  // Both 0 and 255 are accepted; -1 and 256 are an illegal function call. A number too large for
  // an integer fails earlier, in IntegerOf.
  if (i < 0 || i > 255) Fail(ErrorCode::IllegalFunctionCall);
  return static_cast<uint8_t>(i);
}

void ForceType(Interpreter& in, Value& v, ValueType t) {
  // Strings and numbers never convert into each other; a mismatch is an error in both directions.
  if (t == ValueType::String) {
    RequireString(v);
    return;
  }
  RequireNumber(v);
  if (v.type() == t) return;
  v = Finish(in, num::ForceType(v.number, t));
}

namespace {

// A string value assigned to the descriptor at `target`.
void AssignString(Interpreter& in, uint16_t target, uint16_t source) {
  // Characters are shared or taken over where possible: an empty string, a literal in the program
  // text, or a temporary's own characters. A copy is made for another variable's string, as in
  // A$=B$, so that the two do not share storage, and for a temporary whose characters lie below
  // the program text.
  vars::StringDescriptor s = vars::ReadDescriptor(in, source);
  bool temporary = vars::IsTempDescriptor(source);
  bool in_text = s.address >= in.TextStart() && s.address < in.VariableStart();
  if (s.length == 0 || in_text || (temporary && s.address >= in.TextStart())) {
    // The variable takes the characters over; the temporary goes, but not
    // its bytes, which now belong to the variable.
    vars::WriteDescriptor(in, target, s);
    vars::DropTemp(in, source);
    return;
  }
  uint16_t address = vars::AllocateString(in, s.length);
  // Allocation can move strings to make room, so the descriptor is read again; the address taken
  // earlier may be stale.
  s = vars::ReadDescriptor(in, source);
  vars::CopyWithin(in, address, s.address, s.length);
  vars::ReleaseTemp(in, source);
  // Written last, so a failed allocation leaves the variable's old string in place.
  vars::WriteDescriptor(in, target, {s.length, address});
}

}  // namespace

void StoreValue(Interpreter& in, const vars::VariableRef& target, const Value& value) {
  if (target.type == ValueType::String) {
    RequireString(value);
    AssignString(in, target.address, value.descriptor);
    return;
  }
  RequireNumber(value);
  const num::Number* n = &value.number;
  num::Number converted;
  if (n->type != target.type) {
    // Conversion goes to a separate number, since the value may be the accumulator itself, and any
    // error is thrown before the variable is touched.
    converted = Finish(in, num::ForceType(*n, target.type)).number;
    n = &converted;
  }
  switch (target.type) {
    case ValueType::Integer: in.WriteWord(target.address, static_cast<uint16_t>(n->i)); return;
    case ValueType::Single: vars::WriteImage(in, target.address, &n->s.bits, 4); return;
    default: vars::WriteImage(in, target.address, &n->d.bits, 8); return;
  }
}

Value LoadValue(const Interpreter& in, const vars::VariableRef& source) {
  switch (source.type) {
    case ValueType::Integer:
      return Value::Integer(static_cast<int16_t>(in.ReadWord(source.address)));
    case ValueType::Single: {
      uint32_t bits;
      vars::ReadImage(in, source.address, &bits, 4);
      return Value::Of(num::Number::Sng(bits));
    }
    case ValueType::Double: {
      uint64_t bits;
      vars::ReadImage(in, source.address, &bits, 8);
      return Value::Of(num::Number::Dbl(bits));
    }
    default:
      // A string loads as the address of the variable's own descriptor; no characters are copied,
      // so a later assignment to the variable shows through this value.
      return Value::OfString(source.address);
  }
}

num::ReadResult ReadNumberText(Interpreter& in, const uint8_t* text, size_t size, num::ReadMode mode,
                               bool input_mode) {
  // Starting at 1 makes the final mode tell what happened: 1 for nothing reported, 2 after an
  // overflow message or a bad octal digit. INPUT reads it from last_conversion_report. Any r.error
  // is left for the caller to raise.
  in.exec.overflow_report_mode = 1;
  num::ReadResult r = num::ReadNumber(text, size, mode, input_mode);
  if (r.flaw == num::InputFlaw::Overflow) {
    // INPUT's "&" overflow prints its message itself, whatever the trap.
    uint16_t saved = in.streams.current_file;
    in.streams.current_file = io::kConsoleStream;
    io::PutText(in, "Overflow");
    io::PutNewline(in);
    in.streams.current_file = saved;
    ++in.exec.overflow_report_mode;
  } else if (r.flaw == num::InputFlaw::BadOctalDigit) {
    // Raises the mode to 2 without printing anything.
    ++in.exec.overflow_report_mode;
  } else if (r.fault != num::Fault::None) {
    ReportFault(in, r.fault);
  }
  in.eval.last_conversion_report = in.exec.overflow_report_mode;
  in.exec.overflow_report_mode = 0;
  return r;
}

void ReportFault(Interpreter& in, num::Fault fault) { SoftOverflow(in, fault); }

void StatementLet(Interpreter& in) { ImplicitLet(in); }

void ImplicitLet(Interpreter& in) {
  // When the compiled form declines, the statement is interpreted from its beginning.
  if (in.eval.function_depth == 0 && !in.OnConstant() && RunCompiledAssignment(in)) return;
  // The target is found before the value is computed, so subscripts on the left are evaluated
  // first.
  vars::VariableRef target = vars::FindVariable(in, vars::LookupMode::Normal);
  in.Expect(token::kEqual);
  uint16_t array_start = in.ArrayStart();
  uint16_t array_end = in.ArrayEnd();
  const Value& v = EvaluateExpression(in);
  // A user function's parameter can create a variable while the value is
  // computed, which moves every array: follow an element that moved.
  if (in.ArrayStart() != array_start && target.address >= array_start && target.address < array_end) {
    // Moves the address by as much as the arrays moved: if their start went from 5000 to 5007, an
    // element at 5100 is now at 5107. Targets outside the old array area keep their address.
    target.address = static_cast<uint16_t>(target.address + (in.ArrayStart() - array_start));
  }
  StoreValue(in, target, v);
}

}  // namespace zz::core
