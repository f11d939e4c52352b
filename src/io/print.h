// PRINT: a list of expressions, ",", ";", TAB( and SPC( written to the
// current stream with its zones, wrapping and trailing-blank rules. Also the
// entries the other printing statements build on.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::io {

// PRINT [#n,] [USING fmt$;] [list], entered after the PRINT token.
void StatementPrint(Interpreter& in);

// The list of a PRINT statement, from the text pointer to the end of the
// statement, written to the current stream (whatever selected it: PRINT #n
// and LPRINT make their stream current and call this). Ends the line unless
// the list ends with ",", ";", TAB( or SPC(.
void PrintList(Interpreter& in);

// PRINT USING and LPRINT USING, entered on the USING token with the output
// stream already current.
void PrintUsing(Interpreter& in);

}  // namespace zz::io
