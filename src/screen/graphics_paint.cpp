/*
 * Fills an area row by row, up to a border colour. Fill::Run paints the seed's row and then works
 * through a queue of spans: Process takes a painted span, paints the row next to it through
 * ScanRight and ScanLeft, and queues what it painted as new spans. SelectRow must run before a row
 * is scanned, since it sets the address and pattern that the pixel helpers use. The queue is a
 * ring in the interpreter's free memory, and the fill ends when it is empty.
 */
#include "screen/graphics_paint.h"

#include <cstring>
#include <unordered_set>

#include "console/keyboard.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/run_control.h"
#include "core/subsystem_hooks.h"
#include "screen/graphics.h"
#include "screen/graphics_coords.h"
#include "vars/string_space.h"

namespace zz::screen {

namespace {

// Four words (offset, mask, y, width) and one byte that holds direction and tile row.
constexpr uint16_t kSpanBytes = 9;
// The direction takes the top two bits of that byte, leaving six for a tile row of 0 to 63, which
// is why a tile has at most 64 rows.
constexpr uint8_t kDown = 0x40;  // direction bits 01
constexpr uint8_t kUp = 0xC0;    // direction bits 11

// A painted run on row y. The direction points to the neighbouring row still to be scanned, and
// tile_row is the pattern row used on y itself.
struct Span {
  int x = 0, y = 0, width = 0;
  uint8_t direction = kDown;
  uint8_t tile_row = 0;
};

// One fill: the queue in the DataArea, the pattern and the viewport.
class Fill {
 public:
  // The queue's bounds are taken once, so arrays and string space must not grow or move while the
  // fill runs. The border is cut to the mode's range because IsBorder compares it with a single
  // pixel field.
  Fill(Interpreter& in, uint8_t border) : in_(in), g_(in.graphics), video_(Video(in)) {
    bits_ = g_.bits;
    field_ = g_.field;
    border_ = border & field_;
    begin_ = in.ArrayEnd();
    end_ = in.StringBottom();
    capacity_ = static_cast<uint16_t>(end_ - begin_);
    head_ = tail_ = begin_;
  }

  void UseColour(uint8_t colour) {
    tile_rows_ = 0;
    // Repeats the colour in each field of the byte: colour 2 at two bits per pixel gives 0xAA.
    pattern_ = static_cast<uint8_t>(bits_ == 2 ? (colour & 3) * 0x55 : (colour & 1) ? 0xFF : 0);
  }
  // Expects 1 to 64 rows; the caller checks this before the copy into tile_.
  void UseTile(const uint8_t* tile, int rows, uint8_t background) {
    std::memcpy(tile_, tile, rows);
    tile_rows_ = rows;
    background_ = background;
    for (int i = 0; i < rows; ++i) has_background_rows_ |= tile[i] == background;
  }

  void Run(int x, int y) {
    // The tile row comes from the absolute y, so the pattern is fixed to the screen and not to the
    // seed.
    uint8_t t = tile_rows_ ? static_cast<uint8_t>(y % tile_rows_) : 0;
    SelectRow(y, t);
    Scan right;
    // A seed on a border pixel paints nothing.
    if (!ScanRight(x, 1, right)) return;
    Scan left;
    ScanLeft(right.start, left);
    Push(Span{left.start, y, left.count + right.count, kDown, t});
    Process(Span{left.start, y, left.count + right.count, kUp, t});
    while (count_ > 0) {
      if (console::KeyboardPoll(in_)) core::BreakStop(in_);
      Process(Take());
    }
  }

 private:
  // The budget is what remained of the requested width at start. The count can exceed it, because
  // a run goes on to the next border or the viewport's edge.
  struct Scan {
    int start = 0;  // Q (right) or L (left)
    int count = 0;
    int stop = 0;   // S
    int budget = 0;
    bool changed = false;
  };

