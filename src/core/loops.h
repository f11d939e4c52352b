// FOR, NEXT, WHILE and WEND: loops bound to their text, with their records
// on the emulated stack (control_frames.h).
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::core {

void StatementFor(Interpreter& in);
void StatementNext(Interpreter& in);
void StatementWhile(Interpreter& in);
void StatementWend(Interpreter& in);

}  // namespace zz::core
