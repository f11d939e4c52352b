// Coordinates inside the graphics subsystem: reading coordinate pairs and
// colour arguments, the world-to-pixel mapping, clipping to the viewport,
// and the single-precision helpers the figures compute with. Used by the
// files that draw (lines, circles, paint, DRAW, GET/PUT).
#pragma once

#include <cstdint>

#include "core/interpreter.h"
#include "numeric/arith_single.h"
#include "numeric/number_convert.h"
#include "screen/graphics_state.h"

namespace zz::screen {

struct Point {
  int16_t x = 0, y = 0;
};

// The video memory the graphics modes draw into (segment B800h).
inline uint8_t* Video(Interpreter& in) { return in.memory.Window(platform::kColourVideoSegment); }

// "Illegal function call" in text mode; brings the pixel addressing in line
// with the mode.
void RequireGraphics(Interpreter& in);

// One coordinate pair with an optional STEP; it becomes the last point and
// the end point. The first-point form skips one "@" and, when "-" follows,
// gives the last point without reading anything.
Point ParseCoordinate(Interpreter& in, bool first_point_form = false);
// The pixel a pair of values names (the window mapping and origin applied,
// or STEP's offset from the last point); updates the last world point.
Point PairToPixels(Interpreter& in, const core::Value& x, const core::Value& y, bool step);

// The optional ", colour" after a pair: absent or empty gives `fallback`.
// The colour becomes the current colour and the last colour given.
uint8_t ColourArgument(Interpreter& in, uint8_t fallback);

// True inside the viewport; otherwise clamps to it and gives false.
inline bool ClipPoint(const GraphicsState& g, int& x, int& y) {
  bool inside = true;
  if (x < g.left) x = g.left, inside = false;
  else if (x > g.right) x = g.right, inside = false;
  if (y < g.top) y = g.top, inside = false;
  else if (y > g.bottom) y = g.bottom, inside = false;
  return inside;
}

// Viewport, extent, last point and window spans after VIEW, WINDOW, CLS
// and every reset.
void MappingRecompute(Interpreter& in);
// The viewport is the whole screen, its origin 0, 0 (flags untouched).
void ViewportWholeScreen(Interpreter& in);

// Single-precision helpers: a floating overflow is reported as everywhere
// else (SoftOverflow) and the largest value carries on.
num::Single SingleOf(Interpreter& in, const core::Value& v);
num::Single EvaluateSingle(Interpreter& in);
num::Single Mul(Interpreter& in, num::Single a, num::Single b);
num::Single Div(Interpreter& in, num::Single a, num::Single b);
num::Single Add(Interpreter& in, num::Single a, num::Single b);
num::Single Sub(Interpreter& in, num::Single a, num::Single b);
inline num::Single SingleOfInt(int v) { return num::IntToSingle(static_cast<int16_t>(v)); }
// CINT: "Overflow" outside the integer range.
int16_t Cint(num::Single s);

// World to viewport pixels (no origin) for one axis.
int16_t MapX(Interpreter& in, num::Single wx);
int16_t MapY(Interpreter& in, num::Single wy);

}  // namespace zz::screen
