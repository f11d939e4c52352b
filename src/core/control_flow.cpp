#include "core/control_flow.h"

#include "core/interpreter.h"
#include "core/run_control.h"
#include "io/stream.h"

namespace zz::core {

void StatementEnd(Interpreter& in) {
  // Anything after END is left for the loop, which reports it.
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) return;
  in.InErrorHandler() = 0;
  io::CloseAll(in);
  StopExecution(in, false);
}

void StatementStop(Interpreter& in) {
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) return;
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

}  // namespace zz::core
