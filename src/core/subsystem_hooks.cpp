#include "core/subsystem_hooks.h"

#include "core/interpreter.h"
#include "io/program_files.h"

namespace zz::core {

// Without string variables nothing lives in string space.
void CompactStringSpace(Interpreter&) {}
void ClearTempStrings(Interpreter&) {}

// No variables exist yet, so no default types either.
void ResetVariableTypes(Interpreter&) {}

// DEF FN does not run yet.
void ClearUserFunctions(Interpreter&) {}

// RND does not run yet.
void ResetRandomNumbers(Interpreter&) {}

// No trap can be set yet; PendingTrapCount therefore stays 0.
void ResetTraps(Interpreter& in) { in.exec.pending_trap_count = 0; }
void FireTraps(Interpreter& in) { in.exec.pending_trap_count = 0; }
void PollEventSources(Interpreter&) {}

// Graphics and sound keep no state yet.
void ResetGraphics(Interpreter&) {}
void ResetSound(Interpreter&) {}

void ClearProgramFileLoad(Interpreter& in) { io::AbandonProgramLoad(in); }

// The full-screen editor does not exist yet; the line is not shown.
void EditLineInError(Interpreter&, uint16_t) {}

}  // namespace zz::core
