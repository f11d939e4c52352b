#include "core/subsystem_hooks.h"

#include "console/edit_line.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/user_functions.h"
#include "io/file_statements.h"
#include "io/program_files.h"
#include "screen/graphics.h"
#include "vars/string_space.h"
#include "vars/variables.h"

namespace zz::core {

void CompactStringSpace(Interpreter& in) { vars::CompactStrings(in); }
void ClearTempStrings(Interpreter& in) { vars::ClearTemps(in); }

void ResetVariableTypes(Interpreter& in) { vars::ResetVariableTypes(in); }

void ClearUserFunctions(Interpreter& in) {
  ClearUserFunctionState(in);
  // Every stack reset (errors and run-time resets among them) also forgets
  // remembered variable lookups: cheap, and a safe point to do it.
  vars::InvalidateLookups(in);
}

void ResetRandomNumbers(Interpreter& in) { in.eval.random.Reset(); }

// No trap can be set yet; PendingTrapCount therefore stays 0.
void ResetTraps(Interpreter& in) { in.exec.pending_trap_count = 0; }
void FireTraps(Interpreter& in) { in.exec.pending_trap_count = 0; }
void PollEventSources(Interpreter&) {}
void TrapReturn(Interpreter&, uint16_t) {}

void ResetGraphics(Interpreter& in) { screen::GraphicsReset(in); }
// Sound keeps no state yet.
void ResetSound(Interpreter&) {}

void ClearProgramFileLoad(Interpreter& in) { io::AbandonProgramLoad(in); }

// The full-screen editor does not exist yet; the line is not shown.
void EditLineInError(Interpreter& in, uint16_t line_number) {
  LineSearch found = FindLine(in, line_number, in.TextStart());
  if (found.found) console::ShowLineForEditing(in, found.address);
}

void SelectPrintFile(Interpreter& in) { io::SelectFile(in, true); }

}  // namespace zz::core
