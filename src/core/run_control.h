// Starting, stopping and redirecting a run: the run-time reset shared by
// RUN, NEW, program edits, CLEAR and loading; the stop that END, STOP, the
// end of the program and Break end in; the jump to a line number that RUN
// and GOTO use; the "Ok" prompt.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
struct ConstantCache;
}

namespace zz::core {

// Variables, arrays and strings discarded, DATA restored, ON ERROR and CONT
// cleared, files closed, traps, graphics and sound reset, the stack emptied;
// the text pointer then becomes `position`.
void RuntimeReset(Interpreter& in, uint16_t position);

// Ends the run at the text pointer: CONT can resume there (in program mode),
// output goes back to the console, "Break" [" in " line] is printed when
// asked, and direct mode takes over with the "Ok" prompt.
[[noreturn]] void StopExecution(Interpreter& in, bool print_break);

// A Break from the keyboard: the statement in progress is abandoned and the
// run stops as STOP does at its start ("Break in n"; only "Ok" after a
// direct statement).
[[noreturn]] void BreakStop(Interpreter& in);

// The constant just fetched is a line number (or an already followed line
// pointer): continue at that line. The number is rewritten in place as a
// pointer so the next time needs no search. "Undefined line number" when
// there is no such line.
void JumpToLine(Interpreter& in);
// The same for a line constant decoded earlier (RUN n resets first).
void JumpToCachedLine(Interpreter& in, const ConstantCache& line);

// The direct-mode prompt: printer line ended, output to the console, a new
// line if needed, then "Ok", 0xFF, CR, LF.
void PrintPrompt(Interpreter& in);
// Just "Ok", 0xFF, CR, LF.
void PrintOk(Interpreter& in);

// The value of a line-number argument: a line-number constant (or line
// pointer) just fetched, or "." for the current line. Returns false when the
// current character is neither.
bool LineNumberArgument(Interpreter& in, uint16_t& value);

void PrintUnsigned(Interpreter& in, uint16_t value);

}  // namespace zz::core
