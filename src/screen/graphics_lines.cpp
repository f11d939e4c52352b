/*
 * Draws lines, box outlines and filled boxes into video memory and parses the statements that ask
 * for them. DrawLine clips both ends to the viewport, then Trace walks the current pixel along
 * what is left; DrawBox is four DrawLine calls, while FillBox lays one PixelRun per row. Colour,
 * current pixel and line style are shared through GraphicsState, so the colour must be set before
 * a figure is drawn.
 */
#include "screen/graphics_lines.h"

#include <cstdlib>
#include <utility>

#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "screen/graphics.h"
#include "screen/graphics_coords.h"

namespace zz::screen {

namespace {

// Zero means inside. Two codes with a common bit put both ends beyond the same side, so DrawLine
// can drop the line without computing a crossing.
int Outcode(const GraphicsState& g, int x, int y) {
  return (x < g.left ? 1 : 0) | (x > g.right ? 2 : 0) | (y < g.top ? 4 : 0) | (y > g.bottom ? 8 : 0);
}

// delta * t / span in integers, the remainder's share rounded half away
// from zero, as the clipper moves an end onto a boundary.
int ClipShare(int delta, int t, int span) {
  // Only the remainder needs rounding: delta 7, t 1, span 2 gives q 3, r 1, v 1 and the result 4;
  // delta -7 gives -4. The span must not be zero.
  long long q = delta / span, r = delta % span;
  long long v = 2 * r * t / span;
  long long half = v >= 0 ? (v + 1) >> 1 : v >> 1;
  return static_cast<int>(q * t + half);
}

// Needs dy >= 0, as rows are only stepped downward. The longer axis moves at each pixel and err
// tells when the other follows: for dx 4, dy 1, err goes 2, 3, 4, so two pixels lie on the first
// row and three on the next.
template <bool kStyled>
void Trace(GraphicsState& g, uint8_t* video, int x, int y, int dx, int dy) {
  int adx = std::abs(dx);
  bool right = dx >= 0;
  uint16_t style = g.style;
  auto plot = [&] {
    if constexpr (kStyled) {
      bool bit = (style & 0x8000) != 0;
      // The style turns one bit per pixel, drawn or not, so the pattern repeats every 16 pixels.
      style = static_cast<uint16_t>((style << 1) | (bit ? 1 : 0));
      if (bit) PixelPlot(g, video);
    } else {
      PixelPlot(g, video);
    }
  };
  auto step_x = [&] { right ? PixelStepRight(g) : PixelStepLeft(g); };
  PixelSetPosition(g, x, y);
  if (adx >= dy) {
    int n = adx, err = n / 2;
    for (int i = 0; i <= n; ++i) {
      plot();
      err += dy;
      if (err >= n) {
        err -= n;
        PixelStepDown(g);
      }
      step_x();
    }
  } else {
    int n = dy, err = n / 2;
    for (int i = 0; i <= n; ++i) {
      plot();
      err += adx;
      if (err >= n) {
        err -= n;
        step_x();
      }
      PixelStepDown(g);
    }
  }
  if constexpr (kStyled) g.style = style;
}

}  // namespace

// With two bits per pixel, 8 pixels from a byte's third one go as two single pixels, one whole
// byte and two single pixels.
void PixelRun(GraphicsState& g, uint8_t* video, int n) {
  while (n > 0 && g.mask != g.left_mask) {
    PixelPlot(g, video);
    PixelStepRight(g);
    --n;
  }
  int per_byte = 8 / g.bits;
  uint8_t fill = g.colour_fill;
  while (n >= per_byte) {
    uint8_t& b = video[g.offset];
    b = g.colour_xor ? static_cast<uint8_t>(b ^ fill) : fill;
    g.offset = static_cast<uint16_t>(g.offset + 1);
    n -= per_byte;
  }
  while (n > 0) {
    PixelPlot(g, video);
    PixelStepRight(g);
    --n;
  }
}

void DrawLine(Interpreter& in, int x1, int y1, int x2, int y2) {
  GraphicsState& g = in.graphics;
  bool exchanged = false;
  for (;;) {
    int c1 = Outcode(g, x1, y1), c2 = Outcode(g, x2, y2);
    if ((c1 | c2) == 0) break;
    if ((c1 & c2) != 0) return;
    if (c1 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(c1, c2);
      exchanged = true;
    }
    if (c1 & 1) {
      // The span is positive: the ends share no outside bit, so x2 is not left of the viewport
      // when x1 is.
      y1 += ClipShare(y2 - y1, g.left - x1, x2 - x1);
      x1 = g.left;
    } else if (c1 & 2) {
      y1 += ClipShare(y2 - y1, x1 - g.right, x1 - x2);
      x1 = g.right;
    } else if (c1 & 4) {
      x1 += ClipShare(x2 - x1, g.top - y1, y2 - y1);
      y1 = g.top;
    } else {
      x1 += ClipShare(x2 - x1, y1 - g.bottom, y1 - y2);
      y1 = g.bottom;
    }
  }
  // Traced downward; a horizontal line from its end point, or from the
  // start point once the clipper has exchanged the two.
  bool from_first = y1 == y2 ? exchanged : y1 < y2;
  // After an exchange x1, y1 hold the caller's second end, so a horizontal line starts there
  // either way.
  int fx = from_first ? x1 : x2, fy = from_first ? y1 : y2;
  int tx = from_first ? x2 : x1, ty = from_first ? y2 : y1;
  if (g.style == 0xFFFF) {
    Trace<false>(g, Video(in), fx, fy, tx - fx, ty - fy);
  } else {
    Trace<true>(g, Video(in), fx, fy, tx - fx, ty - fy);
  }
}

// The order of the sides decides where the style stands on each; a side clipped away entirely does
// not turn it.
void DrawBox(Interpreter& in, int x1, int y1, int x2, int y2) {
  DrawLine(in, x1, y2, x2, y2);
  DrawLine(in, x1, y1, x2, y1);
  DrawLine(in, x2, y1, x2, y2);
  DrawLine(in, x1, y1, x1, y2);
}

void FillBox(Interpreter& in, int x1, int y1, int x2, int y2) {
  GraphicsState& g = in.graphics;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 < g.left || x1 > g.right || y2 < g.top || y1 > g.bottom) return;
  ClipPoint(g, x1, y1);
  ClipPoint(g, x2, y2);
  uint8_t* video = Video(in);
  PixelSetPosition(g, x1, y1);
  for (int y = y1; y <= y2; ++y) {
    // PixelRun moves the current pixel, so the row's start is kept to step down from.
    uint16_t offset = g.offset;
    uint8_t mask = g.mask;
    PixelRun(g, video, x2 - x1 + 1);
    g.offset = offset;
    g.mask = mask;
    PixelStepDown(g);
  }
}

