// The points where the core calls into subsystems that do not exist yet.
// Each one is an empty function today; the subsystem that owns the state
// fills in its body (or replaces the call) when it arrives. Keeping them in
// one place shows at a glance what the core still waits for.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::core {

// String space: move every live string up to StringTop and reclaim the gaps.
void CompactStringSpace(Interpreter& in);
// String space: empty the stack of temporary string descriptors.
void ClearTempStrings(Interpreter& in);
// Variables: array base 0 and not fixed, every letter's default type single.
void ResetVariableTypes(Interpreter& in);
// Evaluator: forget the active and collected DEF FN parameter blocks.
void ClearUserFunctions(Interpreter& in);
// Random numbers: back to the start of the sequence.
void ResetRandomNumbers(Interpreter& in);
// Event trapping: the trap table, PendingTrapCount and the key enables.
void ResetTraps(Interpreter& in);
// Event trapping: fire the first pending trap as a GOSUB (PendingTrapCount
// is not 0).
void FireTraps(Interpreter& in);
// Event trapping: RETURN from the handler of the trap record at `entry`
// (a GosubFrame's trap entry): a trap still enabled may fire again.
void TrapReturn(Interpreter& in, uint16_t entry);
// Event trapping: poll the timer, serial, pen, joystick and music sources.
void PollEventSources(Interpreter& in);
// Graphics: viewport, window and last point back to their defaults.
void ResetGraphics(Interpreter& in);
// Sound: empty the music queues and silence the speaker.
void ResetSound(Interpreter& in);
// Program files: forget a text LOAD/MERGE in progress.
void ClearProgramFileLoad(Interpreter& in);
// Screen editor: show the line in error for editing after "Syntax error".
void EditLineInError(Interpreter& in, uint16_t line_number);
// File table: "#n," of PRINT #n; makes file n the current output stream,
// entered on the "#" and leaving the text pointer after the ",".
void SelectPrintFile(Interpreter& in);

}  // namespace zz::core
