#include "core/statement_loop.h"

#include <atomic>

#include "console/keyboard.h"
#include "core/compiled_expression.h"
#include "core/dispatch.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/run_control.h"
#include "core/subsystem_hooks.h"
#include "core/text_scan.h"
#include "io/stream.h"

namespace zz::core {

namespace {

// Running off the end of the program (or of a direct statement).
[[noreturn]] void EndOfProgram(Interpreter& in) {
  if (in.CurrentLine() != kDirectModeLine && in.InErrorHandler() != 0) {
    Fail(ErrorCode::NoResume);
  }
  StopExecution(in, false);
}

void PrintTrace(Interpreter& in, uint16_t line) {
  io::PutChar(in, '[');
  PrintUnsigned(in, line);
  io::PutChar(in, ']');
}

}  // namespace

void DispatchStatement(Interpreter& in, uint8_t c) {
  if (c < kFirstStatement) {
    kImplicitLet(in);
    return;
  }
  if (c <= kLastStatement) {
    in.NextChar();
    kStatementTable[c - kFirstStatement](in);
    return;
  }
  uint16_t p = in.exec.text_pointer;
  uint8_t second = in.data[static_cast<uint16_t>(p + 1)];
  if (c == token::kPrefixFE) {
    if (second < kFirstSecondStatement || second > kLastSecondStatement) Fail(ErrorCode::SyntaxError);
    in.exec.text_pointer = static_cast<uint16_t>(p + 1);
    in.NextChar();
    kSecondStatementTable[second - kFirstSecondStatement](in);
    return;
  }
  if (c == token::kPrefixFF) {
    StatementHandler handler = second == 0xA0   ? kPenStatement
                               : second == 0xA2 ? kStrigStatement
                               : second == 0x83 ? kMidAssignment
                                                : nullptr;
    if (handler == nullptr) Fail(ErrorCode::SyntaxError);
    in.exec.text_pointer = static_cast<uint16_t>(p + 1);
    in.NextChar();
    handler(in);
    return;
  }
  Fail(ErrorCode::SyntaxError);
}

namespace {

[[noreturn]] void StatementLoop(Interpreter& in) {
  ExecState& x = in.exec;
  for (;;) {
    RunCompiledStatements(in);
    if (x.pending_trap_count != 0) FireTraps(in);
    x.statement_stack = x.stack_pointer;
    // Keeps the compiler from merging the two copies into one wide load
    // across fields just written separately, which stalls every statement.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    x.statement_start = x.text_pointer;
    if (in.event_flag.load(std::memory_order_relaxed) != 0) {
      in.event_flag.store(0, std::memory_order_relaxed);
      TrapPoll(in);
    }
    uint8_t c = in.data[x.text_pointer];
    if (c == 0) {
      uint16_t next = static_cast<uint16_t>(x.text_pointer + 1);
      if (in.ReadWord(next) == 0) EndOfProgram(in);
      uint16_t number = in.ReadWord(static_cast<uint16_t>(next + kLineNumberOffset));
      in.CurrentLine() = number;
      if (x.trace) PrintTrace(in, number);
      x.text_pointer = static_cast<uint16_t>(next + kLineTextOffset - 1);
    } else if (c != ':') {
      Fail(ErrorCode::SyntaxError);
    }
    c = in.NextChar();
    if (c == ':' || c == 0) continue;
    DispatchStatement(in, c);
  }
}

// The token of the statement after the ":" or line end at the text
// pointer (0 at the program's end).
uint8_t NextStatementToken(const Interpreter& in) {
  uint16_t p = in.exec.text_pointer;
  if (in.data[p] == 0) {
    uint16_t next = static_cast<uint16_t>(p + 1);
    if (in.ReadWord(next) == 0) return 0;
    p = static_cast<uint16_t>(next + kLineTextOffset - 1);
  }
  do {
    p = static_cast<uint16_t>(p + 1);
  } while (in.data[p] == ' ' || in.data[p] == '\t');
  return in.data[p];
}

// Where raw text after a statement token starts: the fetch may have taken
// a byte of it for a constant.
uint16_t RawPosition(Interpreter& in) {
  return in.OnConstant() ? in.exec.constant.position : in.exec.text_pointer;
}

}  // namespace

void RunStatements(Interpreter& in) {
  for (;;) {
    try {
      StatementLoop(in);
    } catch (const BasicError& error) {
      if (!HandleError(in, error.code())) throw ReturnToDirectMode{false};
    }
  }
}

void TrapPoll(Interpreter& in) {
  // First, so that a Break thrown below leaves the pacing flag raised.
  if (in.pacer.active()) in.pacer.Poll(in.event_flag, NextStatementToken(in));
  if (console::KeyboardPoll(in)) BreakStop(in);
  PollEventSources(in);
}

void StatementRem(Interpreter& in) {
  in.exec.text_pointer = SkipToLineEnd(in, RawPosition(in), TextScanner::Mode::Rem);
}

void StatementElse(Interpreter& in) {
  in.exec.text_pointer = SkipToLineEnd(in, RawPosition(in), TextScanner::Mode::Code);
}

void StatementData(Interpreter& in) {
  in.exec.text_pointer = SkipStatement(in, RawPosition(in), TextScanner::Mode::Data);
}

void StatementTron(Interpreter& in) { in.exec.trace = true; }

void StatementTroff(Interpreter& in) { in.exec.trace = false; }

void StatementMotor(Interpreter&) { Fail(ErrorCode::DeviceUnavailable); }

}  // namespace zz::core
