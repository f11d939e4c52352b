#include "core/compiled_expression.h"

#include <cstddef>
#include <cstring>

#include "core/control_flow.h"
#include "core/control_frames.h"
#include "core/control_stack.h"
#include "core/dispatch.h"
#include "core/evaluator.h"
#include "core/evaluator_internal.h"
#include "core/functions.h"
#include "core/interpreter.h"
#include "core/loop_scan.h"
#include "core/loops.h"
#include "core/program_store.h"
#include "core/run_control.h"
#include "core/text_scan.h"
#include "core/user_function_frames.h"
#include "core/user_functions.h"
#include "numeric/math_functions.h"
#include "numeric/number_ops.h"
#include "vars/string_functions.h"
#include "vars/string_space.h"
#include "vars/variable_records.h"
#include "vars/variables.h"

namespace zz::core {

namespace {

using namespace detail;

enum State : uint8_t { kSeen = 1, kCompiled = 2, kRefused = 3 };

enum Code : uint8_t {
  kConst,       // push `constant`
  kLoad,        // push the variable at a (type aux)
  kLiteral,     // push a temporary of b characters of the text at a
  kElement,     // pop aux subscripts, push the element of the array record a (type b)
  kSubscript,   // top to an array subscript: integer, not negative, base subtracted
  kNeg,
  kNot,
  kToInt,
  kToSingle,
  kToByte,
  kNonZero,     // "Illegal function call" if the top (an integer) is 0; aux 1:
                // report mode 1 first, as inside a function
  kArith,       // aux: the operator token
  kLogic,       // aux: the operator token (AND .. IMP, MOD, "\")
  kPow,
  kRelation,    // aux: the mask; b: 1 for strings
  kConcat,
  kCall,        // aux: the 0xFF function's second byte
  kRndAlone,
  kErr,
  kErl,
  kLeft,
  kRight,
  kMid,         // aux: 1 with a length argument
  kInstr,       // aux: 1 with a start argument
  kRepeat,      // STRING$; aux: 1 when the character comes from a string
  kElementRef,  // like kElement, but pushes the element's address
  kStore,       // pop the value into the variable at a, or (a = 0) at the
                // address below it (type aux)
  // Fusions of the commonest sequences (see Fuse):
  kArithVar,    // top = top (op aux) the integer variable at a
  kArithConst,  // top = top (op aux) `constant` (an integer)
  kRelVar,      // top = top (relation mask aux) the integer variable at a
  kRelConst,    // top = top (relation mask aux) `constant` (an integer)
  kLoadSub,     // push the integer variable at a as a subscript
  kElement1,    // one-dimensional kElement: elements from c, d of them, type b
  kElementRef1, // one-dimensional kElementRef
  kStoreConst,  // kConst then kStore
  kReturn,      // the end of an expression: its value is the result
  // Statements. A statement's list starts with kStmt and ends in an
  // operation that moves the text pointer on; from there the next
  // statement's list runs if it is compiled.
  kStmt,        // the statement loop's work at the statement start a (aux 1:
                // a line's terminator, of the line c); b: twice the emulated
                // stack words it may need
  kEndStmt,     // on at a
  kGotoLine,    // jump through the line constant at a
  kGosub,       // GOSUB through the line constant at a
  kGosubReturn, // RETURN without a line number
  kJumpIfZero,  // pop a number; zero: on b operations further
  kTakeBranch,  // IF's branch at a, run as IF runs it
  kForInit,     // FOR: top to type aux; drop the record of the loop with
                // variable a and end b
  kForceType,   // top to type aux
  kForSetup,    // FOR with initial, limit and step on the stack: variable a
                // (type aux), end b, NEXT at c in line d
  kNext,        // one name of a NEXT: position a, variable b (0: any); aux 1:
                // the list's last
  kWhileEnter,  // WHILE's record: condition at a, WEND at b
  kWhileTest,   // pop the condition: true: on at a; false: leave to the WEND
                // at b in line c
  kWend,        // WEND naming position a, its statement ending at b
  // Fused sequences the commonest statements are made of.
  kIntStoreArith,    // integer a = integer b op (integer c, or constant if c is
                     // 0), op + - or * (aux)
  kStoreConstElement1, // kLoadSub a, kElementRef1 (b, c, d), kStoreConst (aux)
  kLoadElement1,     // kLoadSub a, kElement1 (b, c, d)
  kRelVarJump,       // kRelVar then kJumpIfZero on b operations further
  kRelConstJump,     // kRelConst then kJumpIfZero on b operations further
  kVarRelVarJump,    // the integer variable at c (relation mask aux) the one
                     // at a, then kJumpIfZero on b operations further
  kLogicConst,       // top = top (operator aux, AND .. "\") integer `constant`
  kLoadSubAny,       // kLoad (a numeric variable at a, type aux) then kSubscript
  kMath,             // kCall of SQR, SIN, COS, TAN, ATN, EXP or LOG (the
                     // MathFunction aux) without the evaluator's register
  // A user function's call: kFnBegin, its arguments, each followed by
  // kFnArg, then kFnEnter and its parameters' records, the body's
  // operations, kFnLeave.
  kFnBegin,     // lower the emulated stack by the a words the interpreter's
                // evaluation has reserved here, so that the call's own
                // pushes and checks happen where the interpreter's do
  kFnArg,       // pop the argument, converted to type aux, onto the emulated
                // stack with its parameter's name at a; b 1: the stack only
                // lowered by the c bytes it takes, the argument staying on
                // the value stack
                // (Also the parameters' records after a kFnEnter of kept
                // arguments, never run: type aux, first and second
                // character c.)
  kFnEnter,     // collect aux arguments (b 1: from the value stack, making
                // a block of d bytes), make them the active block; the
                // body (its "=" at a) needs c stack words, else the
                // interpreter evaluates it and the ops up to kFnLeave are skipped
  kFnLeave,     // the body's value to the function's type aux, the caller's
                // block restored, kFnBegin's b words given back
  // The stores that end a statement, with the kEndStmt after them run
  // straight on (it stays in place for jumps that land on it).
  kStoreEnd,
  kStoreConstEnd,
  kIntStoreArithEnd,
  kStoreConstElement1End,
  kRefElement1,     // kLoadSub or kLoadSubAny (the variable at a of type aux),
                    // then kElementRef1 (b, c, d)
  kCopyVariable,    // kLoad of the variable at a (type aux), then kStore of the
                    // same type to the variable at b (or to the address below)
  kCopyVariableEnd,
  kLoadInt,         // kLoad of an integer variable at a (a <= 0xFFF8)
  kModConst,        // kLogicConst of MOD by a `constant` other than 0
  kFnBeginFixed,    // kFnBegin with no left operands saved: a words, nothing
                    // pushed for the kFnLeaveFixed that gives them back
  kFnLeaveFixed,    // kFnLeave giving back the a words of kFnBeginFixed
  kLast = kFnLeaveFixed,
};

// Deepest the value stack of a compiled expression may grow.
constexpr int kMaxDepth = 24;
// Longest expression, in operations, that is worth compiling.
constexpr size_t kMaxOps = 200;
// And the longest statement.
constexpr size_t kMaxStatementOps = 400;
// When the pool outgrows this, it starts afresh.
constexpr size_t kMaxPool = 1u << 20;

// What the compiler knows of a value's type: a string, or a number whose
// type is known (Integer) or not (Number).
enum class Kind : uint8_t { Number, String, Integer };

bool IsString(Kind k) { return k == Kind::String; }

// Size of the constant starting with token t (0: none), as the fetch sees it.
uint8_t ConstantLength(uint8_t t) {
  if (t >= 0x11 && t <= 0x1B) return 1;
  switch (t) {
    case token::kByteInteger: return 2;
    case token::kOctal:
    case token::kHex:
    case token::kLinePointer:
    case token::kLineNumber:
    case token::kInteger: return 3;
    case token::kSingle: return 5;
    case token::kDouble: return 9;
    default: return 0;
  }
}

// The standard functions the compiler may call through their handlers:
// parenthesised argument of the given kind, result of the given kind.
struct FunctionShape {
  bool known;
  bool string_argument;
  bool any_argument;
  Kind result;
};

FunctionShape ShapeOf(uint8_t second) {
  switch (second) {
    case 0x84: case 0x9C:  // SGN CINT
      return {true, false, false, Kind::Integer};
    case 0x85: case 0x86: case 0x87: case 0x88: case 0x89: case 0x8A: case 0x8B:
    case 0x8C: case 0x8D: case 0x8E: case 0x9D: case 0x9E: case 0x9F:
      return {true, false, false, Kind::Number};
    case 0x8F: return {true, false, true, Kind::Number};                  // FRE
    case 0x92: case 0x95: return {true, true, false, Kind::Integer};      // LEN ASC
    case 0x94: return {true, true, false, Kind::Number};                  // VAL
    case 0x93: case 0x96: case 0x98: case 0x99: case 0x9A:               // STR$ CHR$ SPACE$ OCT$ HEX$
      return {true, false, false, Kind::String};
    default: return {false, false, false, Kind::Number};
  }
}

Kind KindOf(ValueType t) {
  return t == ValueType::String ? Kind::String : t == ValueType::Integer ? Kind::Integer : Kind::Number;
}

// Parses an expression from the text the way the evaluator does, emitting
// operations; gives up (returns false) on anything it cannot reproduce.
class Compiler {
 public:
  Compiler(Interpreter& in, std::vector<CompiledOp>& code, uint16_t start)
      : in_(in), d_(in.data), code_(code), p_(start) {}

  bool Compile(CompiledEntry& e) {
    size_t first = code_.size();
    Kind kind;
    if (!Expression(0, kind)) return Abandon(first);
    return Finish(e, first);
  }

  // target "=" expression, as LET does it: the target's subscripts first,
  // then the value. Only a target that exists already: creating one is the
  // interpreter's.
  bool CompileAssignment(CompiledEntry& e) {
    size_t first = code_.size();
    if (!AssignmentOps()) return Abandon(first);
    return Finish(e, first);
  }

  // The statement that starts at `start` (the ":" or line terminator
  // before it), as the statement loop runs it.
  bool CompileStatement(CompiledEntry& e, uint16_t start) {
    size_t first = code_.size();
    uint8_t b = d_[start];
    bool line_start = b == 0;
    uint16_t q = static_cast<uint16_t>(start + 1);
    if (line_start) {
      if (in_.ReadWord(q) == 0) return false;
      line_ = in_.ReadWord(static_cast<uint16_t>(q + kLineNumberOffset));
      q = static_cast<uint16_t>(q + kLineTextOffset);
    } else if (b == ':') {
      line_ = in_.CurrentLine();
    } else {
      return false;
    }
    if (!Emit(kStmt, 0, 0, line_start ? 1 : 0, start)) return false;
    code_.back().c = line_;
    need_ = 0;
    depth_ = 0;
    if (!Statement(SkipBlanks(q)) || code_.size() - first > kMaxStatementOps) return Abandon(first);
    JoinEnds(first);
    code_[first].b = static_cast<uint16_t>(2 * need_);
    e.code = static_cast<uint32_t>(first);
    e.length = static_cast<uint16_t>(code_.size() - first);
    e.stack_words = need_;
    return true;
  }

 private:
  bool AssignmentOps() {
    vars::StoredName name;
    uint16_t after;
    if (!vars::PeekName(in_, p_, name, after)) return false;
    p_ = after;
    auto type = static_cast<ValueType>(name.type);
    uint8_t c = Peek();
    uint16_t address = 0;
    if (c == '(' || c == '[') {
      if (!Subscripts(name, kElementRef)) return false;
    } else {
      address = vars::PeekSimple(in_, name);
      if (address == 0) return false;
    }
    if (!Expect(token::kEqual)) return false;
    Kind kind;
    if (!Expression(0, kind) || IsString(kind) != (type == ValueType::String)) return false;
    return Emit(kStore, address == 0 ? 2 : 1, 0, name.type, address);
  }

  bool Abandon(size_t first) {
    code_.resize(first);
    return false;
  }

  bool Finish(CompiledEntry& e, size_t first) {
    if (code_.size() - first > kMaxOps) return Abandon(first);
    Fuse(first);
    if (!Emit(kReturn, 0, 0)) return Abandon(first);
    Peek();
    e.end = p_;
    e.code = static_cast<uint32_t>(first);
    e.length = static_cast<uint16_t>(code_.size() - first);
    e.stack_words = static_cast<uint16_t>(max_words_ + 1);
    return true;
  }

  uint8_t Peek() {
    while (IsBlank(d_[p_])) ++p_;
    return d_[p_];
  }

  static bool IsLoad(const CompiledOp& op) { return op.code == kLoad || op.code == kLoadInt; }
  static bool IsIntLoad(const CompiledOp& op) {
    return IsLoad(op) && op.aux == static_cast<uint8_t>(ValueType::Integer);
  }
  static bool IsIntConst(const CompiledOp& op) { return op.code == kConst && op.constant.IsInteger(); }
  static constexpr uint8_t kSlash = 0xEC;
  static constexpr uint8_t kMod = 0xF3;

