// The statements that manage the program as a whole: RUN, NEW, LIST, LLIST,
// DELETE, RENUM and AUTO.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::core {

void StatementRun(Interpreter& in);
void StatementNew(Interpreter& in);
void StatementList(Interpreter& in);
void StatementLlist(Interpreter& in);
void StatementDelete(Interpreter& in);
void StatementRenum(Interpreter& in);
void StatementAuto(Interpreter& in);

// Lists the program lines numbered first..last to the current stream.
void ListLines(Interpreter& in, uint16_t first, uint16_t last);

}  // namespace zz::core
