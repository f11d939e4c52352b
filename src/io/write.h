// WRITE [#n,] [list]: values in the form INPUT # reads back (strings in
// double quotes, numbers without their leading blank, commas between).
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::io {

void StatementWrite(Interpreter& in);

}  // namespace zz::io