  // Rewrites the ops from `first` on, merging the sequences the commonest
  // statements are made of into single operations with the same effect.
  void Fuse(size_t first) {
    size_t out = first;
    size_t n = code_.size();
    for (size_t i = first; i < n; ++i) {
      CompiledOp op = code_[i];
      const CompiledOp* next = i + 1 < n ? &code_[i + 1] : nullptr;
      bool var = IsIntLoad(op);
      bool integer = var || IsIntConst(op);
      if (next != nullptr && integer && next->code == kArith) {
        op.code = var ? kArithVar : kArithConst;
        op.aux = next->aux;
        if (!var) {
          // The constant as a single too, for a single left operand.
          uint32_t bits = num::IntToSingle(op.constant.i).bits;
          op.c = static_cast<uint16_t>(bits);
          op.d = static_cast<uint16_t>(bits >> 16);
        }
        ++i;
      } else if (next != nullptr && IsIntConst(op) && next->code == kLogic) {
        op.code = kLogicConst;
        op.aux = next->aux;
        if (op.aux == kMod && op.constant.i != 0) op.code = kModConst;
        ++i;
      } else if (next != nullptr && integer && next->code == kRelation && next->b == 0) {
        op.code = var ? kRelVar : kRelConst;
        op.aux = next->aux;
        ++i;
      } else if (next != nullptr && var && next->code == kSubscript) {
        op.code = kLoadSub;
        ++i;
      } else if (next != nullptr && op.code == kConst && next->code == kStore &&
                 static_cast<uint8_t>(op.constant.type) == next->aux) {
        op.code = kStoreConst;
        op.aux = next->aux;
        op.a = next->a;
        ++i;
      } else if ((op.code == kElement || op.code == kElementRef) && op.aux == 1) {
        // Where the elements lie and how many there are, fixed for as long
        // as the compiled form stays valid.
        uint16_t dims_at = static_cast<uint16_t>(op.a + 4 + in_.data[static_cast<uint16_t>(op.a + 3)] + 2);
        op.c = static_cast<uint16_t>(dims_at + 3);
        op.d = in_.ReadWord(static_cast<uint16_t>(dims_at + 1));
        op.code = op.code == kElement ? kElement1 : kElementRef1;
      }
      code_[out++] = op;
    }
    code_.resize(out);
    FuseAgain(first);
    FuseLast(first);
  }

  // The third round: element addresses from a variable's subscript, and
  // one variable's value stored unchanged.
  void FuseLast(size_t first) {
    size_t out = first;
    size_t n = code_.size();
    for (size_t i = first; i < n; ++i) {
      CompiledOp op = code_[i];
      const CompiledOp* n1 = i + 1 < n ? &code_[i + 1] : nullptr;
      if ((op.code == kLoadSub || op.code == kLoadSubAny) && n1 != nullptr && n1->code == kElementRef1) {
        CompiledOp f = *n1;
        f.code = kRefElement1;
        f.aux = op.code == kLoadSub ? static_cast<uint8_t>(ValueType::Integer) : op.aux;
        f.a = op.a;
        op = f;
        i += 1;
      } else if (IsLoad(op) && op.aux != static_cast<uint8_t>(ValueType::String) && n1 != nullptr &&
                 n1->code == kStore && n1->aux == op.aux) {
        op.code = kCopyVariable;
        op.b = n1->a;
        i += 1;
      } else if (IsIntLoad(op) && op.a <= 0xFFF8) {
        // An integer that cannot wrap round the segment's end: no type to
        // switch on when it runs.
        op.code = kLoadInt;
      }
      code_[out++] = op;
    }
    code_.resize(out);
  }

  // The second round: sequences of the ops the first one made.
  void FuseAgain(size_t first) {
    size_t out = first;
    size_t n = code_.size();
    for (size_t i = first; i < n; ++i) {
      CompiledOp op = code_[i];
      const CompiledOp* n1 = i + 1 < n ? &code_[i + 1] : nullptr;
      const CompiledOp* n2 = i + 2 < n ? &code_[i + 2] : nullptr;
      if (IsIntLoad(op) && n1 != nullptr && (n1->code == kArithVar || n1->code == kArithConst) &&
          n1->aux != kSlash && n2 != nullptr && n2->code == kStore && n2->a != 0 &&
          n2->aux == static_cast<uint8_t>(ValueType::Integer)) {
        CompiledOp f = *n1;
        f.code = kIntStoreArith;
        f.a = n2->a;
        f.b = op.a;
        f.c = n1->code == kArithVar ? n1->a : 0;
        op = f;
        i += 2;
      } else if (op.code == kLoadSub && n1 != nullptr && n1->code == kElementRef1 && n2 != nullptr &&
                 n2->code == kStoreConst && n2->a == 0) {
        CompiledOp f = *n1;
        f.code = kStoreConstElement1;
        f.a = op.a;
        f.aux = n2->aux;
        f.constant = n2->constant;
        op = f;
        i += 2;
      } else if (IsLoad(op) && op.aux != static_cast<uint8_t>(ValueType::String) && n1 != nullptr &&
                 n1->code == kSubscript) {
        op.code = kLoadSubAny;
        i += 1;
      } else if (op.code == kLoadSub && n1 != nullptr && n1->code == kElement1) {
        CompiledOp f = *n1;
        f.code = kLoadElement1;
        f.a = op.a;
        op = f;
        i += 1;
      }
      code_[out++] = op;
    }
    code_.resize(out);
  }

  bool Emit(Code code, int pops, int pushes, uint8_t aux = 0, uint16_t a = 0, uint16_t b = 0) {
    depth_ += pushes - pops;
    if (depth_ > max_depth_) max_depth_ = depth_;
    if (depth_ > kMaxDepth) return false;
    CompiledOp op;
    op.code = code;
    op.aux = aux;
    op.a = a;
    op.b = b;
    code_.push_back(op);
    return true;
  }

  void Words(int delta) {
    words_ += delta;
    if (words_ > max_words_) max_words_ = words_;
  }

  // The interpreter keeps a binary operator's left operand reserved while
  // the right one is evaluated, in as many words as its type needs:
  // counted here at the most, and remembered by its slot for calls, which
  // reserve the exact amount when they run.
  void SaveLeft() {
    Words(kMostSavedOperandWords);
    // (Deeper than the value stack allows, the compile fails anyway.)
    if (pending_count_ < kMaxDepth) pending_[pending_count_] = static_cast<uint8_t>(depth_);
    ++pending_count_;
  }
  void DropLeft() {
    Words(-kMostSavedOperandWords);
    --pending_count_;
  }

  bool Expect(uint8_t c) {
    if (Peek() != c) return false;
    ++p_;
    return true;
  }

  // A numeric operand converted to integer, as AND, OR, MOD... do it.
  bool ToInteger(Kind k) { return k == Kind::Integer || Emit(kToInt, 1, 1); }

  bool Expression(uint8_t level, Kind& kind) {
    if (++nesting_ > 32) return false;
    Words(1);
    if (!Operand(kind)) return false;
    for (;;) {
      uint8_t c = Peek();
      if (c < kFirstOperator || c > kLastOperator) break;
      if (c <= token::kLess) {
        if (level >= kRelationLevel) break;
        uint8_t mask = 0;
        while (c >= kFirstOperator && c <= token::kLess) {
          uint8_t bit = static_cast<uint8_t>(1u << (c - kFirstOperator));
          if (mask & bit) return false;
          mask |= bit;
          ++p_;
          c = Peek();
        }
        Kind right;
        SaveLeft();
        if (!Expression(kRelationLevel, right) || IsString(right) != IsString(kind)) return false;
        DropLeft();
        if (!Emit(kRelation, 2, 1, mask, 0, IsString(kind))) return false;
        kind = Kind::Integer;
        continue;
      }
      if (c == token::kPlus && IsString(kind)) {
        ++p_;
        Kind right;
        if (!Operand(right) || !IsString(right) || !Emit(kConcat, 2, 1)) return false;
        continue;
      }
      uint8_t precedence = kPrecedence[c - kFirstOperator];
      if (level >= precedence) break;
      ++p_;
      if (IsString(kind)) return false;
      Kind right;
      if (c == kPower) {
        if (!in_.options.double_math && !Emit(kToSingle, 1, 1)) return false;
        SaveLeft();
        if (!Expression(precedence, right) || IsString(right) || !Emit(kPow, 2, 1)) return false;
        DropLeft();
        kind = Kind::Number;
      } else if (c >= 0xEE) {  // AND OR XOR EQV IMP MOD "\"
        if (!ToInteger(kind)) return false;
        Words(2);
        if (!Expression(precedence, right) || IsString(right)) return false;
        Words(-2);
        if (!ToInteger(right) || !Emit(kLogic, 2, 1, c)) return false;
        // MOD and "\" may give a single (a division by zero, -32768 \ -1).
        kind = c >= 0xF3 ? Kind::Number : Kind::Integer;
      } else {
        SaveLeft();
        if (!Expression(precedence, right) || IsString(right) || !Emit(kArith, 2, 1, c)) return false;
        DropLeft();
        kind = Kind::Number;
      }
    }
    Words(-1);
    --nesting_;
    return true;
  }

  bool Constant(uint8_t t, Kind& kind) {
    uint8_t length = ConstantLength(t);
    auto word = [this](int i) {
      return static_cast<uint16_t>(d_[static_cast<uint16_t>(p_ + i)] | (d_[static_cast<uint16_t>(p_ + i + 1)] << 8));
    };
    num::Number n;
    if (t >= 0x11 && t <= 0x1B) {
      n = num::Number(static_cast<int16_t>(t - 0x11));
    } else if (t == token::kByteInteger) {
      n = num::Number(static_cast<int16_t>(d_[static_cast<uint16_t>(p_ + 1)]));
    } else if (t == token::kSingle) {
      uint32_t bits = 0;
      for (int i = 4; i >= 1; --i) bits = (bits << 8) | d_[static_cast<uint16_t>(p_ + i)];
      n = num::Number::Sng(bits);
    } else if (t == token::kDouble) {
      uint64_t bits = 0;
      for (int i = 8; i >= 1; --i) bits = (bits << 8) | d_[static_cast<uint16_t>(p_ + i)];
      n = num::Number::Dbl(bits);
    } else if (t == token::kLineNumber) {
      n = UnsignedSingle(word(1));
    } else if (t == token::kLinePointer) {
      // The target line keeps its number while the program is unchanged.
      n = UnsignedSingle(in_.ReadWord(static_cast<uint16_t>(word(1) + 3)));
    } else {
      n = num::Number(static_cast<int16_t>(word(1)));
    }
    p_ = static_cast<uint16_t>(p_ + length);
    kind = n.IsInteger() ? Kind::Integer : Kind::Number;
    if (!Emit(kConst, 0, 1)) return false;
    code_.back().constant = n;
    return true;
  }

  // The subscript list of an existing array at the text position (on its
  // bracket), then `code` for the element.
  bool Subscripts(const vars::StoredName& name, Code code) {
    uint16_t record = vars::PeekArray(in_, name);
    if (record == 0) return false;  // the interpreter dimensions it
    uint8_t dims = vars::ArrayDimensions(in_, record);
    int pending = (name.count + 2) / 2;
    unsigned count = 0;
    for (;;) {
      ++p_;
      Words(pending);
      Kind sub;
      if (!Expression(0, sub) || IsString(sub)) return false;
      Words(-pending);
      if (!Emit(kSubscript, 1, 1)) return false;
      Words(1);
      ++count;
      uint8_t c = Peek();
      if (c == ',') continue;
      if (c == ')' || c == ']') break;
      return false;
    }
    ++p_;
    Words(-static_cast<int>(count));
    if (count != dims) return false;
    return Emit(code, static_cast<int>(count), 1, dims, record, name.type);
  }

  bool Variable(Kind& kind) {
    vars::StoredName name;
    uint16_t after;
    if (!vars::PeekName(in_, p_, name, after)) return false;
    p_ = after;
    kind = KindOf(static_cast<ValueType>(name.type));
    uint8_t c = Peek();
    if (c == '(' || c == '[') return Subscripts(name, kElement);
    uint16_t address = Simple(name);
    if (address == 0) address = layout::kZeroValue;  // reads as 0 or "", never created
    return Emit(kLoad, 0, 1, name.type, address);
  }

  bool Literal() {
    uint16_t start = static_cast<uint16_t>(p_ + 1);
    uint16_t length = 0;
    while (length < 255) {
      uint8_t c = d_[static_cast<uint16_t>(start + length)];
      if (c == 0 || c == '"') break;
      ++length;
    }
    p_ = static_cast<uint16_t>(start + length);
    if (d_[p_] == '"') ++p_;
    return Emit(kLiteral, 0, 1, 0, start, length);
  }

  bool Function(Kind& kind) {
    uint8_t second = d_[static_cast<uint16_t>(p_ + 1)];
    p_ = static_cast<uint16_t>(p_ + 2);
    Kind k;
    if (second >= 0x81 && second <= 0x83) {  // LEFT$ RIGHT$ MID$
      kind = Kind::String;
      if (!Expect('(') || !Expression(0, k) || !IsString(k) || !Expect(',')) return false;
      if (!Expression(0, k) || IsString(k) || !Emit(kToByte, 1, 1)) return false;
      if (second == 0x81) return Expect(')') && Emit(kLeft, 2, 1);
      if (second == 0x82) return Expect(')') && Emit(kRight, 2, 1);
      // MID$ checks its start once called, with the report mode of a call.
      if (!Emit(kNonZero, 1, 1, 1)) return false;
      if (Peek() == ',') {
        ++p_;
        if (!Expression(0, k) || IsString(k) || !Emit(kToByte, 1, 1)) return false;
        return Expect(')') && Emit(kMid, 3, 1, 1);
      }
      return Expect(')') && Emit(kMid, 2, 1, 0);
    }
    FunctionShape shape = ShapeOf(second);
    if (!shape.known) return false;
    kind = shape.result;
    if (second == 0x88 && Peek() != '(') return Emit(kRndAlone, 0, 1);
    if (!Expect('(') || !Expression(0, k) || !Expect(')')) return false;
    if (!shape.any_argument && IsString(k) != shape.string_argument) return false;
    if (IsMathFunction(second) && second != 0x88) {
      static constexpr num::MathFunction kBySecond[] = {
          num::MathFunction::Sqr, num::MathFunction::Sqr /* RND */, num::MathFunction::Sin, num::MathFunction::Log,
          num::MathFunction::Exp, num::MathFunction::Cos, num::MathFunction::Tan, num::MathFunction::Atn};
      return Emit(kMath, 1, 1, static_cast<uint8_t>(kBySecond[second - 0x87]));
    }
    return Emit(kCall, 1, 1, second);
  }

