// Graphics GET and PUT: a rectangle of pixels copied into a numeric
// array's element storage (a width and height header, then rows packed as
// in video memory) and combined back onto the screen.
#include <cstdlib>

#include "core/errors.h"
#include "core/interpreter.h"
#include "screen/graphics.h"
#include "screen/graphics_coords.h"
#include "vars/variable_records.h"
#include "vars/variables.h"

namespace zz::screen {

namespace {

// The element storage of a numeric array: where it starts and how many
// bytes it holds.
struct ImageArray {
  uint16_t start = 0;
  uint32_t size = 0;
};

// Reads the comma and the array name. The address this lookup gives is that of the array's record,
// so the header has to be stepped over to reach the elements.
ImageArray FindImageArray(Interpreter& in) {
  in.Expect(',');
  vars::VariableRef ref = vars::FindVariable(in, vars::LookupMode::Erase);
  // An array that was not found and a string array are refused alike.
  if (ref.address == 0 || ref.type == num::ValueType::String) Fail(ErrorCode::IllegalFunctionCall);
  uint32_t record = ref.address;
  uint32_t length_at = record + vars::RecordHeaderSize(in, record);
  uint32_t end = record + vars::ArrayRecordSize(in, record);
  uint32_t elements = length_at + 3 + 2u * in.data[static_cast<uint16_t>(length_at + 2)];
  ImageArray a;
  a.start = static_cast<uint16_t>(elements);
  a.size = end > elements ? end - elements : 0;
  return a;
}

// Rows are interleaved between banks 0x2000 apart: the low bits of y pick the bank, the rest the
// 80-byte row in it. With two banks, row 5 is at 0x2000 + 2 * 80 = 0x20A0.
uint16_t RowOffset(const GraphicsState& g, int y) {
  return static_cast<uint16_t>((y & ((1 << g.bank_shift) - 1)) * 0x2000 + (y >> g.bank_shift) * 80);
}

Point CornerInViewport(Interpreter& in, bool first_point_form) {
  Point p = ParseCoordinate(in, first_point_form);
  int x = p.x, y = p.y;
  // Tested on copies; for a point inside they equal p, so p can be returned as parsed.
  if (!ClipPoint(in.graphics, x, y)) Fail(ErrorCode::IllegalFunctionCall);
  return p;
}

bool YUp(const GraphicsState& g) { return g.window_active && !g.window_screen; }

enum class Action { Pset, Preset, And, Or, Xor };

}  // namespace

void StatementGetImage(Interpreter& in) {
  RequireGraphics(in);
  GraphicsState& g = in.graphics;
  Point a = CornerInViewport(in, true);
  in.Expect(token::kMinus);
  Point b = CornerInViewport(in, false);
  int w = std::abs(b.x - a.x) + 1, h = std::abs(b.y - a.y) + 1;
  int left = a.x < b.x ? a.x : b.x;
  bool up = YUp(g);
  // In a y-up window the bottom row is stored first. StatementPutImage builds upward from its
  // point in that case, so the picture keeps its orientation.
  int first_row = up ? (a.y > b.y ? a.y : b.y) : (a.y < b.y ? a.y : b.y);
  ImageArray array = FindImageArray(in);
  // The header holds the width in bits, not pixels: 10 pixels of 2 bits make 20 bits, stored in 3
  // bytes per row.
  uint32_t width_bits = static_cast<uint32_t>(w) * g.bits;
  uint32_t row_bytes = (width_bits + 7) / 8;
  uint32_t bytes = static_cast<uint32_t>(h) * row_bytes;
  if (bytes > 0xFFFF) Fail(ErrorCode::SubscriptOutOfRange);
  // The 4 extra bytes are the header. Checking before the first write leaves the array untouched
  // on failure.
  if (4 + bytes > array.size) Fail(ErrorCode::IllegalFunctionCall);
  in.WriteWord(array.start, static_cast<uint16_t>(width_bits));
  in.WriteWord(static_cast<uint16_t>(array.start + 2), static_cast<uint16_t>(h));
  const uint8_t* video = Video(in);
  uint16_t out = static_cast<uint16_t>(array.start + 4);
  for (int row = 0; row < h; ++row) {
    int y = first_row + (up ? -row : row);
    uint16_t base = RowOffset(g, y);
    uint32_t bit = static_cast<uint32_t>(left) * g.bits;
    for (uint32_t i = 0; i < row_bytes; ++i, bit += 8) {
      uint16_t at = static_cast<uint16_t>(base + bit / 8);
      unsigned shift = bit % 8;
      // A stored byte can straddle two screen bytes, so both are joined and shifted: from column 3
      // at 2 bits, shift is 6, and the value takes the last 2 bits of one byte and the first 6 of
      // the next.
      unsigned word = (video[at] << 8) | video[static_cast<uint16_t>(at + 1)];
      uint8_t value = static_cast<uint8_t>(word >> (8 - shift));
      uint32_t remaining = width_bits - i * 8;
      // Clears the bits past the right edge in a row's last byte: of 20 bits, 4 remain for the
      // third byte, so the mask is 0xF0.
      if (remaining < 8) value = static_cast<uint8_t>(value & (0xFF << (8 - remaining)));
      in.data[out++] = value;
    }
  }
}

void StatementPutImage(Interpreter& in) {
  RequireGraphics(in);
  GraphicsState& g = in.graphics;
  Point p = CornerInViewport(in, true);
  ImageArray array = FindImageArray(in);
  Action action = Action::Xor;
  bool draw = true;
  if (in.CurrentChar() == ',') {
    switch (in.NextChar()) {
      case 0xC6: action = Action::Pset; break;
      case 0xC7: action = Action::Preset; break;
      case 0xEE: action = Action::And; break;
      case 0xEF: action = Action::Or; break;
      case 0xF0: action = Action::Xor; break;
      // With no known action after the comma the last point still moves, but nothing is drawn and
      // no error is raised.
      default: draw = false; break;
    }
    if (draw) in.NextChar();
  }
  g.lx = g.ex = p.x;
  g.ly = g.ey = p.y;
  if (!draw) return;
  // The image must lie inside the array's storage: its header first.
  if (array.size < 4) Fail(ErrorCode::IllegalFunctionCall);
  uint32_t width_bits = in.ReadWord(array.start);
  int h = in.ReadWord(static_cast<uint16_t>(array.start + 2));
  // The bits are divided by the current mode's pixel size, so an image taken at 2 bits appears
  // twice as wide in pixels at 1 bit.
  int w = static_cast<int>(width_bits / g.bits);
  if (w == 0 || h == 0) Fail(ErrorCode::IllegalFunctionCall);
  bool up = YUp(g);
  int far_x = p.x + w - 1;
  int far_y = up ? p.y - (h - 1) : p.y + h - 1;
  if (far_x > 0xFFFF || far_y < 0 || far_y > 0xFFFF) Fail(ErrorCode::IllegalFunctionCall);
  int cx = far_x, cy = far_y;
  // The near corner was checked when it was parsed, so with the far one inside too, the whole
  // rectangle is.
  if (!ClipPoint(g, cx, cy)) Fail(ErrorCode::IllegalFunctionCall);
  // Rows are as long as the header's bit count says, even where that is
  // not a whole number of pixels.
  uint32_t row_bytes = (width_bits + 7) / 8;
  if (4 + row_bytes * static_cast<uint32_t>(h) > array.size) Fail(ErrorCode::IllegalFunctionCall);
  uint8_t* video = Video(in);
  uint16_t from = static_cast<uint16_t>(array.start + 4);
  uint32_t bits = static_cast<uint32_t>(w) * g.bits;
  for (int row = 0; row < h; ++row) {
    int y = p.y + (up ? -row : row);
    uint16_t base = RowOffset(g, y);
    uint32_t bit = static_cast<uint32_t>(p.x) * g.bits;
    for (uint32_t i = 0; i < row_bytes; ++i, bit += 8) {
      uint8_t data = in.data[from++];
      uint32_t remaining = bits - i * 8;
      // When the bit count is no whole number of pixels the last byte may have nothing to draw: 17
      // bits at 2 per pixel give 16 usable bits, so the third byte has 0 remaining and keep
      // becomes 0.
      uint8_t keep = remaining < 8 ? static_cast<uint8_t>(0xFF << (8 - remaining)) : 0xFF;
      unsigned shift = bit % 8;
      // Mask and value are lined up with the 16-bit pair read from the screen: keep 0xF0 at shift
      // 6 becomes 0x3C0.
      unsigned mask = static_cast<unsigned>(keep) << (8 - shift);
      unsigned value = static_cast<unsigned>(data & keep) << (8 - shift);
      uint16_t at = static_cast<uint16_t>(base + bit / 8);
      uint16_t next = static_cast<uint16_t>(at + 1);
      unsigned screen = (video[at] << 8) | video[next];
      unsigned result;
      switch (action) {
        case Action::Pset: result = value; break;
        case Action::Preset: result = ~value; break;
        case Action::And: result = screen & value; break;
        case Action::Or: result = screen | value; break;
        default: result = screen ^ value; break;
      }
      // Bits outside the mask come from the screen again, which the AND and the inverted value
      // would otherwise disturb.
      result = (screen & ~mask) | (result & mask);
      video[at] = static_cast<uint8_t>(result >> 8);
      // The second byte is written only if the image reaches into it, so a row ending on a byte
      // boundary does not touch its neighbour.
      if ((mask & 0xFF) != 0) video[next] = static_cast<uint8_t>(result);
    }
  }
}

}  // namespace zz::screen