namespace {

void PlotStatement(Interpreter& in, uint8_t fallback) {
  Point p = ParseCoordinate(in);
  ColourArgument(in, fallback);
  int x = p.x, y = p.y;
  GraphicsState& g = in.graphics;
  // Tested after the colour argument is read, so a point outside the viewport still consumes its
  // whole statement.
  if (!ClipPoint(g, x, y)) return;
  PixelSetPosition(g, x, y);
  PixelPlot(g, Video(in));
}

bool IsLetter(uint8_t c, uint8_t upper) { return c == upper || c == upper + 0x20; }

}  // namespace

void StatementPset(Interpreter& in) { PlotStatement(in, in.screen.graphics_foreground); }
void StatementPreset(Interpreter& in) { PlotStatement(in, in.screen.graphics_background); }

void StatementLineGraphics(Interpreter& in) {
  RequireGraphics(in);
  GraphicsState& g = in.graphics;
  Point a = ParseCoordinate(in, true);
  in.Expect(token::kMinus);
  Point b = ParseCoordinate(in);
  ColourArgument(in, in.screen.graphics_foreground);
  g.style = 0xFFFF;
  enum class Figure { Line, Box, Filled } figure = Figure::Line;
  bool styled = false;
  if (in.CurrentChar() == ',') {
    uint8_t c = in.NextChar();
    if (IsLetter(c, 'B')) {
      figure = Figure::Box;
      c = in.NextChar();
      if (IsLetter(c, 'F')) {
        figure = Figure::Filled;
        in.NextChar();
      }
    }
    // A style follows a line or an outline, never a filled box.
    if (figure != Figure::Filled && in.CurrentChar() == ',') {
      in.NextChar();
      styled = true;
    }
  }
  if (styled) g.style = static_cast<uint16_t>(core::EvaluateInteger(in));
  switch (figure) {
    case Figure::Line: DrawLine(in, a.x, a.y, b.x, b.y); break;
    case Figure::Box: DrawBox(in, a.x, a.y, b.x, b.y); break;
    case Figure::Filled: FillBox(in, a.x, a.y, b.x, b.y); break;
  }
  // Trace leaves the style turned, so it goes back to solid for the figures drawn by other
  // statements.
  g.style = 0xFFFF;
  g.lx = g.ex = b.x;
  g.ly = g.ey = b.y;
}

}  // namespace zz::screen