  bool Operand(Kind& kind) {
    uint8_t c = Peek();
    if (ConstantLength(c) != 0) return Constant(c, kind);
    if (c >= 'A' && c <= 'Z') return Variable(kind);
    Kind k;
    switch (c) {
      case '"':
        kind = Kind::String;
        return Literal();
      case '(':
        ++p_;
        return Expression(0, kind) && Expect(')');
      case token::kPlus:
        ++p_;
        return Operand(kind);
      case token::kMinus:
        ++p_;
        kind = Kind::Number;
        return Expression(kNegationLevel, k) && !IsString(k) && Emit(kNeg, 1, 1);
      case detail::kNot:
        ++p_;
        kind = Kind::Integer;
        return Expression(kNotLevel, k) && !IsString(k) && Emit(kNot, 1, 1);
      case detail::kErr:
        ++p_;
        kind = Kind::Integer;
        return Emit(kErr, 0, 1);
      case detail::kErl:
        ++p_;
        kind = Kind::Number;
        return Emit(kErl, 0, 1);
      case detail::kInstr: {
        ++p_;
        kind = Kind::Integer;
        if (!Expect('(') || !Expression(0, k)) return false;
        bool start = !IsString(k);
        if (start) {
          if (!Emit(kToByte, 1, 1) || !Emit(kNonZero, 1, 1) || !Expect(',') || !Expression(0, k)) return false;
        }
        if (!IsString(k) || !Expect(',') || !Expression(0, k) || !IsString(k) || !Expect(')')) return false;
        return Emit(kInstr, start ? 3 : 2, 1, start);
      }
      case kStringFunction: {
        ++p_;
        kind = Kind::String;
        if (!Expect('(') || !Expression(0, k) || IsString(k) || !Emit(kToByte, 1, 1)) return false;
        if (!Expect(',') || !Expression(0, k) || !Expect(')')) return false;
        return Emit(kRepeat, 2, 1, IsString(k));
      }
      case token::kPrefixFF:
        return Function(kind);
      case token::kFn:
        return UserFunction(kind);
      default:
        return false;
    }
  }

  // --- statements ---

  uint16_t SkipBlanks(uint16_t p) const {
    while (IsBlank(d_[p])) p = static_cast<uint16_t>(p + 1);
    return p;
  }
  static bool IsStatementEnd(uint8_t c) { return c == 0 || c == ':'; }
  static bool IsLineConstant(uint8_t c) { return c == token::kLineNumber || c == token::kLinePointer; }

  void Need(uint16_t words) {
    if (words > need_) need_ = words;
  }

  // An expression from text position `at`: its kind, the stack words its
  // evaluation may need, and where it ends (the next non-blank character).
  bool Expr(uint16_t at, Kind& kind, uint16_t& words, uint16_t& end) {
    p_ = at;
    words_ = max_words_ = nesting_ = 0;
    materialized_ = pending_count_ = covered_ = 0;
    size_t first = code_.size();
    if (!Expression(0, kind)) return false;
    Fuse(first);
    words = static_cast<uint16_t>(max_words_ + 1);
    end = SkipBlanks(p_);
    return true;
  }

  // The statement whose first character is at p (after the loop's fetch).
  bool Statement(uint16_t p) {
    uint8_t c = d_[p];
    if (IsStatementEnd(c)) return EndAt(p);
    if (ConstantLength(c) != 0) return false;
    if (c < 0x81) return Assignment(p);
    uint16_t after = SkipBlanks(static_cast<uint16_t>(p + 1));
    switch (c) {
      case token::kFor: return For(after);
      case token::kNext: return Next(after);
      case token::kLet: return Assignment(after);
      case token::kGoto: return Goto(after);
      case token::kIf: return If(after);
      case token::kGosub: return Gosub(after);
      case token::kReturn: return IsStatementEnd(d_[after]) && Emit(kGosubReturn, 0, 0);
      case token::kRem: return EndAt(SkipToLineEnd(in_, after, TextScanner::Mode::Rem));
      case token::kElse: return EndAt(SkipToLineEnd(in_, after, TextScanner::Mode::Code));
      case token::kData: return EndAt(SkipStatement(in_, after, TextScanner::Mode::Data));
      case token::kWhile: return While(after);
      case token::kWend: return Wend(after);
      default: return false;
    }
  }

  bool EndAt(uint16_t p) { return Emit(kEndStmt, 0, 0, 0, p); }

  // Marks the stores a kEndStmt follows, which then run it on directly.
  void JoinEnds(size_t first) {
    for (size_t i = first; i + 1 < code_.size(); ++i) {
      if (code_[i + 1].code != kEndStmt) continue;
      uint8_t& code = code_[i].code;
      switch (code) {
        case kStore: code = kStoreEnd; break;
        case kStoreConst: code = kStoreConstEnd; break;
        case kIntStoreArith: code = kIntStoreArithEnd; break;
        case kStoreConstElement1: code = kStoreConstElement1End; break;
        case kCopyVariable: code = kCopyVariableEnd; break;
        default: break;
      }
    }
  }

  // target = expression; the statement must end after it.
  bool Assignment(uint16_t at) {
    size_t first = code_.size();
    p_ = at;
    words_ = max_words_ = nesting_ = 0;
    materialized_ = pending_count_ = covered_ = 0;
    if (!AssignmentOps()) return false;
    Fuse(first);
    Need(static_cast<uint16_t>(max_words_ + 1));
    uint16_t end = SkipBlanks(p_);
    return IsStatementEnd(d_[end]) && EndAt(end);
  }

  bool Goto(uint16_t at) { return IsLineConstant(d_[at]) && Emit(kGotoLine, 0, 0, 0, at); }

  bool Gosub(uint16_t at) {
    if (!IsLineConstant(d_[at])) return false;
    Need(3);
    return Emit(kGosub, 0, 0, 0, at);
  }

  // What IF's TakeBranch does at p.
  bool Branch(uint16_t p) {
    uint8_t c = d_[p];
    if (IsStatementEnd(c)) return EndAt(p);
    if (IsLineConstant(c)) return Emit(kGotoLine, 0, 0, 0, p);
    if (c == token::kGoto && Goto(SkipBlanks(static_cast<uint16_t>(p + 1)))) return true;
    if (c >= 'A' && c <= 'Z') {
      size_t mark = code_.size();
      if (Assignment(p)) return true;
      code_.resize(mark);
      depth_ = 0;
    }
    return Emit(kTakeBranch, 0, 0, 0, p);
  }

  bool If(uint16_t at) {
    Kind kind;
    uint16_t words, end;
    size_t condition = code_.size();
    if (!Expr(at, kind, words, end) || IsString(kind)) return false;
    Need(words);
    uint16_t q = end;
    if (d_[q] == ',') q = SkipBlanks(static_cast<uint16_t>(q + 1));
    uint16_t branch;
    if (d_[q] == token::kGoto) {
      branch = q;  // the branch is the GOTO statement
    } else if (d_[q] == token::kThen) {
      branch = SkipBlanks(static_cast<uint16_t>(q + 1));
    } else {
      return false;
    }
    size_t jump = code_.size() - 1;
    CompiledOp& test = code_.back();  // the condition's last op
    if (test.code == kRelVar && code_.size() - condition == 2 && IsIntLoad(code_[condition])) {
      // integer variable (relation) integer variable
      CompiledOp f = test;
      f.code = kVarRelVarJump;
      f.c = code_[condition].a;
      code_.pop_back();
      code_.back() = f;
      --depth_;  // the loaded value is not pushed
      jump = code_.size() - 1;
    } else if (test.code == kRelVar || test.code == kRelConst) {
      test.code = test.code == kRelVar ? kRelVarJump : kRelConstJump;
      --depth_;
    } else {
      jump = code_.size();
      if (!Emit(kJumpIfZero, 1, 0)) return false;
    }
    if (!Branch(branch)) return false;
    code_[jump].b = static_cast<uint16_t>(code_.size() - jump);
    ElseSearch found = FindElse(in_, branch);
    if (!found.found) return EndAt(found.position);
    return Branch(SkipBlanks(static_cast<uint16_t>(found.position + 1)));
  }

  // The loop's end as FOR or WHILE finds it, or false where the search
  // fails (the interpreter then reports it). The search names lines after
  // the current one, so it runs with this statement's line.
  bool LoopEndOf(uint16_t from, LoopKind kind, LoopEnd& found) {
    uint16_t saved = in_.CurrentLine();
    in_.CurrentLine() = line_;
    bool ok = true;
    try {
      found = ScanForLoopEnd(in_, from, kind);
    } catch (const BasicError&) {
      ok = false;
    }
    in_.CurrentLine() = saved;
    return ok;
  }

  // An expression from op `before` on that is one constant, converted now
  // to FOR's type t where that cannot fail (integer to single is exact).
  bool ConvertConstant(size_t before, ValueType t) {
    if (code_.size() != before + 1 || code_.back().code != kConst) return false;
    num::Number& k = code_.back().constant;
    if (k.type == t) return true;
    if (k.type != ValueType::Integer || t != ValueType::Single) return false;
    k = num::Number(num::IntToSingle(k.i));
    return true;
  }

  bool For(uint16_t at) {
    vars::StoredName name;
    uint16_t after;
    if (!vars::PeekName(in_, at, name, after)) return false;
    if (d_[after] == '(' || d_[after] == '[' || d_[after] != token::kEqual) return false;
    auto type = static_cast<ValueType>(name.type);
    if (type != ValueType::Integer && type != ValueType::Single) return false;
    uint16_t variable = vars::PeekSimple(in_, name);
    if (variable == 0) return false;
    Kind kind;
    uint16_t words, to;
    size_t before = code_.size();
    if (!Expr(static_cast<uint16_t>(after + 1), kind, words, to) || IsString(kind)) return false;
    Need(words);
    ConvertConstant(before, type);
    uint16_t end = SkipStatement(in_, to);
    if (!Emit(kForInit, 1, 1, name.type, variable, end)) return false;
    if (d_[to] != token::kTo) return false;
    Need(8);
    uint16_t stop;
    before = code_.size();
    if (!Expr(static_cast<uint16_t>(to + 1), kind, words, stop) || IsString(kind)) return false;
    Need(words);
    if (!ConvertConstant(before, type) && !Emit(kForceType, 1, 1, name.type)) return false;
    if (d_[stop] == token::kStep) {
      before = code_.size();
      if (!Expr(static_cast<uint16_t>(stop + 1), kind, words, stop) || IsString(kind)) return false;
      Need(words);
      if (!ConvertConstant(before, type) && !Emit(kForceType, 1, 1, name.type)) return false;
    } else {
      if (!Emit(kConst, 0, 1)) return false;
      code_.back().constant = type == ValueType::Integer ? num::Number(int16_t{1}) : num::Number(num::IntToSingle(1));
    }
    if (!IsStatementEnd(d_[stop])) return false;
    LoopEnd next;
    if (!LoopEndOf(end, LoopKind::For, next)) return false;
    if (!Emit(kForSetup, 3, 0, name.type, variable, end)) return false;
    code_.back().c = next.position;
    code_.back().d = next.line;
    return true;
  }

  bool Next(uint16_t at) {
    uint16_t p = at;
    for (int items = 0; items < 16; ++items) {
      uint16_t key = 0;
      uint16_t q = p;
      if (!IsStatementEnd(d_[p])) {
        vars::StoredName name;
        if (!vars::PeekName(in_, p, name, q) || d_[q] == '(' || d_[q] == '[') return false;
        key = vars::PeekSimple(in_, name);
        if (key == 0) return false;
      }
      bool last = d_[q] != ',';
      if (last && !IsStatementEnd(d_[q])) return false;
      if (!Emit(kNext, 0, 0, last ? 1 : 0, p, key)) return false;
      if (last) return EndAt(q);
      p = SkipBlanks(static_cast<uint16_t>(q + 1));
    }
    return false;
  }

  bool While(uint16_t condition) {
    LoopEnd wend;
    if (!LoopEndOf(condition, LoopKind::While, wend)) return false;
    if (!Emit(kWhileEnter, 0, 0, 0, condition, wend.position)) return false;
    Kind kind;
    uint16_t words, end;
    size_t enter = code_.size() - 1;
    if (!Expr(condition, kind, words, end) || IsString(kind) || !IsStatementEnd(d_[end])) return false;
    Need(static_cast<uint16_t>(words + 4));
    code_[enter].c = words;  // for a WEND that runs the condition
    if (!Emit(kWhileTest, 1, 0, 0, end, wend.position)) return false;
    code_.back().c = wend.line;
    return true;
  }

  bool Wend(uint16_t at) {
    if (!IsStatementEnd(d_[at])) return false;
    return Emit(kWend, 0, 0, 0, WendPosition(in_, at), at);
  }

  static constexpr int kMaxParameters = 16;
  static constexpr int kMaxFunctionNesting = 3;

