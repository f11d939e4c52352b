/*
 * Ends a raised error either in the program's own handler or in a printed message, and reports
 * arithmetic faults that need not stop the program. HandleError first undoes temporary state and
 * records where the error happened, for ERL, RESUME and CONT, then chooses between the two.
 * SoftOverflow prints and returns, but with a trap set it throws instead.
 */
#include "console/console.h"
#include "core/control_stack.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/run_control.h"
#include "core/startup.h"
#include "core/subsystem_hooks.h"
#include "io/stream.h"

namespace zz::core {

bool HandleError(Interpreter& in, uint8_t code) {
  ClearProgramFileLoad(in);
  if (in.exec.terminator_active) {
    // Puts back the byte a temporary terminator replaced; otherwise the text would stay cut off
    // there.
    in.data[in.exec.terminator_address] = in.exec.terminator_saved;
    in.exec.terminator_active = false;
  }
  uint16_t line = in.CurrentLine();
  in.ErrorLineNumber() = line;
  if (line != kDirectModeLine) in.CurrentDotLine() = line;
  in.program.chain_keeps_variables = false;
  in.program.chain_active = false;
  // Records made before the statement in error survive, so a handler can
  // still NEXT or RETURN through them.
  StackResetPartial(in, in.exec.statement_stack);
  in.ErrorNumber() = code;
  in.exec.program_running = false;
  in.ErrorPosition() = in.exec.statement_start;
  if (line != kDirectModeLine) {
    in.exec.continue_line = line;
    in.exec.continue_position = in.exec.statement_start;
  }
  uint16_t trap = in.ErrorTrapLine();
  // An error inside a running handler is not trapped again, which could loop forever; one in
  // direct mode still is.
  if (trap != 0 && (in.InErrorHandler() == 0 || line == kDirectModeLine)) {
    in.InErrorHandler() = 1;
    // The trap is a line's address, so this is the terminator byte before it.
    in.exec.text_pointer = static_cast<uint16_t>(trap - 1);
    return true;
  }
  in.InErrorHandler() = 0;
  io::ConsoleNewLineIfNeeded(in);
  io::PutText(in, ErrorMessage(code));
  if (line == kStartupLine) {
    io::PutNewline(in);
    throw ExitInterpreter{0};
  }
  if (in.input_redirected) {
    // A batch run ends at its first untrapped error.
    EndAsSystem(in);
  }
  if (line != kDirectModeLine) {
    io::PutText(in, " in ");
    PrintUnsigned(in, line);
  }
  io::PutChar(in, 0xFF);
  io::EndPrinterLine(in);
  io::ConsoleNewLineIfNeeded(in);
  PrintOk(in);
  if (code == static_cast<uint8_t>(ErrorCode::SyntaxError)) {
    in.ErrorNumber() = 0;
    if (line != kDirectModeLine && line != 0) EditLineInError(in, line);
  }
  return false;
}

void SoftOverflow(Interpreter& in, num::Fault fault) {
  if (fault == num::Fault::None) return;
  ErrorCode code = fault == num::Fault::Overflow ? ErrorCode::Overflow : ErrorCode::DivisionByZero;
  if (in.ErrorTrapLine() != 0) Fail(code);
  uint8_t& mode = in.exec.overflow_report_mode;
  // Mode 0 prints each fault, 1 prints one and becomes 2, and 2 is silent.
  if (mode == 2) return;
  if (mode == 1) mode = 2;
  uint16_t saved = in.streams.current_file;
  in.streams.current_file = io::kConsoleStream;
  io::PutText(in, ErrorMessage(code));
  io::PutNewline(in);
  in.streams.current_file = saved;
}

}  // namespace zz::core
