/*
 * Moves the interpreter between a running program and the prompt by changing the text pointer, the
 * current line, the CONT fields and the stack. Stops travel as the ReturnToDirectMode exception,
 * so StopExecution and BreakStop never return to their callers. Jumps leave the text pointer on
 * the byte before the target line, where the statement loop expects to begin.
 */
#include "core/run_control.h"

#include "core/control_stack.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/subsystem_hooks.h"
#include "core/text_scan.h"
#include "io/printers.h"
#include "io/stream.h"
#include "numeric/number_text.h"

namespace zz::core {

void RuntimeReset(Interpreter& in, uint16_t position) {
  ResetTraps(in);
  ResetGraphics(in);
  ResetSound(in);
  if (!in.program.chain_keeps_variables) ResetVariableTypes(in);
  ResetRandomNumbers(in);
  in.InErrorHandler() = 0;
  in.ErrorTrapLine() = 0;
  in.exec.continue_line = 0;
  in.exec.continue_position = 0;
  in.ErrorLineNumber() = 0;
  if (!in.program.chain_keeps_variables) in.StringBottom() = in.StringTop();
  in.exec.data_pointer = static_cast<uint16_t>(in.TextStart() - 1);
  in.ArrayStart() = in.VariableStart();
  in.ArrayEnd() = in.VariableStart();
  if (!in.program.chain_active) io::CloseAll(in);
  StackResetFull(in);
  in.exec.text_pointer = position;
}

void StopExecution(Interpreter& in, bool print_break) {
  in.exec.statement_start = in.exec.text_pointer;
  ClearTempStrings(in);
  uint16_t line = in.CurrentLine();
  // A direct statement leaves the CONT fields alone, so ending one does not lose the place where a
  // program stopped.
  if (line != kDirectModeLine) {
    in.exec.program_running = false;
    in.exec.continue_line = line;
    in.exec.continue_position = in.exec.statement_start;
  }
  io::EndPrinterLine(in);
  io::ConsoleNewLineIfNeeded(in);
  if (print_break) {
    io::PutText(in, "Break");
    if (line != kDirectModeLine) {
      io::PutText(in, " in ");
      PrintUnsigned(in, line);
    }
  }
  throw ReturnToDirectMode{true};
}

void BreakStop(Interpreter& in) {
  in.exec.program_running = false;
  ResetSound(in);
  // Drops whatever the abandoned statement had pushed, back to the depth recorded when it began.
  StackResetPartial(in, in.exec.statement_stack);
  io::EndOfStatementReset(in);
  // Must precede StopExecution, which copies the text pointer into the CONT position; CONT then
  // repeats the interrupted statement from its start.
  in.exec.text_pointer = in.exec.statement_start;
  StopExecution(in, in.CurrentLine() != kDirectModeLine);
}

void JumpToLine(Interpreter& in) {
  if (!in.OnConstant()) Fail(ErrorCode::SyntaxError);
  JumpToCachedLine(in, in.exec.constant);
}

void JumpToCachedLine(Interpreter& in, const ConstantCache& k) {
  if (k.token == token::kLinePointer) {
    in.exec.text_pointer = k.Word();
    in.exec.program_running = true;
    return;
  }
  if (k.token != token::kLineNumber) Fail(ErrorCode::SyntaxError);
  uint16_t number = k.Word();
  uint16_t start = in.TextStart();
  uint16_t current = in.CurrentLine();
  if (current != kDirectModeLine && number > current) {
    // Forward jumps search from the line after this one.
    start = static_cast<uint16_t>(SkipToLineEnd(in, k.after) + 1);
  }
  LineSearch found = FindLine(in, number, start);
  if (!found.found) Fail(ErrorCode::UndefinedLineNumber);
  uint16_t target = static_cast<uint16_t>(found.address - 1);
  // Token and word take three bytes in both forms, so the rewrite moves no text.
  in.data[k.position] = token::kLinePointer;
  in.WriteWord(static_cast<uint16_t>(k.position + 1), target);
  in.program.pointers_present = true;
  in.exec.text_pointer = target;
  in.exec.program_running = true;
}

void PrintOk(Interpreter& in) {
  io::PutText(in, "Ok\xFF");
  io::PutNewline(in);
}

void PrintPrompt(Interpreter& in) {
  io::EndPrinterLine(in);
  // Back at the prompt, whatever was printed is one complete job.
  io::ClosePrinterHandles(in);
  io::ConsoleNewLineIfNeeded(in);
  PrintOk(in);
}

bool LineNumberArgument(Interpreter& in, uint16_t& value) {
  uint8_t c = in.CurrentChar();
  if (in.OnConstant()) {
    const ConstantCache& k = in.exec.constant;
    if (k.token == token::kLineNumber) {
      value = k.Word();
      return true;
    }
    if (k.token == token::kLinePointer) {
      // The pointer holds the address one byte before the line, hence the + 1.
      value = LineNumberOf(in, static_cast<uint16_t>(k.Word() + 1));
      return true;
    }
    return false;
  }
  if (c == '.') {
    value = in.CurrentDotLine();
    return true;
  }
  return false;
}

void PrintUnsigned(Interpreter& in, uint16_t value) { io::PutText(in, num::UnsignedText(value)); }

}  // namespace zz::core
