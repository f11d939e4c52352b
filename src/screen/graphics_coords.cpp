/*
 * Turns coordinates, given as whole numbers or world values, into screen pixels and maintains the
 * viewport, window scales and last point that drawing shares through in.graphics. A pair goes from
 * ParseCoordinate to PairToPixels, which uses MapX and MapY while a window is active and otherwise
 * adds a plain offset; the resulting pixel becomes the last point. MappingRecompute derives the
 * scales and their inverses from the viewport and window corners, so it has to run after a change
 * to either. RequireGraphics refuses text mode and refreshes the pixel layout before coordinates
 * are read.
 */
#include "screen/graphics_coords.h"

#include <utility>

#include "core/errors.h"
#include "core/evaluator.h"
#include "screen/graphics.h"

namespace zz::screen {

using num::Single;

namespace {

// The masks follow from the pixel width: 2 bits give field 3 and left_mask 0xC0, 1 bit gives 1 and
// 0x80.
void SyncAddressing(GraphicsState& g, const ScreenState& s) {
  g.bits = s.bits_per_pixel == 2 ? 2 : 1;
  g.field = static_cast<uint8_t>((1u << g.bits) - 1);
  g.left_mask = static_cast<uint8_t>(g.field << (8 - g.bits));
  g.bank_wrap = s.bank_wrap != 0 ? s.bank_wrap : 0x4000;
  g.bank_shift = s.banks == 4 ? 2 : 1;
}

// Reads the mapping's single helpers without reporting: a text-mode reset
// divides by a zero extent, which no drawing ever uses.
Single Quiet(num::SingleResult r) { return r.value; }

// The view flags are cleared and the viewport widened before MappingRecompute, which reads them.
// With keep_window an active window keeps its corners, and its scales are worked out afresh for
// the new screen extent.
void ResetGraphicsState(Interpreter& in, bool keep_window) {
  GraphicsState& g = in.graphics;
  SyncAddressing(g, in.screen);
  g.aspect_k0 = in.screen.mode == 2 ? 107 : 213;
  // 107 / 256 is about 0.418 and 213 / 256 about 0.832; DRAW scales by this ratio when it rotates
  // a move.
  g.aspect = Quiet(num::DivSingle(SingleOfInt(g.aspect_k0), SingleOfInt(256)));
  g.draw = DrawState{};
  if (!keep_window) g.window_active = g.window_screen = false;
  g.style = 0xFFFF;
  g.view_set = g.view_screen = false;
  ViewportWholeScreen(in);
  MappingRecompute(in);
  PixelSetColour(g, in.screen.graphics_foreground);
}

}  // namespace

void RequireGraphics(Interpreter& in) {
  if (in.screen.mode == 0) Fail(ErrorCode::IllegalFunctionCall);
  SyncAddressing(in.graphics, in.screen);
}

void GraphicsReset(Interpreter& in) { ResetGraphicsState(in, false); }
void GraphicsResetKeepWindow(Interpreter& in) { ResetGraphicsState(in, true); }

Single SingleOf(Interpreter& in, const core::Value& v) {
  // ForceType converts in place, so it works on a copy and the caller's value keeps its type.
  core::Value copy = v;
  core::ForceType(in, copy, num::ValueType::Single);
  return copy.number.s;
}

Single EvaluateSingle(Interpreter& in) { return SingleOf(in, core::EvaluateExpression(in)); }

namespace {
Single Reported(Interpreter& in, num::SingleResult r) {
  if (r.fault != num::Fault::None) core::ReportFault(in, r.fault);
  return r.value;
}
}  // namespace

Single Mul(Interpreter& in, Single a, Single b) { return Reported(in, num::MulSingle(a, b)); }
Single Div(Interpreter& in, Single a, Single b) { return Reported(in, num::DivSingle(a, b)); }
Single Add(Interpreter& in, Single a, Single b) { return Reported(in, num::AddSingle(a, b)); }
Single Sub(Interpreter& in, Single a, Single b) { return Reported(in, num::SubSingle(a, b)); }

int16_t Cint(Single s) {
  num::IntResult r = num::SingleToInt(s);
  // MapX and MapY go through here, so a world point too far from the window raises Overflow
  // instead of wrapping round to some pixel.
  if (r.error != 0) Fail(ErrorCode::Overflow);
  return r.value;
}

int16_t MapX(Interpreter& in, Single wx) {
  GraphicsState& g = in.graphics;
  // Distance from the window's left edge times pixels per unit: with wx1 = 0 and sx = 0.5, world
  // 100 gives pixel 50.
  return Cint(Mul(in, Sub(in, wx, g.wx1), g.sx));
}

int16_t MapY(Interpreter& in, Single wy) {
  GraphicsState& g = in.graphics;
  // With y upward the distance is taken from the top edge wy2, which gives zero or less inside the
  // window, hence the negation below. With wy2 = 199 and sy = 1, world 199 is row 0 and world 0 is
  // row 199.
  if (!g.window_active || g.window_screen) return Cint(Mul(in, Sub(in, wy, g.wy1), g.sy));
  // y upward: the 16-bit negation wraps as the machine's does.
  return static_cast<int16_t>(-Cint(Mul(in, Sub(in, wy, g.wy2), g.sy)));
}

void ViewportWholeScreen(Interpreter& in) {
  GraphicsState& g = in.graphics;
  g.left = g.top = 0;
  g.right = static_cast<int16_t>(in.screen.max_x);
  g.bottom = static_cast<int16_t>(in.screen.max_y);
  g.ox = g.oy = 0;
}

void MappingRecompute(Interpreter& in) {
  GraphicsState& g = in.graphics;
  g.draw = DrawState{};
  int left = 0, top = 0, right = in.screen.max_x, bottom = in.screen.max_y;
  // With view_screen set the extent stays the whole screen, although ClipPoint still clips to the
  // smaller viewport.
  if (g.view_set && !g.view_screen) left = g.left, top = g.top, right = g.right, bottom = g.bottom;
  // The spans are last minus first, not pixel counts, so that wx2 lands exactly on the last
  // column: columns 0 to 319 give 319.
  g.pw = SingleOfInt(right - left);
  g.ph = SingleOfInt(bottom - top);
  // The last point returns to the centre: columns 0 to 319 give 160.
  g.lx = static_cast<int16_t>(left + (right - left + 1) / 2);
  g.ly = static_cast<int16_t>(top + (bottom - top + 1) / 2);
  PixelSetPosition(g, g.lx, g.ly);
  // Without a window the world spans equal the pixel spans, so the scales below become 1 and PMAP
  // and the inverse mapping need no special case.
  if (!g.window_active) {
    g.wx1 = g.wy1 = num::kSingleZero;
    g.wx2 = g.pw;
    g.wy2 = g.ph;
  }
  g.dx = Quiet(num::SubSingle(g.wx2, g.wx1));
  g.sx = Quiet(num::DivSingle(g.pw, g.dx));
  g.dy = Quiet(num::SubSingle(g.wy2, g.wy1));
  g.sy = Quiet(num::DivSingle(g.ph, g.dy));
  g.ix = Quiet(num::DivSingle(g.dx, g.pw));
  g.iy = Quiet(num::DivSingle(g.dy, g.ph));
  // The world point is found by mapping the centre pixel backwards. The origin comes off first
  // because lx is a screen column while the scales work inside the viewport.
  g.lwx = Quiet(num::AddSingle(Quiet(num::MulSingle(SingleOfInt(g.lx - g.ox), g.ix)), g.wx1));
  Single ry = Quiet(num::MulSingle(SingleOfInt(g.ly - g.oy), g.iy));
  g.lwy = g.window_active && !g.window_screen ? Quiet(num::SubSingle(g.wy2, ry))
                                              : Quiet(num::AddSingle(ry, g.wy1));
}

Point PairToPixels(Interpreter& in, const core::Value& x, const core::Value& y, bool step) {
  GraphicsState& g = in.graphics;
  Point p;
  if (!g.window_active) {
    int16_t vx = core::IntegerOf(x), vy = core::IntegerOf(y);
    // The last point already includes the origin, so STEP adds to it alone; adding ox as well
    // would count the origin twice. This path leaves lwx and lwy unchanged.
    int16_t bx = step ? g.lx : g.ox, by = step ? g.ly : g.oy;
    p.x = static_cast<int16_t>(vx + bx);
    p.y = static_cast<int16_t>(vy + by);
    return p;
  }
  Single wx = SingleOf(in, x), wy = SingleOf(in, y);
  if (step) {
    wx = Add(in, wx, g.lwx);
    wy = Add(in, wy, g.lwy);
  }
  // Stored before the mapping, so the new world point stays even if MapX or MapY then fails with
  // Overflow; FunctionPoint undoes that itself.
  g.lwx = wx;
  g.lwy = wy;
  p.x = static_cast<int16_t>(MapX(in, wx) + g.ox);
  p.y = static_cast<int16_t>(MapY(in, wy) + g.oy);
  return p;
}

Point ParseCoordinate(Interpreter& in, bool first_point_form) {
  RequireGraphics(in);
  GraphicsState& g = in.graphics;
  uint8_t c = in.CurrentChar();
  if (first_point_form) {
    if (c == '@') c = in.NextChar();
    // The "-" is not consumed here: the caller expects it next, as StatementGetImage does.
    if (c == token::kMinus) return Point{g.lx, g.ly};
  }
  bool step = c == token::kStep;
  if (step) in.NextChar();
  in.Expect('(');
  core::Value x = core::EvaluateExpression(in);
  // Converted before the "," is read, so an x that is no valid integer fails before y is
  // evaluated.
  if (!g.window_active) x = core::Value::Integer(core::IntegerOf(x));
  in.Expect(',');
  core::Value y = core::EvaluateExpression(in);
  in.Expect(')');
  Point p = PairToPixels(in, x, y, step);
  g.lx = g.ex = p.x;
  g.ly = g.ey = p.y;
  // 128 of 256 is half a pixel, so DRAW's rotated moves round to the nearest pixel from a freshly
  // set point.
  g.draw.fx = g.draw.fy = 128;
  return p;
}

uint8_t ColourArgument(Interpreter& in, uint8_t fallback) {
  uint8_t colour = fallback;
  if (in.CurrentChar() == ',') {
    uint8_t c = in.NextChar();
    // After the first comma, a second one or the end of the statement means the colour was left
    // out; that character stays for the caller.
    if (c != ',' && !Interpreter::IsEndOfStatement(c)) colour = core::EvaluateByte(in);
  }
  PixelSetColour(in.graphics, colour);
  in.graphics.last_colour = colour;
  return colour;
}

void StatementWindow(Interpreter& in) {
  GraphicsState& g = in.graphics;
  // Cleared ahead of the mode check and the parsing, so a statement that fails does not leave
  // window_active set.
  g.window_active = g.window_screen = false;
  RequireGraphics(in);
  uint8_t c = in.CurrentChar();
  if (Interpreter::IsEndOfStatement(c)) {
    MappingRecompute(in);
    return;
  }
  bool screen_form = c == 0xC8;  // SCREEN
  if (screen_form) in.NextChar();
  Single corner[4];
  for (int i = 0; i < 4; i += 2) {
    if (i == 2) in.Expect(token::kMinus);
    in.Expect('(');
    corner[i] = EvaluateSingle(in);
    in.Expect(',');
    corner[i + 1] = EvaluateSingle(in);
    in.Expect(')');
  }
  int cx = num::CompareSingle(corner[0], corner[2]);
  int cy = num::CompareSingle(corner[1], corner[3]);
  // Equal edges would give a zero span, by which MappingRecompute divides.
  if (cx == 0 || cy == 0) Fail(ErrorCode::IllegalFunctionCall);
  // CompareSingle gives the sign of right - left.
  if (cx < 0) std::swap(corner[0], corner[2]);
  // Sorted corners keep both spans positive whichever way round they were written: 10 then 0
  // becomes 0 then 10.
  if (cy < 0) std::swap(corner[1], corner[3]);
  g.wx1 = corner[0];
  g.wy1 = corner[1];
  g.wx2 = corner[2];
  g.wy2 = corner[3];
  g.window_screen = screen_form;
  g.window_active = true;
  MappingRecompute(in);
}

void FunctionPmap(Interpreter& in) {
  in.Expect('(');
  Single value = EvaluateSingle(in);
  in.Expect(',');
  uint8_t n = core::EvaluateByte(in);
  in.Expect(')');
  // 0 and 1 turn a world x or y into a pixel, 2 and 3 turn a pixel back into world units. Neither
  // direction includes the viewport origin.
  if (n > 3) Fail(ErrorCode::IllegalFunctionCall);
  GraphicsState& g = in.graphics;
  switch (n) {
    case 0: in.eval.acc = core::Value::Integer(MapX(in, value)); return;
    case 1: in.eval.acc = core::Value::Integer(MapY(in, value)); return;
    case 2:
      in.eval.acc = core::Value::Of(num::Number(Add(in, Mul(in, SingleOfInt(Cint(value)), g.ix), g.wx1)));
      return;
    default: {
      Single r = Mul(in, SingleOfInt(Cint(value)), g.iy);
      r = g.window_active && !g.window_screen ? Sub(in, g.wy2, r) : Add(in, r, g.wy1);
      in.eval.acc = core::Value::Of(num::Number(r));
      return;
    }
  }
}

void FunctionPoint(Interpreter& in) {
  in.Expect('(');
  core::Value first = core::EvaluateExpression(in);
  GraphicsState& g = in.graphics;
  if (in.CurrentChar() == ')') {
    in.NextChar();
    int16_t n = core::IntegerOf(first);
    if (n < 0 || n > 3) Fail(ErrorCode::IllegalFunctionCall);
    bool relative = g.view_set && !g.view_screen;
    // Without a window 2 and 3 fall through to the pixel answers, so they equal 0 and 1.
    if (n >= 2 && g.window_active) {
      in.eval.acc = core::Value::Of(num::Number(n == 2 ? g.lwx : g.lwy));
    } else if (n % 2 == 0) {
      in.eval.acc = core::Value::Integer(static_cast<int16_t>(g.lx - (relative ? g.left : 0)));
    } else {
      in.eval.acc = core::Value::Integer(static_cast<int16_t>(g.ly - (relative ? g.top : 0)));
    }
    return;
  }
  in.Expect(',');
  RequireGraphics(in);
  if (!g.window_active) first = core::Value::Integer(core::IntegerOf(first));
  core::Value second = core::EvaluateExpression(in);
  in.Expect(')');
  // The pen is where it was: POINT only looks.
  GraphicsState saved = g;
  Point p;
  try {
    p = PairToPixels(in, first, second, false);
  } catch (const BasicError&) {
    // PairToPixels may have stored a new world point before failing, so the state is put back
    // before the error goes on.
    g = saved;
    throw;
  }
  g = saved;
  int x = p.x, y = p.y;
  int16_t result = -1;
  // A point outside the viewport skips the read and leaves -1 as the answer.
  if (ClipPoint(g, x, y)) {
    PixelSetPosition(g, x, y);
    result = PixelRead(g, Video(in));
    g = saved;
  }
  in.eval.acc = core::Value::Integer(result);
}

}  // namespace zz::screen