  void SelectRow(int y, uint8_t t) {
    y_ = y;
    // Rows are spread over banks 0x2000 bytes apart: with two banks, y 5 is row 2 of bank 1, at
    // 0x2000 + 160.
    row_ = static_cast<uint16_t>((y & ((1 << g_.bank_shift) - 1)) * 0x2000 + (y >> g_.bank_shift) * 80);
    tile_row_ = t;
    if (tile_rows_ != 0) {
      pattern_ = tile_[t];
      background_row_ = pattern_ == background_;
    } else {
      background_row_ = false;
    }
  }

  // At two bits per pixel, x 5 is the second pixel of byte 1, so the shift is 4.
  int Shift(int x) const { return 8 - bits_ - ((x * bits_) & 7); }
  uint8_t& Byte(int x) { return video_[static_cast<uint16_t>(row_ + ((x * bits_) >> 3))]; }
  bool IsBorder(int x) { return ((Byte(x) >> Shift(x)) & field_) == border_; }
  // Paints one pixel; true when its field changed.
  bool Paint(int x) {
    uint8_t& b = Byte(x);
    uint8_t mask = static_cast<uint8_t>(field_ << Shift(x));
    uint8_t now = static_cast<uint8_t>((b & ~mask) | (pattern_ & mask));
    bool changed = now != b;
    b = now;
    return changed;
  }

  // Skips border pixels within the n pixels from p, then paints from the first free one. False
  // means that the whole width was border. For p 10, n 8 and borders at 10, 11 and 15, start is
  // 12, budget 6, count 3 and stop 15.
  bool ScanRight(int p, int n, Scan& s) {
    int last = p + n - 1;
    if (last > g_.right) last = g_.right;
    int q = p;
    while (q <= last && IsBorder(q)) ++q;
    if (q > last) return false;
    s.start = q;
    s.changed = false;
    s.budget = n - (q - p);
    int x = q;
    for (;;) {
      s.changed |= Paint(x);
      if (x == g_.right) {
        // The run reached the edge: the edge pixel itself is the stop.
        s.stop = x;
        s.count = x - q + 1;
        break;
      }
      ++x;
      if (IsBorder(x)) {
        s.stop = x;
        s.count = x - q;
        break;
      }
    }
    return true;
  }

  void ScanLeft(int q, Scan& s) {
    s.changed = false;
    int x = q - 1;
    while (x >= g_.left && !IsBorder(x)) {
      s.changed |= Paint(x);
      --x;
    }
    s.start = x + 1;
    s.count = q - s.start;
  }

  void Process(Span span) {
    bool up = span.direction == kUp;
    if (up ? span.y <= g_.top : span.y >= g_.bottom) return;
    // A span on a background row is queued whether or not it paints
    // anything, so two such rows can hand the same spans to each other
    // for ever: with background rows in the tile, a span already taken is
    // not taken again, which ends the fill with the same picture.
    if (has_background_rows_) {
      // The tile row is left out of the key because it follows from y.
      uint64_t key = (uint64_t{static_cast<uint16_t>(span.x)} << 40) | (uint64_t{static_cast<uint16_t>(span.y)} << 24) |
                     (uint64_t{static_cast<uint16_t>(span.width)} << 8) | span.direction;
      if (!background_spans_.insert(key).second) return;
    }
    uint8_t t = span.tile_row;
    if (tile_rows_ != 0) {
      t = up ? static_cast<uint8_t>(t == 0 ? tile_rows_ - 1 : t - 1)
             : static_cast<uint8_t>(t + 1 == tile_rows_ ? 0 : t + 1);
    }
    int y = span.y + (up ? -1 : 1);
    SelectRow(y, t);
    uint8_t opposite = up ? kDown : kUp;
    Scan right;
    if (!ScanRight(span.x, span.width, right)) return;
    Scan left;
    ScanLeft(right.start, left);
    // This part sticks out to the left of the parent span, so the row it came from may have
    // unpainted pixels there and is scanned again in the opposite direction.
    if ((left.changed || background_row_) && left.count > 1) {
      Push(Span{left.start, y, left.count, opposite, t});
    }
    // Pixels already painted are scanned again but not changed, so a plain colour queues nothing
    // for them; this is what brings the fill to an end.
    if (left.changed || right.changed || background_row_) {
      Push(Span{left.start, y, left.count + right.count, span.direction, t});
    }
    int stop = right.stop;
    int r = right.budget - right.count;
    // Part of the parent's width is left beyond the border that stopped the run, and may hold
    // further separate runs.
    while (r > 0) {
      Scan more;
      if (!ScanRight(stop, r, more)) return;
      if (more.changed || background_row_) Push(Span{more.start, y, more.count, span.direction, t});
      stop = more.stop;
      r = more.budget - more.count;
    }
    // The run passed the parent's right end, so the overhang is scanned back the other way. A
    // parent over 10 to 14 and a run stopped by a border at 20 give r -5 and a span of 4 pixels
    // from 16.
    if (r < 0 && -r >= 2) Push(Span{stop - (-r - 1), y, -r - 1, opposite, t});
  }

