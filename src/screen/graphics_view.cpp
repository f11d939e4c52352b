/*
 * Sets, clears and reports the graphics viewport held in GraphicsState. The statement first falls
 * back to the whole screen, then reads and checks two corners, stores them in order, and
 * optionally fills the area and draws a border round it. The coordinate mapping is recomputed
 * last, once the limits, origin and flags are final.
 */
#include "screen/graphics_view.h"

#include <utility>

#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "screen/graphics.h"
#include "screen/graphics_coords.h"
#include "screen/graphics_lines.h"

namespace zz::screen {

namespace {

// Corners are plain integers in absolute screen pixels and do not pass through ParseCoordinate.
Point ReadCorner(Interpreter& in) {
  in.Expect('(');
  Point p;
  p.x = core::EvaluateInteger(in);
  in.Expect(',');
  p.y = core::EvaluateInteger(in);
  in.Expect(')');
  return p;
}

// Orders two values as unsigned numbers (so a negative one comes last and
// fails the range check) and checks the larger against the screen.
void OrderAxis(int16_t& low, int16_t& high, uint16_t max) {
  if (low == high) Fail(ErrorCode::IllegalFunctionCall);
  // For -5 and 100, -5 counts as 65531, becomes the high value and is refused.
  if (static_cast<uint16_t>(low) > static_cast<uint16_t>(high)) std::swap(low, high);
  if (static_cast<uint16_t>(high) > max) Fail(ErrorCode::IllegalFunctionCall);
}

}  // namespace

bool GraphicsViewportSet(const Interpreter& in) { return in.screen.mode != 0 && in.graphics.view_set; }

void GraphicsClearViewport(Interpreter& in) {
  if (!GraphicsViewportSet(in)) return;
  RequireGraphics(in);
  GraphicsState& g = in.graphics;
  // FillBox draws in the current colour, so the caller's colour is kept and put back.
  uint8_t colour = g.colour;
  PixelSetColour(g, in.screen.graphics_background);
  FillBox(in, g.left, g.top, g.right, g.bottom);
  PixelSetColour(g, colour);
}

void GraphicsCentreLastPoint(Interpreter& in) {
  GraphicsState& g = in.graphics;
  // A 320 by 200 screen, with maxima 319 and 199, gives (160, 100).
  g.lx = static_cast<int16_t>((in.screen.max_x + 1) / 2);
  g.ly = static_cast<int16_t>((in.screen.max_y + 1) / 2);
}

void StatementViewGraphics(Interpreter& in) {
  GraphicsState& g = in.graphics;
  // Cleared first and set only at the end, so a statement that fails midway leaves no viewport
  // marked as set.
  g.view_set = g.view_screen = false;
  RequireGraphics(in);
  ViewportWholeScreen(in);
  uint8_t c = in.CurrentChar();
  if (Interpreter::IsEndOfStatement(c)) {
    MappingRecompute(in);
    return;
  }
  bool screen_form = c == 0xC8;  // SCREEN
  if (screen_form) c = in.NextChar();
  Point a;
  if (c != token::kMinus) a = ReadCorner(in);
  in.Expect(token::kMinus);
  Point b = ReadCorner(in);
  if (a.y == b.y || a.x == b.x) Fail(ErrorCode::IllegalFunctionCall);
  OrderAxis(a.x, b.x, in.screen.max_x);
  OrderAxis(a.y, b.y, in.screen.max_y);
  g.left = a.x;
  g.top = a.y;
  g.right = b.x;
  g.bottom = b.y;
  // Without SCREEN, later coordinates count from the viewport's corner; with it, the whole-screen
  // origin stays.
  if (!screen_form) {
    g.ox = a.x;
    g.oy = a.y;
  }
  if (in.CurrentChar() == ',') {
    c = in.NextChar();
    if (c != ',' && !Interpreter::IsEndOfStatement(c)) {
      PixelSetColour(g, core::EvaluateByte(in));
      FillBox(in, a.x, a.y, b.x, b.y);
    }
    if (in.CurrentChar() == ',') {
      in.NextChar();
      PixelSetColour(g, core::EvaluateByte(in));
      // The border lies just outside the new viewport: only the screen's
      // edges clip it.
      g.left = g.top = 0;
      g.right = static_cast<int16_t>(in.screen.max_x);
      g.bottom = static_cast<int16_t>(in.screen.max_y);
      // A viewport of (10, 10)-(100, 50) gets its border at (9, 9)-(101, 51); sides beyond the
      // screen are clipped away.
      DrawBox(in, a.x - 1, a.y - 1, b.x + 1, b.y + 1);
      g.left = a.x;
      g.top = a.y;
      g.right = b.x;
      g.bottom = b.y;
    }
  }
  g.view_screen = screen_form;
  g.view_set = true;
  MappingRecompute(in);
}

}  // namespace zz::screen
