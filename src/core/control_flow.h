// Transfers of control: END, STOP, CONT, GOTO, GOSUB, RETURN, IF and
// ON ... GOTO/GOSUB (ON ERROR and the event forms are handed on). The loops
// are in loops.h, the records they all keep in control_frames.h.
#pragma once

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

}  // namespace zz::core
