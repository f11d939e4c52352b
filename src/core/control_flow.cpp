/*
 * Transfers control by changing the text pointer, the current line and the records on the emulated
 * stack, from which execution then goes on. GOSUB and ON ... GOSUB save the current line and the
 * position after their line number in a record, which RETURN takes off and resumes from. A true IF
 * goes straight to TakeBranch; a false one gets there through the ELSE that FindElse locates, or
 * ends with the line.
 */
#include "core/control_flow.h"

#include "core/control_frames.h"
#include "core/control_stack.h"
#include "core/error_trapping.h"
#include "sound_events/event_traps.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/loop_scan.h"
#include "core/run_control.h"
#include "core/statement_loop.h"
#include "core/subsystem_hooks.h"
#include "core/text_scan.h"
#include "io/stream.h"

namespace zz::core {

namespace {

constexpr uint8_t kKey = 0xC9;

// Looks at the constant left by the last character fetch, so the current character must be fetched
// first; GOSUB calls CurrentChar for that alone.
bool OnLineConstant(const Interpreter& in) {
  return in.OnConstant() &&
         (in.exec.constant.token == token::kLineNumber || in.exec.constant.token == token::kLinePointer);
}

}  // namespace

void TakeBranch(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  if (Interpreter::IsEndOfStatement(c)) return;
  if (OnLineConstant(in)) {
    JumpToLine(in);
    return;
  }
  DispatchStatement(in, c);
}

// ELSE is recognised only right after a statement end, while IF counts anywhere in code. In IF A
// THEN IF B THEN C ELSE D ELSE E, searched from after the first THEN, the count starts at 1, rises
// to 2 at the inner IF, falls to 1 at the first ELSE and to 0 at the second, which is the match.
ElseSearch FindElse(const Interpreter& in, uint16_t p) {
  unsigned count = 1;
  for (;;) {
    TextScanner s(in, p);
    while (!s.AtStatementEnd()) {
      if (s.mode() == TextScanner::Mode::Code && s.byte() == token::kIf) ++count;
      s.Advance();
    }
    p = s.position();
    if (in.data[p] == 0) return {false, p};
    uint16_t q = static_cast<uint16_t>(p + 1);
    while (in.data[q] == ' ' || in.data[q] == '\t' || in.data[q] == '\n') q = static_cast<uint16_t>(q + 1);
    if (in.data[q] == token::kElse) {
      if (--count == 0) return {true, q};
      q = static_cast<uint16_t>(q + 1);
    }
    p = q;
  }
}

namespace {

// A false condition: statements are skipped up to the ELSE that belongs to
// this IF (each IF passed on the way claims one ELSE) or the line's end.
void SkipToElse(Interpreter& in, uint16_t p) {
  ElseSearch found = FindElse(in, p);
  in.exec.text_pointer = found.position;
  if (!found.found) return;
  in.NextChar();
  TakeBranch(in);
}

}  // namespace

void StatementEnd(Interpreter& in) {
  // END with more text does nothing: the error comes first, so a handler
  // can resume without the files having been closed.
  in.ExpectStatementEnd();
  in.InErrorHandler() = 0;
  io::CloseAll(in);
  StopExecution(in, false);
}

void StatementStop(Interpreter& in) {
  in.ExpectStatementEnd();
  StopExecution(in, true);
}

void StatementCont(Interpreter& in) {
  if (in.exec.continue_position == 0) Fail(ErrorCode::CantContinue);
  in.CurrentLine() = in.exec.continue_line;
  in.exec.program_running = true;
  in.exec.text_pointer = in.exec.continue_position;
}

void StatementGoto(Interpreter& in) {
  in.CurrentChar();
  JumpToLine(in);
}

void StatementGosub(Interpreter& in) {
  CheckStackRoom(in, 3);
  in.CurrentChar();
  if (!OnLineConstant(in)) Fail(ErrorCode::SyntaxError);
  PushGosubFrame(in, 0, in.CurrentLine(), in.exec.constant.after);
  JumpToLine(in);
}

GosubReturn PopGosubFrame(Interpreter& in) {
  // Moving the stack pointer before the test drops loops left open inside the subroutine, even
  // when no GOSUB record follows and the error is raised.
  uint16_t at = FindNonLoopFrame(in);
  in.exec.stack_pointer = at;
  if (FrameKind(in, at) != kGosubMarker) Fail(ErrorCode::ReturnWithoutGosub);
  uint16_t entry = in.ReadWord(static_cast<uint16_t>(at + kGosubTrapEntry));
  GosubReturn r;
  r.line = in.ReadWord(static_cast<uint16_t>(at + kGosubLine));
  r.position = in.ReadWord(static_cast<uint16_t>(at + kGosubPosition));
  in.exec.stack_pointer = static_cast<uint16_t>(at + kGosubFrameSize);
  if (entry != 0) TrapReturn(in, entry);
  return r;
}

void StatementReturn(Interpreter& in) {
  GosubReturn r = PopGosubFrame(in);
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) {
    JumpToLine(in);
    return;
  }
  in.CurrentLine() = r.line;
  // The saved position may lie inside a list: for ON 2 GOSUB 100,200,300 it is just after 200, and
  // skipping to the statement's end passes over 300.
  in.exec.text_pointer = SkipStatement(in, r.position);
}

void StatementIf(Interpreter& in) {
  Value& v = EvaluateExpression(in);
  RequireNumber(v);
  bool truth = !v.number.IsZero();
  uint8_t c = in.CurrentChar();
  if (c == ',') c = in.NextChar();
  // GOTO is not consumed here, so the branch starts on it and runs it as an ordinary statement.
  if (c != token::kGoto) in.Expect(token::kThen);
  if (truth) {
    TakeBranch(in);
    return;
  }
  SkipToElse(in, CurrentTextPosition(in));
}

void StatementOn(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  if (c == token::kError) {
    OnErrorGoto(in);
    return;
  }
  uint8_t second = in.data[static_cast<uint16_t>(in.exec.text_pointer + 1)];
  bool event = c == kKey || (c == token::kPrefixFE && (second == 0x90 || second == 0x93 || second == 0x94)) ||
               (c == token::kPrefixFF && (second == 0xA0 || second == 0xA2));
  if (event) {
    sound_events::StatementOnEvent(in);
    return;
  }
  uint8_t k = EvaluateByte(in);
  c = in.CurrentChar();
  if (c != token::kGoto && c != token::kGosub) Fail(ErrorCode::SyntaxError);
  bool gosub = c == token::kGosub;
  if (gosub) CheckStackRoom(in, 3);
  in.NextChar();
  // A selector of 0, or one beyond the list, matches no item: the loop returns after the last
  // number without a jump. Items after the chosen one are not looked at.
  for (unsigned i = 1;; ++i) {
    if (!OnLineConstant(in)) Fail(ErrorCode::SyntaxError);
    if (i == k) {
      if (gosub) PushGosubFrame(in, 0, in.CurrentLine(), in.exec.constant.after);
      JumpToLine(in);
      return;
    }
    if (in.NextChar() != ',') return;
    in.NextChar();
  }
}

}  // namespace zz::core
