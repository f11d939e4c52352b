// The statements of program and memory-image files: LOAD, RUN "name",
// MERGE, SAVE, BSAVE, BLOAD and LIST to a file (CHAIN and COMMON: chain.h). They read
// their operands and call program_files.h.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::io {

void StatementLoad(Interpreter& in);
void StatementMerge(Interpreter& in);
void StatementSave(Interpreter& in);
void StatementBsave(Interpreter& in);
void StatementBload(Interpreter& in);

// RUN with a string operand, entered on it: RUN name$ [,R].
void StatementRunFile(Interpreter& in);
// LIST's ",name$" after its line range (on the comma): lists the lines to
// the file, then direct mode takes over.
[[noreturn]] void ListToNamedFile(Interpreter& in, uint16_t first, uint16_t last);

}  // namespace zz::io