  // The parameters a function body sees, in the order the interpreter
  // searches the active block, with the addresses their values will have.
  struct ParameterScope {
    int count = 0;
    vars::StoredName names[kMaxParameters];
    uint16_t addresses[kMaxParameters] = {};
  };

  static bool SameName(const vars::StoredName& a, const vars::StoredName& b) {
    return a.type == b.type && a.first == b.first && a.second == b.second && a.count == b.count &&
           std::memcmp(a.further, b.further, a.count) == 0;
  }

  // An existing simple variable as the expression at hand sees it.
  uint16_t Simple(const vars::StoredName& name) const {
    if (scope_ != nullptr) {
      for (int i = 0; i < scope_->count; ++i) {
        if (SameName(scope_->names[i], name)) return scope_->addresses[i];
      }
    }
    return vars::PeekSimple(in_, name);
  }

  // Whether the parameter list at q (its "(", if any) has only numbers
  // with names of one or two characters.
  bool KeepsArguments(uint16_t q) const {
    if (d_[q] != '(') return false;
    for (;;) {
      vars::StoredName name;
      q = SkipBlanks(static_cast<uint16_t>(q + 1));
      if (!vars::PeekName(in_, q, name, q) || name.count != 0 ||
          static_cast<ValueType>(name.type) == ValueType::String) {
        return false;
      }
      if (d_[q] == ')') return true;
      if (d_[q] != ',') return false;
    }
  }

  // FN name [(arguments)], on the FN token. Compiled only where the call
  // changes no table: the function and every parameter's variable exist
  // (the interpreter looks each parameter up for its type, creating it if
  // need be), and the body compiles, with calls nested at most a few deep.
  bool UserFunction(Kind& kind) {
    if (function_depth_ >= kMaxFunctionNesting || pending_count_ > kMaxDepth) return false;
    ++p_;
    Peek();
    vars::StoredName fn;
    uint16_t after;
    if (!vars::PeekName(in_, p_, fn, after)) return false;
    fn.first |= vars::kFunctionFlag;
    uint16_t fn_address = vars::PeekSimple(in_, fn);
    if (fn_address == 0) return false;
    uint16_t q = in_.ReadWord(fn_address);
    if (q == 0) return false;
    auto type = static_cast<ValueType>(fn.type);
    kind = KindOf(type);
    p_ = after;
    // What the interpreter holds reserved here beyond what earlier calls
    // made real: fixed words, and left operands by their slots.
    int dynamic = pending_count_ - covered_;
    int reserve = words_ - materialized_;
    uint32_t slots = 0;
    for (int i = covered_; i < pending_count_; ++i) slots |= 1u << pending_[i];
    auto begin_words = static_cast<uint16_t>(reserve - kMostSavedOperandWords * dynamic);
    // Without left operands to save the words are known here, and need not
    // wait on the value stack.
    bool fixed = slots == 0;
    if (!Emit(fixed ? kFnBeginFixed : kFnBegin, 0, fixed ? 0 : 1, 0, begin_words)) return false;
    code_.back().c = static_cast<uint16_t>(slots);
    code_.back().d = static_cast<uint16_t>(slots >> 16);
    int outer_covered = covered_;
    covered_ = pending_count_;
    materialized_ += reserve;
    vars::StoredName names[kMaxParameters];
    int count = 0;
    q = SkipBlanks(q);
    // When every parameter is a number with a short name, the arguments
    // stay on the value stack for kFnEnter to write their records from.
    bool kept = KeepsArguments(q);
    if (d_[q] == '(') {
      if (Peek() != '(') return false;
      int pushed = 0;
      for (;;) {
        ++p_;
        q = SkipBlanks(static_cast<uint16_t>(q + 1));
        uint16_t name_at = q;
        if (count == kMaxParameters || !vars::PeekName(in_, q, names[count], q)) return false;
        const vars::StoredName& name = names[count++];
        if (vars::PeekSimple(in_, name) == 0) return false;
        Kind k;
        auto parameter_type = static_cast<ValueType>(name.type);
        if (!Expression(0, k) || IsString(k) != (parameter_type == ValueType::String)) return false;
        if (!Emit(kFnArg, kept ? 0 : 1, 0, name.type, name_at, kept)) return false;
        code_.back().c = static_cast<uint16_t>(2 * fn::ArgumentWords(parameter_type));
        // The pushed arguments lie below the evaluation of the next ones.
        int words = (parameter_type == ValueType::String ? 1 : name.type / 2) + 2;
        Words(words);
        materialized_ += words;
        pushed += words;
        uint8_t a = Peek();
        if ((a != ',' && a != ')') || d_[q] != a) return false;
        if (a == ')') break;
      }
      ++p_;
      Words(-pushed);
      materialized_ -= pushed;
      q = SkipBlanks(static_cast<uint16_t>(q + 1));
    }
    if (d_[q] != token::kEqual) return false;
    // The block the arguments become: the last one first.
    ParameterScope scope;
    uint16_t used = 0;
    for (int i = count - 1; i >= 0; --i) {
      uint16_t header = static_cast<uint16_t>(vars::kRecordFurther + names[i].count);
      uint16_t size = static_cast<uint16_t>(header + names[i].type);
      if (used + size >= layout::kParameterBlockSize) return false;
      scope.names[scope.count] = names[i];
      scope.addresses[scope.count++] = static_cast<uint16_t>(layout::kActiveParameters + used + header);
      used = static_cast<uint16_t>(used + size);
    }
    size_t enter = code_.size();
    if (!Emit(kFnEnter, kept ? count : 0, 0, static_cast<uint8_t>(count), q, kept)) return false;
    code_.back().d = used;  // the block's size
    // Kept arguments: each parameter's record, in the order they are
    // collected.
    for (int i = kept ? count - 1 : -1; i >= 0; --i) {
      const vars::StoredName& name = names[i];
      if (!Emit(kFnArg, 0, 0, name.type)) return false;
      code_.back().c = static_cast<uint16_t>(name.first | name.second << 8);
    }
    // The body, evaluated below the saved block: its own stack words are
    // checked when it runs.
    uint16_t call_end = p_;
    const ParameterScope* outer = scope_;
    int outer_words = words_, outer_max = max_words_, outer_materialized = materialized_;
    scope_ = &scope;
    ++function_depth_;
    p_ = static_cast<uint16_t>(q + 1);
    words_ = max_words_ = materialized_ = 0;
    covered_ = pending_count_;
    Kind body;
    bool ok = Expression(0, body) && IsStatementEnd(Peek()) && IsString(body) == IsString(kind);
    int body_words = max_words_ + 1;
    --function_depth_;
    scope_ = outer;
    words_ = outer_words;
    max_words_ = outer_max;
    materialized_ = outer_materialized - reserve;
    covered_ = outer_covered;
    p_ = call_end;
    if (!ok) return false;
    code_[enter].c = static_cast<uint16_t>(body_words);
    return fixed ? Emit(kFnLeaveFixed, 1, 1, fn.type, begin_words) : Emit(kFnLeave, 2, 1, fn.type);
  }


  Interpreter& in_;
  const uint8_t* d_;
  std::vector<CompiledOp>& code_;
  uint16_t p_;
  const ParameterScope* scope_ = nullptr;
  int function_depth_ = 0;
  // Of the words the interpreter would hold reserved at this point, those
  // the compiled operations really hold (calls' reservations and pushes).
  int materialized_ = 0;
  // The slots of the left operands held reserved (see SaveLeft); those
  // below covered_ are in materialized_.
  uint8_t pending_[kMaxDepth] = {};
  int pending_count_ = 0;
  int covered_ = 0;
  int depth_ = 0;
  int max_depth_ = 0;
  int words_ = 0;
  int max_words_ = 0;
  int nesting_ = 0;
  uint16_t need_ = 0;  // stack words a statement may need
  uint16_t line_ = 0;  // the statement's line
};

[[noreturn]] void Raise(int code) { throw BasicError(static_cast<uint8_t>(code)); }

// A value on the machine's stack: written and read field by field, never
// as a whole just after its parts were written (that would stall on
// store forwarding), and small enough to copy in registers.
struct Slot {
  uint64_t bits;  // an integer's 16 bits, a single's 32, a double's 64, a descriptor's 16
  ValueType type;

