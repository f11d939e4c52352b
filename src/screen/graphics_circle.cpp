// CIRCLE: circles, ellipses, arcs and pie slices traced on a doubled grid,
// eight symmetric points per step, each point placed on the circle's
// position scale so that arcs can be cut from it.
#include <cstdlib>
#include <utility>

#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "numeric/math_functions.h"
#include "screen/graphics.h"
#include "screen/graphics_coords.h"
#include "screen/graphics_lines.h"

namespace zz::screen {

using num::Single;

namespace {

// The value must lie below 4/pi so that 2 pi falls in octant 7: 6.28318548 times it is about
// 7.999999, which truncates to 7, while 8 would be refused by AngleEnd.
constexpr Single kFourOverPi{0x8122F982};  // 1.27323937, the single just below 4/pi
constexpr Single kHalfRoot2{0x803504F3};   // 0.707106769
constexpr Single kTwoPi{0x83490FDB};       // 6.28318548, the single nearest 2 pi

// One end of an arc: its value and position on the scale, and whether a
// radius line is drawn there.
struct ArcEnd {
  Single value{0};
  uint16_t position = 0;
  bool line = false;
};

Single SinOrCos(Interpreter& in, Single a, bool sine) {
  num::NumberResult r = sine ? num::SinSingle(a) : num::CosSingle(a);
  if (r.fault != num::Fault::None) core::ReportFault(in, r.fault);
  if (r.error != 0) Fail(static_cast<ErrorCode>(r.error));
  return num::AbsSingle(r.value.s);
}

// The scale runs counter-clockwise from 0 at the right to 8 * q, with q positions to an octant.
// Sine or cosine places the angle within its octant, to match the traced points. With radius 100
// and q = 71, pi/2 gives 142 - 0 = 142, the top.
ArcEnd AngleEnd(Interpreter& in, Single angle, int radius, int q) {
  ArcEnd end;
  end.line = angle.IsNegative() && !angle.IsZero();
  Single a = num::AbsSingle(angle);
  num::IntResult k = num::SingleToInt(num::FixSingle(Mul(in, a, kFourOverPi)));
  if (k.error != 0 || k.value >= 8) Fail(ErrorCode::IllegalFunctionCall);
  int16_t h = static_cast<int16_t>(k.value >= 4 ? 4 * q : 0);
  Single r = SingleOfInt(radius);
  switch (k.value % 4) {
    case 0: end.value = Add(in, SingleOfInt(h), Mul(in, r, SinOrCos(in, a, true))); break;
    case 1: end.value = Sub(in, SingleOfInt(static_cast<int16_t>(h + 2 * q)), Mul(in, r, SinOrCos(in, a, false))); break;
    case 2: end.value = Add(in, SingleOfInt(static_cast<int16_t>(h + 2 * q)), Mul(in, r, SinOrCos(in, a, false))); break;
    default: end.value = Sub(in, SingleOfInt(static_cast<int16_t>(h + 4 * q)), Mul(in, r, SinOrCos(in, a, true))); break;
  }
  end.position = static_cast<uint16_t>(Cint(end.value));
  return end;
}

// An optional argument after a comma: false when the position is empty.
bool OptionalArgument(Interpreter& in) {
  // When the argument is empty the second comma stays current, and the next optional argument
  // starts from it.
  if (in.CurrentChar() != ',') return false;
  uint8_t c = in.NextChar();
  return c != ',' && !Interpreter::IsEndOfStatement(c);
}

// The aspect ratio's scaling of an offset's magnitude.
int ScaleOffset(int v, int k) {
  int magnitude = std::abs(v);
  // k counts 256ths, and 256 itself leaves the offset as it is. For v = -50 and k = 213, (50 * 213
  // + 128) / 256 = 42, so the result is -42.
  int scaled = (k & 0xFF) == 0 ? (k != 0 ? magnitude : 0) : (magnitude * (k & 0xFF) + 128) / 256;
  return v < 0 ? -scaled : scaled;
}

}  // namespace

void StatementCircle(Interpreter& in) {
  RequireGraphics(in);
  GraphicsState& g = in.graphics;
  Point centre = ParseCoordinate(in, true);
  in.Expect(',');
  Single radius = EvaluateSingle(in);
  if (radius.IsNegative() && !radius.IsZero()) Fail(ErrorCode::IllegalFunctionCall);
  if (g.window_active) radius = Mul(in, radius, g.sx);
  int r = Cint(radius);
  int q = Cint(Mul(in, SingleOfInt(r), kHalfRoot2));
  ColourArgument(in, in.screen.graphics_foreground);

  ArcEnd start, end;
  if (OptionalArgument(in)) start = AngleEnd(in, EvaluateSingle(in), r, q);
  if (OptionalArgument(in)) {
    end = AngleEnd(in, EvaluateSingle(in), r, q);
  } else {
    end = AngleEnd(in, kTwoPi, r, q);
    // The largest 16-bit position, so that rounding cannot cut the last points off the arc.
    end.position = 0xFFFF;
  }
  bool wrap = false;
  // A negative result means that start is the greater. The swap keeps s <= e for the tests in
  // point, and wrap makes it draw outside them: 3 pi/2 to pi/2 at radius 100 gives s = 142 and e =
  // 426.
  if (num::CompareSingle(start.value, end.value) < 0) {
    std::swap(start.position, end.position);
    std::swap(start.line, end.line);
    wrap = true;
  }
  // point tests s before e, so with equal positions a radius line asked for by either end must be
  // marked on start.
  if (start.position == end.position && (start.line || end.line)) start.line = end.line = true;

  int k = g.aspect_k0;
  bool scale_x = false;
  if (in.CurrentChar() == ',') {
    in.NextChar();
    Single a = EvaluateSingle(in);
    if (num::CompareSingle(a, SingleOfInt(1)) < 0) {  // a > 1
      // The longer axis keeps the radius: aspect 2 becomes 1/2 applied to x, k = 128, half as wide
      // as high.
      scale_x = true;
      a = Div(in, SingleOfInt(1), a);
    }
    k = Cint(Mul(in, a, SingleOfInt(256)));
  }

  uint8_t* video = Video(in);
  uint16_t s = start.position, e = end.position;
  // Two symmetric points can share a position, as both do at the top, so these keep a radius line
  // from being drawn twice.
  bool start_drawn = false, end_drawn = false;
  auto plot = [&](int x, int y) {
    if (!ClipPoint(g, x, y)) return;
    PixelSetPosition(g, x, y);
    PixelPlot(g, video);
  };
  auto point = [&](int dx, int dy, uint16_t p) {
    int x = centre.x + (scale_x ? ScaleOffset(dx, k) : dx);
    int y = centre.y + (scale_x ? dy : ScaleOffset(dy, k));
    auto radius_line = [&](bool& done) {
      if (done) return;
      done = true;
      DrawLine(in, x, y, centre.x, centre.y);
    };
    if (p == s) {
      start.line ? radius_line(start_drawn) : plot(x, y);
    } else if (p < s) {
      if (wrap) plot(x, y);
    } else if (p == e) {
      end.line ? radius_line(end_drawn) : plot(x, y);
    } else if (p < e) {
      if (!wrap) plot(x, y);
    } else if (wrap) {
      plot(x, y);
    }
  };
  auto pos = [](int v) { return static_cast<uint16_t>(v); };
  int x = 0, y = 2 * r;
  int16_t err = 0;
  for (;;) {
    if (x % 2 == 0) {
      int a = x / 2, b = (y + 1) / 2;
      point(b, -a, pos(a));
      point(-a, -b, pos(2 * q + a));
      point(-b, a, pos(4 * q + a));
      point(a, b, pos(6 * q + a));
      point(a, -b, pos(2 * q - a));
      point(-b, -a, pos(4 * q - a));
      point(-a, b, pos(6 * q - a));
      point(b, a, pos(8 * q - a));
      if (x >= y) break;
    }
    // err is x * x + y * y less the square of 2 * r, kept up by differences. For r = 2, the step
    // from (0, 4) adds 1 and subtracts 7, giving (1, 3) and -6.
    err = static_cast<int16_t>(err + 2 * x + 1);
    if (err >= 0) {
      err = static_cast<int16_t>(err - (2 * y - 1));
      --y;
    }
    ++x;
  }
  g.lx = g.ex = centre.x;
  g.ly = g.ey = centre.y;
}

}  // namespace zz::screen
