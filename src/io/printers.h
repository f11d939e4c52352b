// The printers LPT1: to LPT3: as the rest of the interpreter reaches them
// besides the stream layer.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::io {

// The print-screen service (LCOPY, Shift+PrtSc): the text screen to LPT1:.
void PrintScreen(Interpreter& in);

}  // namespace zz::io
