// The console layer told of a new screen size by the video driver's mode
// set: its window becomes the whole screen less the function-key row, its
// rows are emptied and the cursor goes home.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::console {

void ConsoleSetSize(Interpreter& in, int width, int rows);

}  // namespace zz::console