  int16_t Int() const { return static_cast<int16_t>(bits); }
  uint16_t Descriptor() const { return static_cast<uint16_t>(bits); }
  bool IsInt() const { return type == ValueType::Integer; }
};

void SetInt(Slot* s, int16_t v) {
  s->bits = static_cast<uint16_t>(v);
  s->type = ValueType::Integer;
}
void SetString(Slot* s, uint16_t descriptor) {
  s->bits = descriptor;
  s->type = ValueType::String;
}
void SetNumber(Slot* s, const num::Number& n) {
  switch (n.type) {
    case ValueType::Integer: s->bits = static_cast<uint16_t>(n.i); break;
    case ValueType::Single: s->bits = n.s.bits; break;
    default: s->bits = n.d.bits; break;
  }
  s->type = n.type;
}
num::Number NumberOf(const Slot& s) {
  switch (s.type) {
    case ValueType::Integer: return num::Number(s.Int());
    case ValueType::Single: return num::Number::Sng(static_cast<uint32_t>(s.bits));
    default: return num::Number::Dbl(s.bits);
  }
}
Value ValueOf(const Slot& s) {
  return s.type == ValueType::String ? Value::OfString(s.Descriptor()) : Value::Of(NumberOf(s));
}

// A value that might reach past the end of the DataArea wraps around.
[[gnu::noinline]] void LoadWrapped(const Interpreter& in, Slot* s, uint16_t address, ValueType type) {
  s->bits = 0;
  if (type == ValueType::String) {
    s->bits = address;
  } else {
    vars::ReadImage(in, address, &s->bits, static_cast<uint32_t>(type));
  }
  s->type = type;
}

inline void Load(const Interpreter& in, Slot* s, uint16_t address, ValueType type) {
  if (address > 0xFFF8) [[unlikely]] {
    LoadWrapped(in, s, address, type);
    return;
  }
  const uint8_t* p = in.data + address;
  switch (type) {
    case ValueType::Integer: {
      uint16_t word;
      std::memcpy(&word, p, 2);
      s->bits = word;
      break;
    }
    case ValueType::Single: {
      uint32_t bits;
      std::memcpy(&bits, p, 4);
      s->bits = bits;
      break;
    }
    case ValueType::Double: std::memcpy(&s->bits, p, 8); break;
    default: s->bits = address; break;  // the descriptor
  }
  s->type = type;
}

void SetResult(Interpreter& in, Slot* s, const num::NumberResult& r) {
  if (r.fault != num::Fault::None) ReportFault(in, r.fault);
  if (r.error != 0) Raise(r.error);
  SetNumber(s, r.value);
}

int16_t IntOf(const Slot& s) {
  if (s.IsInt()) return s.Int();
  if (s.type == ValueType::Single) {
    num::IntResult r = num::SingleToInt(num::Single{static_cast<uint32_t>(s.bits)});
    if (r.error != 0) Raise(r.error);
    return r.value;
  }
  return IntegerOf(ValueOf(s));
}

uint8_t ByteFrom(const Slot& s) {
  int16_t i = IntOf(s);
  if (i < 0 || i > 255) Fail(ErrorCode::IllegalFunctionCall);
  return static_cast<uint8_t>(i);
}

num::ArithOp ArithOf(uint8_t token) {
  switch (token) {
    case token::kPlus: return num::ArithOp::Add;
    case token::kMinus: return num::ArithOp::Subtract;
    case 0xEB: return num::ArithOp::Multiply;
    default: return num::ArithOp::Divide;
  }
}

// Integer +, - and *: true with the result when it fits in an integer.
bool IntegerArith(uint8_t token, int16_t a, int16_t b, int16_t& r) {
  int32_t v = token == token::kPlus ? int32_t{a} + b : token == token::kMinus ? int32_t{a} - b : int32_t{a} * b;
  if (v < -32768 || v > 32767) return false;
  r = static_cast<int16_t>(v);
  return true;
}

// No operation evaluates an expression in turn, so nothing compiles while
// this runs and the pool the ops lie in stays where it is.
// The entry of the statement starting at text position p.
inline size_t StatementSlot(uint16_t p) { return (p ^ (p >> 11)) & (kCompiledStatements - 1); }

inline uint64_t Stamp(const Interpreter& in) {
  return (uint64_t{in.eval.compiled.epoch} << 32) | in.vars.generation;
}

// A FOR record as it lies on the stack (control_frames.h).
struct ForRecord {
  uint8_t zero;
  uint8_t marker;
  uint16_t variable;
  uint16_t next_position;
  int8_t step_sign;
  uint8_t loop_type;
  union {
    struct {
      uint32_t single_step;
      uint32_t single_limit;
    };
    struct {
      uint32_t unused;
      int16_t integer_step;
      int16_t integer_limit;
    };
  };
  uint16_t line;
  uint16_t end;
};
static_assert(sizeof(ForRecord) == kForFrameSize && offsetof(ForRecord, single_limit) == kForSingleLimit &&
              offsetof(ForRecord, integer_step) == kForIntegerStep && offsetof(ForRecord, line) == kForLine &&
              offsetof(ForRecord, end) == kForEnd);

// A field of a record whose bytes lie whole in the DataArea.
template <typename T>
T RecordField(const uint8_t* record, size_t offset) {
  T v;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}

// A FOR record (control_frames.h) for the loop variable at `variable` of
// type t (Integer or Single), its limit and step as their bits, written
// whole at f.
inline void WriteForFrame(uint8_t* f, uint16_t variable, ValueType t, uint64_t limit, uint64_t step,
                          uint16_t next_position, uint16_t line, uint16_t end) {
  uint8_t sign;
  uint16_t head[4] = {static_cast<uint16_t>(kForMarker << 8), variable, next_position, 0};
  uint32_t body[2];
  if (t == ValueType::Integer) {
    auto i = static_cast<int16_t>(step);
    sign = i == 0 ? kStepZero : i < 0 ? kStepNegative : kStepPositive;
    body[0] = 0;
    body[1] = static_cast<uint16_t>(step) | (static_cast<uint32_t>(static_cast<uint16_t>(limit)) << 16);
    head[3] = static_cast<uint16_t>(sign | (kIntegerLoop << 8));
  } else {
    num::Single v{static_cast<uint32_t>(step)};
    sign = v.IsZero() ? kStepZero : v.IsNegative() ? kStepNegative : kStepPositive;
    body[0] = static_cast<uint32_t>(step);
    body[1] = static_cast<uint32_t>(limit);
    head[3] = static_cast<uint16_t>(sign | (kSingleLoop << 8));
  }
  uint16_t tail[2] = {line, end};
  std::memcpy(f, head, 8);
  std::memcpy(f + 8, body, 8);
  std::memcpy(f + 16, tail, 4);
}

// A number on the stack converted to type t as FOR converts its values.
void ForceSlot(Interpreter& in, Slot* s, ValueType t) {
  if (s->type == t) return;
  Value v = ValueOf(*s);
  ForceType(in, v, t);
  SetNumber(s, v.number);
}

// MOD and "\" of two integers: the library's routines for a zero divisor
// and -32768 \ -1 (a single), the host's otherwise (the same results).
inline void IntegerModulo(Interpreter& in, Slot* top, int16_t a, int16_t b) {
  if (b != 0) [[likely]] {
    SetInt(top, static_cast<int16_t>(int32_t{a} % b));
    return;
  }
  SetResult(in, top, num::IntModulo(a, b));
}
inline void IntegerDivide(Interpreter& in, Slot* top, int16_t a, int16_t b) {
  if (b != 0 && !(a == -32768 && b == -1)) [[likely]] {
    SetInt(top, static_cast<int16_t>(int32_t{a} / b));
    return;
  }
  SetResult(in, top, num::IntDivide(a, b));
}

// AND, OR, XOR, EQV, IMP, MOD or "\" (the operator token) of two integers.
inline void Logic(Interpreter& in, Slot* top, uint8_t token, int16_t a, int16_t b) {
  switch (token) {
    case 0xEE: SetInt(top, static_cast<int16_t>(a & b)); break;
    case 0xEF: SetInt(top, static_cast<int16_t>(a | b)); break;
    case 0xF0: SetInt(top, static_cast<int16_t>(a ^ b)); break;
    case 0xF1: SetInt(top, static_cast<int16_t>(~(a ^ b))); break;
    case 0xF2: SetInt(top, static_cast<int16_t>(~a | b)); break;
    case 0xF3: IntegerModulo(in, top, a, b); break;
    default: IntegerDivide(in, top, a, b); break;
  }
}

// An integer variable used as a subscript (kLoadSub's checks).
inline uint16_t ElementIndex(const Interpreter& in, uint16_t variable) {
  int16_t s;
  std::memcpy(&s, in.data + variable, 2);
  if (s < 0) Fail(ErrorCode::IllegalFunctionCall);
  if (in.vars.option_base == 1) {
    if (s == 0) Fail(ErrorCode::SubscriptOutOfRange);
    --s;
  }
  return static_cast<uint16_t>(s);
}

// Whether a comparison's outcome (the sign of right - left) is one the
// relation mask takes: bit 4 for greater, 2 equal, 1 less.
inline bool MaskHolds(uint8_t mask, int cmp) { return ((mask >> ((cmp > 0) + (cmp >= 0))) & 1) != 0; }
// The same for integers a and b, as the sign of b - a.
inline bool IntegersHold(uint8_t mask, int16_t a, int16_t b) { return ((mask >> ((b > a) + (b >= a))) & 1) != 0; }

// Whether top (relation mask) the integer b holds.
[[gnu::noinline]] int CompareWithInteger(const Slot& top, int16_t b) {
  return num::CompareNumbers(NumberOf(top), num::Number(b));
}
[[gnu::always_inline]] inline bool Holds(const Slot& top, int16_t b, uint8_t mask) {
  if (top.IsInt()) return IntegersHold(mask, top.Int(), b);
  return MaskHolds(mask, CompareWithInteger(top, b));
}

bool SlotIsZero(const Slot& s) { return s.IsInt() ? static_cast<uint16_t>(s.bits) == 0 : NumberOf(s).IsZero(); }

// The record of a parameter (a record op after kFnEnter) for the value
// of s, written at r.
inline void WriteParameterRecord(uint8_t* r, const CompiledOp& p, const Slot& s) {
  uint32_t header = p.aux | uint32_t{p.c} << 8;  // type, first, second, no further characters
  std::memcpy(r + vars::kRecordType, &header, 4);
  switch (static_cast<ValueType>(p.aux)) {
    case ValueType::Integer: std::memcpy(r + vars::kRecordFurther, &s.bits, 2); break;
    case ValueType::Single: std::memcpy(r + vars::kRecordFurther, &s.bits, 4); break;
    default: std::memcpy(r + vars::kRecordFurther, &s.bits, 8); break;
  }
}

// kFnEnter for arguments kept on the value stack (numbers with short
// names, the last one on top): their records collected, the caller's block
// saved and the collected one made active, as the interpreter does it.
// True when the stack is known to hold the body's words too.
[[gnu::always_inline]] inline bool EnterWithKeptArguments(Interpreter& in, const CompiledOp* enter, const Slot* top) {
  ExecState& x = in.exec;
  int count = enter->aux;
  // A number's pending argument takes as many bytes as its record.
  auto popped = static_cast<uint16_t>(x.stack_pointer + enter->d);
  uint16_t active = fn::ActiveSize(in);
  // Room for the saved block and then the body's words, in one test.
  if (in.ReadWord(layout::kCollectedParametersSize) == 0 &&
      HasStackRoom(in.ReadWord(layout::kStackLimit), popped,
                   static_cast<uint16_t>(fn::SavedBlockWords(active) + enter->c))) [[likely]] {
    // Nothing can fail before the body: each record straight into both
    // blocks, once the caller's block is saved.
    x.stack_pointer = popped;
    fn::PushSavedBlock(in, active);
    uint8_t* collected = in.data + layout::kCollectedParameters;
    uint8_t* activated = in.data + layout::kActiveParameters;
    const CompiledOp* p = enter + 1;
    const CompiledOp* const end = p + count;  // kept arguments are never none
    const Slot* s = top;
    do {
      uint32_t header = p->aux | uint32_t{p->c} << 8;  // type, first, second, no further characters
      std::memcpy(collected, &header, 4);
      std::memcpy(activated, &header, 4);
      switch (static_cast<ValueType>(p->aux)) {
        case ValueType::Integer:
          std::memcpy(collected + 4, &s->bits, 2);
          std::memcpy(activated + 4, &s->bits, 2);
          break;
        case ValueType::Single:
          std::memcpy(collected + 4, &s->bits, 4);
          std::memcpy(activated + 4, &s->bits, 4);
          break;
        default:
          std::memcpy(collected + 4, &s->bits, 8);
          std::memcpy(activated + 4, &s->bits, 8);
          break;
      }
      collected += 4 + p->aux;
      activated += 4 + p->aux;
      --s;
    } while (++p != end);
    fn::ActivateCopiedBlock(in, enter->d);
    return true;
  }
  // The block fills, or the stack runs out: one record at a time, with the
  // interpreter's checks in its order.
  for (int i = 0; i < count; ++i) {
    const CompiledOp& p = enter[1 + i];
    uint16_t used = fn::CollectedSize(in);
    uint16_t size = static_cast<uint16_t>(4 + p.aux);
    x.stack_pointer = static_cast<uint16_t>(x.stack_pointer + 2 * fn::ArgumentWords(static_cast<ValueType>(p.aux)));
    if (used + size >= layout::kParameterBlockSize) Fail(ErrorCode::IllegalFunctionCall);
    WriteParameterRecord(in.data + layout::kCollectedParameters + used, p, top[-i]);
    in.WriteWord(layout::kCollectedParametersSize, static_cast<uint16_t>(used + size));
  }
  fn::SaveActiveBlock(in);
  return false;
}

// The lowest stack a compiled statement may start with before the words
// it needs, or with the trace on a floor above every stack.
uint32_t StatementFloor(const Interpreter& in) {
  return uint32_t{in.ReadWord(layout::kStackLimit)} + kStackMargin + (in.exec.trace ? 0x10000u : 0u);
}

// Runs an expression's list (to its kReturn, leaving the value in
// `result`) or a statement's (and the statements after it, as long as they
// are compiled and due, then returns with the text pointer on the next
// statement's start).
void Execute(Interpreter& in, const CompiledOp* op, Value& result) {
  Slot stack[kMaxDepth + 2];
  Slot* top = stack;  // the topmost value; stack[0] stands below the first
  Slot arith_right;   // the integer operand of a fused operation
  uint16_t leave_words = 0;  // what a call's end gives back to the stack
  num::Single right_single;  // the same as a single
  ExecState& x = in.exec;
  const CompiledExpressions& c = in.eval.compiled;
  const CompiledOp* link_from = nullptr;  // the op to remember the next statement in
  x.overflow_report_mode = 0;
  // Where the room kStmt tests for ends (its b is twice the words). No
  // operation moves the stack's limit; only CLEAR and POKE do, statements
  // of the interpreter's, after which it is read again. With the trace on
  // it lies above every stack, so that each statement start leaves it to
  // the loop, which prints the line numbers; only TRON and TROFF change
  // the trace, statements of the interpreter's too.
  uint32_t stack_floor = StatementFloor(in);
  // Threaded dispatch: every operation ends in a jump of its own, which
  // the branch predictor tells apart far better than one shared switch.
  static const void* const kLabels[] = {
      &&op_kConst, &&op_kLoad, &&op_kLiteral, &&op_kElement, &&op_kSubscript, &&op_kNeg, &&op_kNot,
      &&op_kToInt, &&op_kToSingle, &&op_kToByte, &&op_kNonZero, &&op_kArith, &&op_kLogic, &&op_kPow,
      &&op_kRelation, &&op_kConcat, &&op_kCall, &&op_kRndAlone, &&op_kErr, &&op_kErl, &&op_kLeft,
      &&op_kRight, &&op_kMid, &&op_kInstr, &&op_kRepeat, &&op_kElementRef, &&op_kStore,
      &&op_kArithVar, &&op_kArithConst, &&op_kRelVar, &&op_kRelConst, &&op_kLoadSub, &&op_kElement1,
      &&op_kElementRef1, &&op_kStoreConst, &&op_kReturn, &&op_kStmt, &&op_kEndStmt, &&op_kGotoLine,
      &&op_kGosub, &&op_kGosubReturn, &&op_kJumpIfZero, &&op_kTakeBranch, &&op_kForInit, &&op_kForceType,
      &&op_kForSetup, &&op_kNext, &&op_kWhileEnter, &&op_kWhileTest, &&op_kWend, &&op_kIntStoreArith,
      &&op_kStoreConstElement1, &&op_kLoadElement1, &&op_kRelVarJump, &&op_kRelConstJump,
      &&op_kVarRelVarJump, &&op_kLogicConst, &&op_kLoadSubAny, &&op_kMath, &&op_kFnBegin,
      &&op_kFnArg, &&op_kFnEnter, &&op_kFnLeave, &&op_kStore, &&op_kStoreConst, &&op_kIntStoreArith,
      &&op_kStoreConstElement1, &&op_kRefElement1, &&op_kCopyVariable, &&op_kCopyVariable,
      &&op_kLoadInt, &&op_kModConst, &&op_kFnBeginFixed, &&op_kFnLeaveFixed,
  };
  static_assert(sizeof kLabels / sizeof kLabels[0] == kLast + 1);
#define ZZ_NEXT()             \
  do {                        \
    ++op;                     \
    goto* kLabels[op->code];  \
  } while (0)
// The next op, or for END (a store that ends its statement) the kEndStmt
// after it without a dispatch of its own.
#define ZZ_NEXT_OR_END(END)   \
  do {                        \
    if (op->code == (END)) {  \
      ++op;                   \
      goto op_kEndStmt;       \
    }                         \
    ZZ_NEXT();                \
  } while (0)
// The statement loop's work at a statement's start (op, a kStmt): the
// loop's own cases (a trap, a poll, a trace, a stack too full to be sure
// of) leave it to the loop; the line's link and number are as they were
// compiled, since every change of the text starts a new generation. Placed
// at each statement end that links on, so that each has a dispatch of its own.
#define ZZ_STATEMENT_START()                                                             \
  do {                                                                                   \
    uint16_t sp = x.stack_pointer;                                                       \
    if ((x.pending_trap_count | in.event_flag.load(std::memory_order_relaxed)) != 0)     \
      return;                                                                            \
    if (stack_floor + op->b >= sp) return;                                               \
    x.statement_stack = sp;                                                              \
    x.statement_start = op->a;                                                           \
    if (op->aux) std::memcpy(in.data + layout::kCurrentLine, &op->c, 2);                 \
    ZZ_NEXT();                                                                           \
  } while (0)
// Goes on with the statement at the text pointer: straight through the
// link this op remembers, or by looking it up (and remembering it). Only
// for operations that ran nothing of the interpreter, so op is still valid.
// The link needs no stamp of its own: a run starts on a current entry, so
// the whole pool is of the current generation, and nothing a compiled list
// calls (stores, the standard functions it compiles, user functions' bodies
// made of those) creates a variable or otherwise starts a new one; the
// statements that do are the interpreter's, reached through next_statement.
#define ZZ_FOLLOW()                                                                      \
  do {                                                                                   \
    if (op->link_tag == x.text_pointer) {                                                \
      top = stack;                                                                       \
      op = c.code.data() + op->link; /* every statement's list starts with kStmt */      \
      ZZ_STATEMENT_START();                                                              \
    }                                                                                    \
    link_from = op;                                                                      \
    goto next_statement;                                                                 \
  } while (0)
  goto* kLabels[op->code];
  {
      op_kConst:
        SetNumber(++top, op->constant);
        ZZ_NEXT();
      op_kLoad:
        Load(in, ++top, op->a, static_cast<ValueType>(op->aux));
        ZZ_NEXT();
      op_kLoadInt: {
        uint16_t word;
        std::memcpy(&word, in.data + op->a, 2);
        ++top;
        top->bits = word;
        top->type = ValueType::Integer;
        ZZ_NEXT();
      }
      op_kLiteral:
        vars::WriteDescriptor(in, layout::kResultDescriptor, {static_cast<uint8_t>(op->b), op->a});
        SetString(++top, vars::PushResult(in));
        ZZ_NEXT();
      op_kSubscript: {
        int16_t s = IntOf(*top);
        if (s < 0) Fail(ErrorCode::IllegalFunctionCall);
        if (in.vars.option_base == 1) {
          if (s == 0) Fail(ErrorCode::SubscriptOutOfRange);
          --s;
        }
        SetInt(top, s);
        ZZ_NEXT();
      }
      op_kElement: {
        uint16_t subscripts[kMaxDepth];
        uint8_t dims = op->aux;
        top -= dims;
        for (uint8_t i = 0; i < dims; ++i) subscripts[i] = static_cast<uint16_t>(top[1 + i].bits);
        Load(in, ++top, vars::ElementOf(in, op->a, subscripts, dims), static_cast<ValueType>(op->b));
        ZZ_NEXT();
      }
      op_kNeg:
        if (top->IsInt() && top->Int() != -32768) {
          SetInt(top, static_cast<int16_t>(-top->Int()));
        } else {
          SetNumber(top, num::Negate(NumberOf(*top)));
        }
        ZZ_NEXT();
      op_kNot:
        SetInt(top, static_cast<int16_t>(~IntOf(*top)));
        ZZ_NEXT();
      op_kToInt:
        if (!top->IsInt()) SetInt(top, IntOf(*top));
        ZZ_NEXT();
      op_kToSingle: {
        num::SingleResult r = num::ToSingle(NumberOf(*top));
        if (r.fault != num::Fault::None) ReportFault(in, r.fault);
        top->bits = r.value.bits;
        top->type = ValueType::Single;
        ZZ_NEXT();
      }
      op_kToByte:
        SetInt(top, ByteFrom(*top));
        ZZ_NEXT();
      op_kNonZero:
        if (top->Int() == 0) {
          if (op->aux) x.overflow_report_mode = 1;
          Fail(ErrorCode::IllegalFunctionCall);
        }
        ZZ_NEXT();
      op_kArith: {
        Slot* left = top - 1;
        int16_t r;
        if (left->IsInt() && top->IsInt() && op->aux != 0xEC && IntegerArith(op->aux, left->Int(), top->Int(), r)) {
          SetInt(left, r);
        } else if (left->type != ValueType::Double && top->type != ValueType::Double &&
                   !(left->IsInt() && top->IsInt())) {
          // Single precision, an integer operand converted exactly.
          num::Single a = left->IsInt() ? num::IntToSingle(left->Int()) : num::Single{static_cast<uint32_t>(left->bits)};
          num::Single b = top->IsInt() ? num::IntToSingle(top->Int()) : num::Single{static_cast<uint32_t>(top->bits)};
          num::SingleResult v = op->aux == token::kPlus    ? num::AddSingle(a, b)
                                : op->aux == token::kMinus ? num::SubSingle(a, b)
                                : op->aux == 0xEB          ? num::MulSingle(a, b)
                                                           : num::DivSingle(a, b);
          if (v.fault != num::Fault::None) ReportFault(in, v.fault);
          left->bits = v.value.bits;
          left->type = ValueType::Single;
        } else {
          SetResult(in, left, num::Arithmetic(ArithOf(op->aux), NumberOf(*left), NumberOf(*top)));
        }
        --top;
        ZZ_NEXT();
      }
      op_kLogic: {
        int16_t a = top[-1].Int(), b = top[0].Int();
        --top;
        Logic(in, top, op->aux, a, b);
        ZZ_NEXT();
      }
      op_kPow: {
        x.overflow_report_mode = 1;
        num::NumberResult r = num::Power(NumberOf(top[-1]), NumberOf(top[0]), in.options.double_math);
        --top;
        SetResult(in, top, r);
        x.overflow_report_mode = 0;
        ZZ_NEXT();
      }
      op_kRelation: {
        int cmp;
        if (op->b) {
          cmp = vars::CompareStrings(in, top[-1].Descriptor(), top[0].Descriptor());
        } else if (top[-1].IsInt() && top[0].IsInt()) {
          cmp = (top[0].Int() > top[-1].Int()) - (top[0].Int() < top[-1].Int());
        } else {
          cmp = num::CompareNumbers(NumberOf(top[-1]), NumberOf(top[0]));
        }
        SetInt(--top, MaskHolds(op->aux, cmp) ? -1 : 0);
        ZZ_NEXT();
      }
      op_kConcat: {
        uint16_t d = vars::Concatenate(in, top[-1].Descriptor(), top[0].Descriptor());
        SetString(--top, d);
        ZZ_NEXT();
      }
      op_kCall: {
        uint8_t second = op->aux;
        Value& acc = in.eval.acc;
        acc = ValueOf(*top);
        if (IsMathFunction(second) &&
            !(in.options.double_math && acc.type() == ValueType::Double && second != 0x88)) {
          num::SingleResult r = num::ToSingle(acc.number);
          if (r.fault != num::Fault::None) ReportFault(in, r.fault);
          acc = Value::Of(num::Number(r.value));
        }
        x.overflow_report_mode = 1;
        kFunctionTable[second - kFirstFunction](in);
        x.overflow_report_mode = 0;
        if (acc.IsString()) {
          SetString(top, acc.descriptor);
        } else {
          SetNumber(top, acc.number);
        }
        ZZ_NEXT();
      }
      op_kRndAlone:
        in.eval.acc = Value::Of(num::Number(num::IntToSingle(1)));
        x.overflow_report_mode = 1;
        FunctionRnd(in);
        x.overflow_report_mode = 0;
        SetNumber(++top, in.eval.acc.number);
        ZZ_NEXT();
      op_kErr:
        SetInt(++top, in.ErrorNumber());
        ZZ_NEXT();
      op_kErl:
        SetNumber(++top, UnsignedSingle(in.ErrorLineNumber()));
        ZZ_NEXT();
      op_kLeft: {
        uint16_t d = vars::LeftOf(in, top[-1].Descriptor(), static_cast<uint8_t>(top[0].Int()));
        SetString(--top, d);
        ZZ_NEXT();
      }
      op_kRight: {
        uint16_t d = vars::RightOf(in, top[-1].Descriptor(), static_cast<uint8_t>(top[0].Int()));
        SetString(--top, d);
        ZZ_NEXT();
      }
      op_kMid: {
        uint8_t n = 255;
        if (op->aux) n = static_cast<uint8_t>((top--)->Int());
        uint16_t d = vars::MidOf(in, top[-1].Descriptor(), static_cast<uint8_t>(top[0].Int()), n);
        SetString(--top, d);
        ZZ_NEXT();
      }
      op_kInstr: {
        uint8_t start = 1;
        if (op->aux) start = static_cast<uint8_t>(top[-2].Int());
        int16_t r = vars::InstrOf(in, start, top[-1].Descriptor(), top[0].Descriptor());
        top -= op->aux ? 2 : 1;
        SetInt(top, r);
        ZZ_NEXT();
      }
      op_kRepeat: {
        uint8_t character = op->aux ? vars::FirstCharacter(in, top->Descriptor()) : ByteFrom(*top);
        uint16_t d = vars::RepeatOf(in, static_cast<uint8_t>(top[-1].Int()), character);
        SetString(--top, d);
        ZZ_NEXT();
      }
      op_kElementRef: {
        uint16_t subscripts[kMaxDepth];
        uint8_t dims = op->aux;
        top -= dims;
        for (uint8_t i = 0; i < dims; ++i) subscripts[i] = static_cast<uint16_t>(top[1 + i].bits);
        (++top)->bits = vars::ElementOf(in, op->a, subscripts, dims);
        ZZ_NEXT();
      }
      op_kStore: {
        auto type = static_cast<ValueType>(op->aux);
        uint16_t address = op->a != 0 ? op->a : static_cast<uint16_t>(top[-1].bits);
        if (type == top->type && type != ValueType::String) {
          vars::WriteImage(in, address, &top->bits, static_cast<uint32_t>(type));
        } else {
          StoreValue(in, {address, type}, ValueOf(*top));
        }
        top -= op->a != 0 ? 1 : 2;
        ZZ_NEXT_OR_END(kStoreEnd);
      }
      op_kArithVar: {
        int16_t b;
        std::memcpy(&b, in.data + op->a, 2);
        arith_right.bits = static_cast<uint16_t>(b);
        // Only a single left operand takes the variable as a single.
        if (top->type == ValueType::Single) right_single = num::IntToSingle(b);
        goto arith_with_right;
      }
      op_kArithConst:
        arith_right.bits = static_cast<uint16_t>(op->constant.i);
        right_single = num::Single{op->c | (uint32_t{op->d} << 16)};
      arith_with_right: {
        int16_t r;
        if (top->IsInt() && op->aux != 0xEC && IntegerArith(op->aux, top->Int(), arith_right.Int(), r)) {
          SetInt(top, r);
        } else if (top->type == ValueType::Single) {
          num::Single b = right_single;
          num::Single a{static_cast<uint32_t>(top->bits)};
          num::SingleResult v = op->aux == token::kPlus    ? num::AddSingle(a, b)
                                : op->aux == token::kMinus ? num::SubSingle(a, b)
                                : op->aux == 0xEB          ? num::MulSingle(a, b)
                                                           : num::DivSingle(a, b);
          if (v.fault != num::Fault::None) ReportFault(in, v.fault);
          top->bits = v.value.bits;
        } else {
          SetResult(in, top, num::Arithmetic(ArithOf(op->aux), NumberOf(*top), num::Number(arith_right.Int())));
        }
        ZZ_NEXT();
      }
      op_kRelVar: {
        int16_t b;
        std::memcpy(&b, in.data + op->a, 2);
        arith_right.bits = static_cast<uint16_t>(b);
        goto relation_with_right;
      }
      op_kRelConst:
        arith_right.bits = static_cast<uint16_t>(op->constant.i);
      relation_with_right:
        SetInt(top, Holds(*top, arith_right.Int(), op->aux) ? -1 : 0);
        ZZ_NEXT();
      op_kLoadSub: {
        int16_t s;
        std::memcpy(&s, in.data + op->a, 2);
        if (s < 0) Fail(ErrorCode::IllegalFunctionCall);
        if (in.vars.option_base == 1) {
          if (s == 0) Fail(ErrorCode::SubscriptOutOfRange);
          --s;
        }
        SetInt(++top, s);
        ZZ_NEXT();
      }
      op_kElement1: {
        uint16_t s = static_cast<uint16_t>(top->bits);
        if (s >= op->d) Fail(ErrorCode::SubscriptOutOfRange);
        Load(in, top, static_cast<uint16_t>(op->c + s * op->b), static_cast<ValueType>(op->b));
        ZZ_NEXT();
      }
      op_kElementRef1: {
        uint16_t s = static_cast<uint16_t>(top->bits);
        if (s >= op->d) Fail(ErrorCode::SubscriptOutOfRange);
        top->bits = static_cast<uint16_t>(op->c + s * op->b);
        ZZ_NEXT();
      }
      op_kStoreConst: {
        uint16_t address = op->a != 0 ? op->a : static_cast<uint16_t>(top->bits);
        Slot k;
        SetNumber(&k, op->constant);
        vars::WriteImage(in, address, &k.bits, op->aux);
        if (op->a == 0) --top;
        ZZ_NEXT_OR_END(kStoreConstEnd);
      }
      op_kReturn:
        goto done;
      op_kStmt:
        ZZ_STATEMENT_START();
      op_kEndStmt:
        x.text_pointer = op->a;
        ZZ_FOLLOW();
      op_kGotoLine: {
        uint16_t t = op->a;
        if (in.data[t] == token::kLinePointer) {
          x.text_pointer = in.ReadWord(static_cast<uint16_t>(t + 1));
          x.program_running = true;
          ZZ_FOLLOW();
        }
        // The first jump looks the line up and rewrites the constant.
        x.text_pointer = t;
        in.CurrentChar();
        JumpToLine(in);
        goto next_statement;
      }
      op_kGosub: {
        uint16_t t = op->a;
        // kStmt made sure of the room, which lies below the limit's margin.
        if (in.data[t] == token::kLinePointer) {
          uint16_t frame = static_cast<uint16_t>(x.stack_pointer - kGosubFrameSize);
          x.stack_pointer = frame;
          uint16_t record[4] = {static_cast<uint16_t>(kGosubMarker << 8), 0, in.ReadWord(layout::kCurrentLine),
                                static_cast<uint16_t>(t + 3)};
          std::memcpy(in.data + frame, record, sizeof record);
          x.text_pointer = in.ReadWord(static_cast<uint16_t>(t + 1));
          x.program_running = true;
          ZZ_FOLLOW();
        }
        x.text_pointer = t;
        in.CurrentChar();
        PushGosubFrame(in, 0, in.CurrentLine(), x.constant.after);
        JumpToLine(in);
        goto next_statement;
      }
      op_kGosubReturn: {
        GosubReturn r;
        uint16_t at = x.stack_pointer;
        if (at < in.ReadWord(layout::kStackTop) && in.data[static_cast<uint16_t>(at + 1)] == kGosubMarker &&
            in.ReadWord(static_cast<uint16_t>(at + kGosubTrapEntry)) == 0) {
          // A GOSUB's own record on top.
          r.line = in.ReadWord(static_cast<uint16_t>(at + kGosubLine));
          r.position = in.ReadWord(static_cast<uint16_t>(at + kGosubPosition));
          x.stack_pointer = static_cast<uint16_t>(at + kGosubFrameSize);
        } else {
          r = PopGosubFrame(in);
        }
        in.CurrentLine() = r.line;
        uint8_t b = in.data[r.position];
        x.text_pointer = (b == 0 || b == ':') ? r.position : SkipStatement(in, r.position);
        ZZ_FOLLOW();
      }
      op_kJumpIfZero: {
        bool zero = SlotIsZero(*top);
        --top;
        if (zero) {
          op += op->b;
          goto* kLabels[op->code];
        }
        ZZ_NEXT();
      }
      op_kTakeBranch:
        x.text_pointer = op->a;
        TakeBranch(in);
        goto next_statement;
      op_kForInit: {
        ForceSlot(in, top, static_cast<ValueType>(op->aux));
        // The commonest case first: this same loop's record on top (an
        // inner loop run again on each pass of the outer one).
        uint16_t at = x.stack_pointer;
        if (at >= in.ReadWord(layout::kStackTop)) ZZ_NEXT();
        uint8_t kind = in.data[static_cast<uint16_t>(at + 1)];
        if (kind == kForMarker && in.ReadWord(static_cast<uint16_t>(at + kForVariable)) == op->a &&
            in.ReadWord(static_cast<uint16_t>(at + kForEnd)) == op->b) {
          x.stack_pointer = static_cast<uint16_t>(at + kForFrameSize);
        } else if (kind == kForMarker || kind == kWhileMarker) {
          ReplaceSameForLoop(in, op->a, op->b);
        }
        ZZ_NEXT();
      }
      op_kForceType:
        ForceSlot(in, top, static_cast<ValueType>(op->aux));
        ZZ_NEXT();
      op_kForSetup: {
        // The values are of the loop's type already; kStmt made sure of the
        // room, which lies below the limit's margin, clear of any wrap.
        uint16_t frame = static_cast<uint16_t>(x.stack_pointer - kForFrameSize);
        x.stack_pointer = frame;
        uint16_t line = in.ReadWord(layout::kCurrentLine);
        uint8_t* f = in.data + frame;
        WriteForFrame(f, op->a, static_cast<ValueType>(op->aux), top[-1].bits, top[0].bits, op->c, line, op->b);
        // The first test is NEXT's, made with the initial value.
        bool finished;
        if (op->aux == static_cast<uint8_t>(ValueType::Integer)) {
          int16_t v = top[-2].Int();
          in.WriteWord(op->a, static_cast<uint16_t>(v));
          int16_t limit = top[-1].Int();
          finished = (v > limit) - (v < limit) == static_cast<int8_t>(f[kForStepSign]);
        } else {
          num::Single v{static_cast<uint32_t>(top[-2].bits)};
          vars::WriteImage(in, op->a, &top[-2].bits, 4);
          finished = num::CompareSingle(num::Single{static_cast<uint32_t>(top[-1].bits)}, v) ==
                     static_cast<int8_t>(f[kForStepSign]);
        }
        top -= 3;
        if (!finished) {
          // On after the FOR, with its own line current again.
          x.text_pointer = op->b;
          ZZ_FOLLOW();
        }
        in.CurrentLine() = op->d;
        ForSkipped(in, frame, op->c);
        goto next_statement;
      }
      op_kNext: {
        uint16_t key = op->b;
        uint16_t at = x.stack_pointer;
        if (at <= 0xFFFF - kForFrameSize && at < in.ReadWord(layout::kStackTop)) {
          // The loop's record on top, clear of the wrap, its variable
          // outside it: its fields read in place, without the bounds each
          // single read would need (the variable's store cannot reach them).
          const uint8_t* f = in.data + at;
          uint16_t variable = RecordField<uint16_t>(f, offsetof(ForRecord, variable));
          if (f[offsetof(ForRecord, marker)] == kForMarker && (key == 0 || variable == key) &&
              RecordField<uint16_t>(f, offsetof(ForRecord, next_position)) == op->a &&
              static_cast<uint16_t>(variable - at) >= kForFrameSize && variable <= 0xFFFC) {
            uint8_t* v = in.data + variable;
            auto step_sign = static_cast<int8_t>(f[offsetof(ForRecord, step_sign)]);
            bool again;
            if (f[offsetof(ForRecord, loop_type)] == kIntegerLoop) {
              int16_t now;
              std::memcpy(&now, v, 2);
              int32_t sum = int32_t{now} + RecordField<int16_t>(f, offsetof(ForRecord, integer_step));
              if (sum < -32768 || sum > 32767) Fail(ErrorCode::Overflow);
              now = static_cast<int16_t>(sum);
              std::memcpy(v, &now, 2);
              int16_t limit = RecordField<int16_t>(f, offsetof(ForRecord, integer_limit));
              again = (now > limit) - (now < limit) != step_sign;
            } else {
              uint32_t bits;
              std::memcpy(&bits, v, 4);
              num::SingleResult r =
                  num::AddSingle(num::Single{bits}, num::Single{RecordField<uint32_t>(f, offsetof(ForRecord, single_step))});
              if (r.fault != num::Fault::None) ReportFault(in, r.fault);
              std::memcpy(v, &r.value.bits, 4);
              again = num::CompareSingle(num::Single{RecordField<uint32_t>(f, offsetof(ForRecord, single_limit))},
                                         r.value) != step_sign;
            }
            if (again) {
              uint16_t line = RecordField<uint16_t>(f, offsetof(ForRecord, line));
              x.text_pointer = RecordField<uint16_t>(f, offsetof(ForRecord, end));
              in.CurrentLine() = line;
              ZZ_FOLLOW();
            }
            x.stack_pointer = static_cast<uint16_t>(at + kForFrameSize);
            ZZ_NEXT();
          }
        }
        uint16_t frame;
        if (at < in.ReadWord(layout::kStackTop) && in.data[static_cast<uint16_t>(at + 1)] == kForMarker &&
            (key == 0 || in.ReadWord(static_cast<uint16_t>(at + kForVariable)) == key)) {
          frame = at;
        } else {
          FrameSearch found = FindForFrame(in, key);
          if (!found.found) Fail(ErrorCode::NextWithoutFor);
          frame = found.at;
        }
        x.stack_pointer = frame;
        if (in.ReadWord(static_cast<uint16_t>(frame + kForNextPosition)) != op->a) Fail(ErrorCode::NextWithoutFor);
        if (in.data[static_cast<uint16_t>(frame + kForLoopType)] == kIntegerLoop) {
          uint16_t variable = in.ReadWord(static_cast<uint16_t>(frame + kForVariable));
          int32_t v = static_cast<int16_t>(in.ReadWord(variable)) +
                      static_cast<int16_t>(in.ReadWord(static_cast<uint16_t>(frame + kForIntegerStep)));
          if (v < -32768 || v > 32767) Fail(ErrorCode::Overflow);
          in.WriteWord(variable, static_cast<uint16_t>(v));
          int16_t now = static_cast<int16_t>(in.ReadWord(variable));
          int16_t limit = static_cast<int16_t>(in.ReadWord(static_cast<uint16_t>(frame + kForIntegerLimit)));
          int8_t sign = static_cast<int8_t>(in.data[static_cast<uint16_t>(frame + kForStepSign)]);
          if ((now > limit) - (now < limit) != sign) {
            in.CurrentLine() = in.ReadWord(static_cast<uint16_t>(frame + kForLine));
            x.text_pointer = in.ReadWord(static_cast<uint16_t>(frame + kForEnd));
            ZZ_FOLLOW();
          }
        } else if (uint16_t variable = in.ReadWord(static_cast<uint16_t>(frame + kForVariable)); variable <= 0xFFFC) {
          // StepVariable and LoopFinished in one, for a single variable
          // lying whole in the DataArea.
          uint32_t v, step, limit;
          std::memcpy(&v, in.data + variable, 4);
          std::memcpy(&step, in.data + static_cast<uint16_t>(frame + kForSingleStep), 4);
          num::SingleResult r = num::AddSingle(num::Single{v}, num::Single{step});
          if (r.fault != num::Fault::None) ReportFault(in, r.fault);
          std::memcpy(in.data + variable, &r.value.bits, 4);
          std::memcpy(&limit, in.data + static_cast<uint16_t>(frame + kForSingleLimit), 4);
          int8_t sign = static_cast<int8_t>(in.data[static_cast<uint16_t>(frame + kForStepSign)]);
          if (num::CompareSingle(num::Single{limit}, r.value) != sign) {
            in.CurrentLine() = in.ReadWord(static_cast<uint16_t>(frame + kForLine));
            x.text_pointer = in.ReadWord(static_cast<uint16_t>(frame + kForEnd));
            ZZ_FOLLOW();
          }
        } else {
          StepVariable(in, frame);
          if (!LoopFinished(in, frame)) ZZ_FOLLOW();
        }
        x.stack_pointer = static_cast<uint16_t>(frame + kForFrameSize);
        ZZ_NEXT();
      }
      op_kWhileEnter: {
        uint16_t at = x.stack_pointer;
        uint16_t stack_top = in.ReadWord(layout::kStackTop);
        uint8_t kind = at < stack_top ? in.data[static_cast<uint16_t>(at + 1)] : 0;
        if (kind == kForMarker) {
          EnterWhileLoop(in, op->a, op->b);
        } else {
          // No FOR records on top: this loop's own record, if it is there,
          // goes, and the new one is written in place.
          if (kind == kWhileMarker && in.ReadWord(static_cast<uint16_t>(at + kWhileWendPosition)) == op->b) {
            at = static_cast<uint16_t>(at + kWhileFrameSize);
            x.stack_pointer = at;
          }
          // (kStmt made sure of the room, below the record it may drop.)
          uint16_t frame = static_cast<uint16_t>(at - kWhileFrameSize);
          x.stack_pointer = frame;
          uint16_t record[4] = {static_cast<uint16_t>(kWhileMarker << 8 | kWhileMarker), op->b, op->a,
                                in.ReadWord(layout::kCurrentLine)};
          std::memcpy(in.data + frame, record, sizeof record);
        }
        WhileLink& w = in.eval.compiled.while_links[op->a & (kWhileLinks - 1)];
        w.stamp = Stamp(in);
        w.condition = op->a;
        w.enter = static_cast<uint32_t>(op - c.code.data());
        ZZ_NEXT();
      }
      op_kWhileTest: {
        bool zero = SlotIsZero(*top);
        --top;
        if (!zero) {
          x.text_pointer = op->a;
        } else {
          LeaveWhileLoop(in, op->b, op->c);
        }
        ZZ_FOLLOW();
      }
      op_kWend: {
        // WEND's search for its WHILE's record (FOR records above it go).
        uint16_t at = x.stack_pointer;
        if (!(at < in.ReadWord(layout::kStackTop) && in.data[static_cast<uint16_t>(at + 1)] == kWhileMarker &&
              in.ReadWord(static_cast<uint16_t>(at + kWhileWendPosition)) == op->a)) {
          at = FindWhileFrame(in, op->a);
        }
        // Its condition compiled with the WHILE: run it from there, with the
        // WHILE's line current, as WEND evaluates it.
        uint16_t condition = in.ReadWord(static_cast<uint16_t>(at + kWhileCondition));
        const WhileLink& w = c.while_links[condition & (kWhileLinks - 1)];
        if (w.condition == condition && w.stamp == Stamp(in)) {
          const CompiledOp* enter = c.code.data() + w.enter;
          if (HasStackRoom(in.ReadWord(layout::kStackLimit), at, enter->c)) {
            x.stack_pointer = at;
            in.CurrentLine() = in.ReadWord(static_cast<uint16_t>(at + kWhileLine));
            op = enter + 1;
            goto* kLabels[op->code];
          }
        }
        x.text_pointer = op->b;
        WendAt(in, op->a);
        goto next_statement;
      }
      op_kIntStoreArith: {
        int16_t a, b = op->constant.i, r;
        std::memcpy(&a, in.data + op->b, 2);
        if (op->c != 0) std::memcpy(&b, in.data + op->c, 2);
        if (IntegerArith(op->aux, a, b, r)) [[likely]] {
          std::memcpy(in.data + op->a, &r, 2);
        } else {
          // Overflows into single precision, which the store converts back.
          Slot s;
          SetResult(in, &s, num::Arithmetic(ArithOf(op->aux), num::Number(a), num::Number(b)));
          StoreValue(in, {op->a, ValueType::Integer}, ValueOf(s));
        }
        ZZ_NEXT_OR_END(kIntStoreArithEnd);
      }
      op_kStoreConstElement1: {
        uint16_t s = ElementIndex(in, op->a);
        if (s >= op->d) Fail(ErrorCode::SubscriptOutOfRange);
        auto at = static_cast<uint16_t>(op->c + s * op->b);
        if (op->b == 2) {
          // An integer element lies whole below the array's end.
          std::memcpy(in.data + at, &op->constant.i, 2);
        } else {
          Slot k;
          SetNumber(&k, op->constant);
          vars::WriteImage(in, at, &k.bits, op->aux);
        }
        ZZ_NEXT_OR_END(kStoreConstElement1End);
      }
      op_kRefElement1: {
        Slot s;
        Load(in, &s, op->a, static_cast<ValueType>(op->aux));
        int16_t i;
        if (s.IsInt()) {
          i = s.Int();
        } else if (s.type == ValueType::Single) {
          num::IntResult r = num::SingleToInt(num::Single{static_cast<uint32_t>(s.bits)});
          if (r.error != 0) Raise(r.error);
          i = r.value;
        } else {
          i = IntOf(s);
        }
        if (i < 0) Fail(ErrorCode::IllegalFunctionCall);
        if (in.vars.option_base == 1) {
          if (i == 0) Fail(ErrorCode::SubscriptOutOfRange);
          --i;
        }
        if (static_cast<uint16_t>(i) >= op->d) Fail(ErrorCode::SubscriptOutOfRange);
        SetInt(++top, static_cast<int16_t>(op->c + i * op->b));
        ZZ_NEXT();
      }
      op_kCopyVariable: {
        Slot v;
        Load(in, &v, op->a, static_cast<ValueType>(op->aux));
        uint16_t address = op->b;
        if (address == 0) address = static_cast<uint16_t>((top--)->bits);
        vars::WriteImage(in, address, &v.bits, op->aux);
        ZZ_NEXT_OR_END(kCopyVariableEnd);
      }
      op_kLoadElement1: {
        uint16_t s = ElementIndex(in, op->a);
        if (s >= op->d) Fail(ErrorCode::SubscriptOutOfRange);
        auto at = static_cast<uint16_t>(op->c + s * op->b);
        if (op->b == 2) {
          int16_t v;
          std::memcpy(&v, in.data + at, 2);
          SetInt(++top, v);
        } else {
          Load(in, ++top, at, static_cast<ValueType>(op->b));
        }
        ZZ_NEXT();
      }
      op_kRelVarJump: {
        int16_t b;
        std::memcpy(&b, in.data + op->a, 2);
        if (Holds(*top, b, op->aux)) {
          --top;
          ZZ_NEXT();
        }
        --top;
        op += op->b;
        goto* kLabels[op->code];
      }
      op_kRelConstJump:
        if (Holds(*top, op->constant.i, op->aux)) {
          --top;
          ZZ_NEXT();
        }
        --top;
        op += op->b;
        goto* kLabels[op->code];
      op_kMath: {
        // As kCall runs these: the argument made a single (unless a double
        // goes to the double functions), then the call in report mode 1.
        num::Number n = NumberOf(*top);
        bool double_math = in.options.double_math;
        if (!(double_math && n.IsDouble())) {
          num::SingleResult r = num::ToSingle(n);
          if (r.fault != num::Fault::None) ReportFault(in, r.fault);
          n = num::Number(r.value);
        }
        in.eval.acc = Value::Of(n);
        x.overflow_report_mode = 1;
        num::NumberResult r = num::ApplyMathFunction(static_cast<num::MathFunction>(op->aux), n, double_math);
        if (r.fault != num::Fault::None) ReportFault(in, r.fault);
        if (r.error != 0) Raise(r.error);
        x.overflow_report_mode = 0;
        in.eval.acc = Value::Of(r.value);
        SetNumber(top, r.value);
        ZZ_NEXT();
      }
      op_kLoadSubAny: {
        Load(in, ++top, op->a, static_cast<ValueType>(op->aux));
        int16_t s;
        if (top->type == ValueType::Single) {
          num::IntResult r = num::SingleToInt(num::Single{static_cast<uint32_t>(top->bits)});
          if (r.error != 0) Raise(r.error);
          s = r.value;
        } else {
          s = IntOf(*top);
        }
        if (s < 0) Fail(ErrorCode::IllegalFunctionCall);
        if (in.vars.option_base == 1) {
          if (s == 0) Fail(ErrorCode::SubscriptOutOfRange);
          --s;
        }
        SetInt(top, s);
        ZZ_NEXT();
      }
      op_kVarRelVarJump: {
        int16_t a, b;
        std::memcpy(&a, in.data + op->c, 2);
        std::memcpy(&b, in.data + op->a, 2);
        if (IntegersHold(op->aux, a, b)) ZZ_NEXT();
        op += op->b;
        goto* kLabels[op->code];
      }
      op_kModConst:
        // The host's remainder is the library's for every divisor but 0.
        SetInt(top, static_cast<int16_t>(int32_t{top->Int()} % op->constant.i));
        ZZ_NEXT();
      op_kLogicConst: {
        int16_t a = top->Int(), b = op->constant.i;
        Logic(in, top, op->aux, a, b);
        ZZ_NEXT();
      }
      op_kFnBegin: {
        uint16_t words = op->a;
        for (uint32_t slots = op->c | (uint32_t{op->d} << 16); slots != 0; slots &= slots - 1) {
          words = static_cast<uint16_t>(words + SavedOperandWords(stack[__builtin_ctz(slots)].type));
        }
        x.stack_pointer = static_cast<uint16_t>(x.stack_pointer - 2 * words);
        SetInt(++top, static_cast<int16_t>(words));  // for kFnLeave
        ZZ_NEXT();
      }
      op_kFnBeginFixed:
        x.stack_pointer = static_cast<uint16_t>(x.stack_pointer - 2 * op->a);
        ZZ_NEXT();
      op_kFnArg:
        ForceSlot(in, top, static_cast<ValueType>(op->aux));
        if (op->b != 0) [[likely]] {
          fn::ReserveArgument(in, op->c);
          ZZ_NEXT();
        }
        fn::PushArgument(in, top->type, top->bits, op->a);
        --top;
        ZZ_NEXT();
      op_kFnEnter: {
        const CompiledOp* const enter = op;
        if (enter->b != 0) [[likely]] {
          bool room = EnterWithKeptArguments(in, enter, top);
          top -= enter->aux;
          op += enter->aux;  // on the last parameter's record
          if (room) [[likely]] ZZ_NEXT();
        } else {
          CollectParameters(in, enter->aux);
          fn::SaveActiveBlock(in);
        }
        if (HasStackRoom(in.ReadWord(layout::kStackLimit), x.stack_pointer, enter->c)) [[likely]] ZZ_NEXT();
        // Too little room to be sure of the body: the interpreter evaluates
        // it and raises "Out of memory" where it runs out. (Inside a
        // function nothing compiles, so the ops stay where they are.)
        x.text_pointer = enter->a;
        in.NextChar();
        Value v = EvaluateExpression(in);
        if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
        ++top;
        if (v.IsString()) {
          SetString(top, v.descriptor);
        } else {
          SetNumber(top, v.number);
        }
        for (int open = 0;; ) {
          ++op;
          if (op->code == kFnEnter) ++open;
          if ((op->code == kFnLeave || op->code == kFnLeaveFixed) && open-- == 0) break;
        }
        goto* kLabels[op->code];
      }
      op_kFnLeave:
        // kFnBegin's words lie below the body's value.
        leave_words = static_cast<uint16_t>(top[-1].bits);
        top[-1] = top[0];
        --top;
        goto fn_leave;
      op_kFnLeaveFixed:
        leave_words = op->a;
      fn_leave: {
        if (top->type != ValueType::String) [[likely]] {
          // A number needs no copy out of the block that goes.
          fn::RestoreActiveBlock(in);
          x.stack_pointer = static_cast<uint16_t>(x.stack_pointer + 2 * leave_words);
          ForceSlot(in, top, static_cast<ValueType>(op->aux));
          ZZ_NEXT();
        }
        Value v = ValueOf(*top);
        EndFunctionBody(in, v);
        x.stack_pointer = static_cast<uint16_t>(x.stack_pointer + 2 * leave_words);
        ForceType(in, v, static_cast<ValueType>(op->aux));
        if (v.IsString()) {
          SetString(top, v.descriptor);
        } else {
          SetNumber(top, v.number);
        }
        ZZ_NEXT();
      }
  }
#undef ZZ_NEXT
#undef ZZ_NEXT_OR_END
#undef ZZ_FOLLOW
#undef ZZ_STATEMENT_START
next_statement: {
  // Operations that ran the interpreter may have compiled (and so moved
  // the pool) or changed the tables: nothing of the finished statement's
  // list is used from here on, but for the op link_from names, which ran
  // nothing of it.
  uint16_t p = x.text_pointer;
  stack_floor = StatementFloor(in);
  const CompiledEntry& e = c.statements[StatementSlot(p)];
  if (e.stamp == Stamp(in) && e.tag == p && e.state == kCompiled) [[likely]] {
    if (link_from != nullptr) {
      link_from->link = e.code;
      link_from->link_tag = p;
      link_from = nullptr;
    }
    top = stack;
    op = c.code.data() + e.code;
    goto op_kStmt;
  }
  return;
}
done:
  if (top == stack) return;
  if (top->type == ValueType::String) {
    result.number.type = ValueType::String;
    result.descriptor = top->Descriptor();
  } else {
    result.number = NumberOf(*top);
  }
}

}  // namespace

namespace {

// Makes the pool ready for an entry about to compile: emptied when it holds
// the code of an older generation or has grown too big.
void PreparePool(Interpreter& in, CompiledEntry& e) {
  CompiledExpressions& c = in.eval.compiled;
  uint32_t generation = in.vars.generation;
  if (c.code_generation != generation || c.code.size() > kMaxPool) {
    if (c.code.size() > kMaxPool) {
      // Entries of this generation point into the old pool.
      ++c.epoch;
      e.stamp = (uint64_t{c.epoch} << 32) | generation;
    }
    c.code.clear();
    c.code_generation = generation;
  }
}

// The entry for the text at `key`, compiled if this is its second visit;
// nullptr when the interpreter must do the work.
const CompiledEntry* Lookup(Interpreter& in, uint16_t key, bool assignment) {
  CompiledExpressions& c = in.eval.compiled;
  if (!c.enabled) return nullptr;
  uint64_t stamp = (uint64_t{c.epoch} << 32) | in.vars.generation;
  uint32_t tag = key | (assignment ? 0x10000u : 0u);
  CompiledEntry& e = c.entries[(key ^ (key >> 11) ^ (assignment ? 0x400 : 0)) & (kCompiledEntries - 1)];
  if (e.stamp == stamp && e.tag == tag && e.state == kCompiled) [[likely]] {
    if (!HasStackRoom(in.ReadWord(layout::kStackLimit), in.exec.stack_pointer, e.stack_words)) return nullptr;
    return &e;
  }
  if (e.stamp != stamp || e.tag != tag) {
    e = CompiledEntry{};
    e.stamp = stamp;
    e.tag = tag;
    e.state = kSeen;
    return nullptr;
  }
  if (e.state != kSeen) return nullptr;
  PreparePool(in, e);
  Compiler compiler(in, c.code, key);
  bool ok = assignment ? compiler.CompileAssignment(e) : compiler.Compile(e);
  e.state = ok ? kCompiled : kRefused;
  if (!ok) return nullptr;
  if (!HasStackRoom(in.ReadWord(layout::kStackLimit), in.exec.stack_pointer, e.stack_words)) return nullptr;
  return &e;
}

void Run(Interpreter& in, const CompiledEntry& e, Value& result) {
  Execute(in, in.eval.compiled.code.data() + e.code, result);
  in.exec.text_pointer = e.end;
  // The fetch would stop at once on a statement's end (a line's end takes
  // its slow path).
  uint8_t c = in.data[e.end];
  if (c != 0 && c != ':') in.CurrentChar();
}

}  // namespace

bool RunCompiledExpression(Interpreter& in, Value& result) {
  const CompiledEntry* e = Lookup(in, in.OnConstant() ? in.exec.constant.position : in.exec.text_pointer, false);
  if (e == nullptr) return false;
  Run(in, *e, result);
  return true;
}

bool RunCompiledAssignment(Interpreter& in) {
  const CompiledEntry* e = Lookup(in, in.exec.text_pointer, true);
  if (e == nullptr) return false;
  Value unused;
  Run(in, *e, unused);
  return true;
}

void RunCompiledStatements(Interpreter& in) {
  CompiledExpressions& c = in.eval.compiled;
  if (!c.enabled || !c.statements_enabled || in.eval.function_depth != 0) return;
  for (bool ran = false;; ran = true) {
    uint16_t p = in.exec.text_pointer;
    uint8_t b = in.data[p];
    if (b != 0 && b != ':') return;
    uint64_t stamp = Stamp(in);
    CompiledEntry& e = c.statements[StatementSlot(p)];
    if (e.stamp != stamp || e.tag != p) {
      e = CompiledEntry{};
      e.stamp = stamp;
      e.tag = p;
      e.state = kSeen;
      return;
    }
    if (e.state == kSeen) {
      PreparePool(in, e);
      Compiler compiler(in, c.code, p);
      e.state = compiler.CompileStatement(e, p) ? kCompiled : kRefused;
    } else if (ran) {
      // A compiled statement the last run stopped at: its list left it to
      // the interpreter.
      return;
    }
    if (e.state != kCompiled) return;
    Value unused;
    Execute(in, c.code.data() + e.code, unused);
  }
}

}  // namespace zz::core
