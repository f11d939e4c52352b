// Lines, boxes and filled boxes clipped to the viewport, in the current
// colour and line style: LINE, PSET and PRESET, and the figures that
// VIEW, CIRCLE and DRAW are built from.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::screen {

// The line from (x1, y1) to (x2, y2), clipped, in the line style.
void DrawLine(Interpreter& in, int x1, int y1, int x2, int y2);
// The four sides of a box (the style runs on from side to side).
void DrawBox(Interpreter& in, int x1, int y1, int x2, int y2);
// The filled box, clamped to the viewport; no style.
void FillBox(Interpreter& in, int x1, int y1, int x2, int y2);

}  // namespace zz::screen
