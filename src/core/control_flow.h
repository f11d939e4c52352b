// The transfers of control the core needs for itself: END, STOP, CONT and
// GOTO. (GOSUB, FOR, WHILE, IF and ON build on the same jump and stop.)
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::core {

void StatementEnd(Interpreter& in);
void StatementStop(Interpreter& in);
void StatementCont(Interpreter& in);
void StatementGoto(Interpreter& in);

}  // namespace zz::core
