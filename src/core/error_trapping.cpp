#include "core/error_trapping.h"

#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/run_control.h"
#include "core/text_scan.h"

namespace zz::core {

namespace {

constexpr uint8_t kNext = 0x83;

// The line-number constant at the text pointer (a followed pointer names
// its line); "Syntax error" for anything else.
uint16_t LineNumberConstant(Interpreter& in) {
  if (in.OnConstant()) {
    const ConstantCache& k = in.exec.constant;
    if (k.token == token::kLineNumber) return k.Word();
    if (k.token == token::kLinePointer) return LineNumberOf(in, static_cast<uint16_t>(k.Word() + 1));
  }
  Fail(ErrorCode::SyntaxError);
}

}  // namespace

void OnErrorGoto(Interpreter& in) {
  in.NextChar();
  in.Expect(token::kGoto);
  uint16_t number = LineNumberConstant(in);
  if (number != 0) {
    LineSearch found = FindLine(in, number, in.TextStart());
    if (!found.found) Fail(ErrorCode::UndefinedLineNumber);
    in.ErrorTrapLine() = found.address;
    in.NextChar();
    return;
  }
  in.ErrorTrapLine() = 0;
  in.NextChar();
  if (in.InErrorHandler() != 0) {
    // The error being handled stops the program after all, reported where
    // it happened, with CONT set to retry that statement.
    in.CurrentLine() = in.ErrorLineNumber();
    in.exec.statement_start = in.ErrorPosition();
    throw BasicError(in.ErrorNumber());
  }
}

void StatementResume(Interpreter& in) {
  if (in.InErrorHandler() == 0) {
    in.ErrorTrapLine() = 0;
    Fail(ErrorCode::ResumeWithoutError);
  }
  in.ErrorNumber() = 0;
  uint8_t c = in.CurrentChar();
  bool restart = Interpreter::IsEndOfStatement(c);
  if (!restart && in.OnConstant() && in.exec.constant.token == token::kLineNumber &&
      in.exec.constant.Word() == 0) {
    // RESUME 0 is RESUME, provided nothing follows.
    if (!Interpreter::IsEndOfStatement(in.NextChar())) return;
    restart = true;
  }
  if (restart) {
    in.InErrorHandler() = 0;
    in.CurrentLine() = in.ErrorLineNumber();
    in.exec.text_pointer = in.ErrorPosition();
    return;
  }
  if (c == kNext) {
    if (!Interpreter::IsEndOfStatement(in.NextChar())) return;
    in.InErrorHandler() = 0;
    in.CurrentLine() = in.ErrorLineNumber();
    uint16_t p = in.ErrorPosition();
    // A line start: its terminator, then the link and number.
    p = in.data[p] == 0 ? static_cast<uint16_t>(p + 1 + kLineTextOffset) : static_cast<uint16_t>(p + 1);
    in.exec.text_pointer = SkipStatement(in, p);
    return;
  }
  if (!in.OnConstant()) return;  // left for the loop: "Syntax error"
  const ConstantCache line = in.exec.constant;
  if (!Interpreter::IsEndOfStatement(in.NextChar())) return;
  JumpToCachedLine(in, line);
  in.InErrorHandler() = 0;
}

void StatementError(Interpreter& in) {
  uint8_t code = EvaluateByte(in);
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
  if (code == 0) Fail(ErrorCode::IllegalFunctionCall);
  throw BasicError(code);
}

}  // namespace zz::core