  // A record is never split: when fewer than nine bytes remain before the end, the queue wraps to
  // its beginning.
  uint16_t Advance(uint16_t at) const {
    at = static_cast<uint16_t>(at + kSpanBytes);
    return at > end_ || end_ - at < kSpanBytes ? begin_ : at;
  }

  void Push(const Span& s) {
    // With 100 free bytes eleven spans fit, and a twelfth fails before it could overwrite the
    // oldest.
    if (static_cast<uint32_t>(kSpanBytes) * (count_ + 1) >= capacity_) Fail(ErrorCode::OutOfMemory);
    // The span's start pixel as the adapter addresses it, its width and
    // its direction with the tile row.
    int bit = s.x * bits_;
    uint16_t offset =
        static_cast<uint16_t>((s.y & ((1 << g_.bank_shift) - 1)) * 0x2000 + (s.y >> g_.bank_shift) * 80 + (bit >> 3));
    uint16_t mask = static_cast<uint16_t>(field_ << (8 - bits_ - (bit & 7)));
    in_.WriteWord(tail_, offset);
    in_.WriteWord(static_cast<uint16_t>(tail_ + 2), mask);
    in_.WriteWord(static_cast<uint16_t>(tail_ + 4), static_cast<uint16_t>(s.y));
    in_.WriteWord(static_cast<uint16_t>(tail_ + 6), static_cast<uint16_t>(s.width));
    in_.data[static_cast<uint16_t>(tail_ + 8)] = static_cast<uint8_t>(s.direction | (s.tile_row & 0x3F));
    tail_ = Advance(tail_);
    ++count_;
  }

  Span Take() {
    Span s;
    uint16_t offset = in_.ReadWord(head_);
    uint16_t mask = in_.ReadWord(static_cast<uint16_t>(head_ + 2));
    s.y = static_cast<int16_t>(in_.ReadWord(static_cast<uint16_t>(head_ + 4)));
    s.width = static_cast<int16_t>(in_.ReadWord(static_cast<uint16_t>(head_ + 6)));
    uint8_t flags = in_.data[static_cast<uint16_t>(head_ + 8)];
    s.direction = flags & 0xC0;
    s.tile_row = flags & 0x3F;
    int per_byte = 8 / bits_;
    int in_byte = (8 - bits_ - __builtin_ctz(mask)) / bits_;
    // Undoes the packing in Push: at two bits per pixel, byte column 1 with mask 0x30 gives 1 * 4
    // + 1 = 5.
    s.x = ((offset & 0x1FFF) % 80) * per_byte + in_byte;
    head_ = Advance(head_);
    --count_;
    return s;
  }

