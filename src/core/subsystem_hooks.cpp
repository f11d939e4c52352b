#include "core/subsystem_hooks.h"

#include "console/edit_line.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/user_functions.h"
#include "io/com_files.h"
#include "io/file_statements.h"
#include "io/program_files.h"
#include "screen/graphics.h"
#include "sound_events/event_traps.h"
#include "sound_events/sound_engine.h"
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

void ResetTraps(Interpreter& in) { sound_events::TrapReset(in); }
void FireTraps(Interpreter& in) { sound_events::TrapFireNext(in); }
void PollEventSources(Interpreter& in) {
  io::PollSerialEvents(in);
  sound_events::TrapPollSources(in);
}
void TrapReturn(Interpreter& in, uint16_t entry) { sound_events::TrapReturnFrom(in, entry); }

void ResetGraphics(Interpreter& in) { screen::GraphicsReset(in); }
void ResetSound(Interpreter& in) { sound_events::SoundStopAll(in); }

void ClearProgramFileLoad(Interpreter& in) { io::AbandonProgramLoad(in); }

// The full-screen editor does not exist yet; the line is not shown.
void EditLineInError(Interpreter& in, uint16_t line_number) {
  LineSearch found = FindLine(in, line_number, in.TextStart());
  if (found.found) console::ShowLineForEditing(in, found.address);
}

void SelectPrintFile(Interpreter& in) { io::SelectFile(in, true); }

}  // namespace zz::core
