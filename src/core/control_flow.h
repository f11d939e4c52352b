// Transfers of control: END, STOP, CONT, GOTO, GOSUB, RETURN, IF and
// ON ... GOTO/GOSUB (ON ERROR and the event forms are handed on). The loops
// are in loops.h, the records they all keep in control_frames.h.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::core {

void StatementEnd(Interpreter& in);
void StatementStop(Interpreter& in);
void StatementCont(Interpreter& in);
void StatementGoto(Interpreter& in);
void StatementGosub(Interpreter& in);
void StatementReturn(Interpreter& in);
void StatementIf(Interpreter& in);
void StatementOn(Interpreter& in);

// Steps of those statements, shared with their compiled forms.
// The branch after THEN, GOTO or ELSE, on its first character: nothing, a
// line to jump to, or a statement to run.
void TakeBranch(Interpreter& in);
// Where a false IF goes from text position p: the ELSE token that belongs
// to it (found) or the line's terminator.
struct ElseSearch {
  bool found = false;
  uint16_t position = 0;
};
ElseSearch FindElse(const Interpreter& in, uint16_t p);
// RETURN up to its text: pops the GosubFrame ("RETURN without GOSUB"
// without one) and tells where the GOSUB was.
struct GosubReturn {
  uint16_t line = 0;
  uint16_t position = 0;
};
GosubReturn PopGosubFrame(Interpreter& in);

}  // namespace zz::core