  Interpreter& in_;
  GraphicsState& g_;
  uint8_t* video_;
  int bits_;
  uint8_t field_;
  uint8_t border_;
  uint8_t pattern_ = 0;
  uint8_t tile_[64] = {};
  bool has_background_rows_ = false;
  std::unordered_set<uint64_t> background_spans_;
  int tile_rows_ = 0;
  uint8_t background_ = 0;
  bool background_row_ = false;
  uint8_t tile_row_ = 0;
  int y_ = 0;
  uint16_t row_ = 0;
  uint16_t begin_, end_, capacity_;
  uint16_t head_, tail_;
  // Needed because head_ and tail_ can be equal in a full queue as well as in an empty one.
  uint32_t count_ = 0;
};

// Steps over the comma. An omitted argument gives false and leaves the next comma current, so the
// following call finds its own argument.
bool OptionalArgument(Interpreter& in) {
  if (in.CurrentChar() != ',') return false;
  uint8_t c = in.NextChar();
  return c != ',' && !Interpreter::IsEndOfStatement(c);
}

}  // namespace

void PaintQueueSetup(Interpreter& in) {
  auto free_bytes = [&in] { return static_cast<uint16_t>(in.StringBottom() - in.ArrayEnd()); };
  if (free_bytes() < 1000) core::CompactStringSpace(in);
  // Eighteen bytes are two span records.
  if (free_bytes() < 18) Fail(ErrorCode::OutOfMemory);
}

void PaintFillColour(Interpreter& in, int x, int y, uint8_t paint, uint8_t border) {
  Fill fill(in, border);
  fill.UseColour(paint);
  fill.Run(x, y);
}

void StatementPaint(Interpreter& in) {
  RequireGraphics(in);
  PaintQueueSetup(in);
  GraphicsState& g = in.graphics;
  Point seed = ParseCoordinate(in, true);
  uint8_t tile[64];
  int tile_rows = 0;
  uint8_t colour = in.screen.graphics_foreground;
  if (OptionalArgument(in)) {
    core::Value v = core::EvaluateExpression(in);
    if (v.IsString()) {
      vars::StringDescriptor d = vars::ReadDescriptor(in, v.descriptor);
      if (d.length == 0 || d.length > 64) Fail(ErrorCode::IllegalFunctionCall);
      // The tile is copied out before its temporary string is released and further arguments are
      // evaluated.
      for (int i = 0; i < d.length; ++i) tile[i] = in.data[static_cast<uint16_t>(d.address + i)];
      tile_rows = d.length;
      vars::ReleaseTemp(in, v.descriptor);
    } else {
      colour = core::ByteOf(v);
    }
  }
  PixelSetColour(g, colour);
  g.last_colour = colour;
  uint8_t border = colour;
  if (OptionalArgument(in)) border = core::EvaluateByte(in);
  uint8_t background = 0;
  if (tile_rows != 0) {
    if (OptionalArgument(in)) {
      core::Value v = core::EvaluateExpression(in);
      if (!v.IsString()) Fail(ErrorCode::IllegalFunctionCall);
      vars::StringDescriptor d = vars::ReadDescriptor(in, v.descriptor);
      if (d.length == 0) Fail(ErrorCode::IllegalFunctionCall);
      background = in.data[d.address];
      vars::ReleaseTemp(in, v.descriptor);
    }
    // Refuses three background rows in succession, counted round the end of the tile; a single-row
    // tile equal to the background is refused too.
    for (int i = 0; i < tile_rows; ++i) {
      if (tile[i] == background && tile[(i + 1) % tile_rows] == background &&
          tile[(i + 2) % tile_rows] == background) {
        Fail(ErrorCode::IllegalFunctionCall);
      }
    }
  }
  int x = seed.x, y = seed.y;
  if (ClipPoint(g, x, y)) {
    Fill fill(in, border);
    if (tile_rows != 0) {
      fill.UseTile(tile, tile_rows, background);
    } else {
      fill.UseColour(colour);
    }
    fill.Run(x, y);
  }
  // The last point moves to the seed even if it lay outside the viewport and nothing was painted.
  g.lx = g.ex = seed.x;
  g.ly = g.ey = seed.y;
  PixelSetColour(g, colour);
}

}  // namespace zz::screen
