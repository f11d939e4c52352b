// The GraphicsState: viewport, world window, last point, line style, the
// current colour and the current pixel, and the pixel operations every
// graphics statement draws with (inline: they are the inner loops of LINE,
// CIRCLE, PAINT and DRAW). Lives in the Interpreter as `graphics`.
#pragma once

#include <cstdint>

#include "numeric/number.h"

namespace zz::screen {

using num::Single;

// The DRAW pen beyond the last point: scale, rotation, the flags of B and
// N, and the pen's fraction of a pixel.
struct DrawState {
  uint8_t scale = 0;  // 0: none, else moves times scale/4
  bool blank = false;
  bool no_move = false;
  Single rc{0}, ry{0}, rx{0};  // rotation: cos, -(sin * aspect), sin / aspect
  uint8_t fx = 128, fy = 128;  // 1/256 pixel
};

struct GraphicsState {
  // Viewport in absolute pixels, inclusive.
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  bool view_set = false;
  bool view_screen = false;
  int16_t ox = 0, oy = 0;  // origin added to viewport-pixel coordinates
  Single pw{0}, ph{0};     // extent of the mapped area
  int16_t lx = 0, ly = 0;  // last point
  int16_t ex = 0, ey = 0;  // end point
  uint16_t style = 0xFFFF;
  bool window_active = false;
  bool window_screen = false;
  Single wx1{0}, wy1{0}, wx2{0}, wy2{0};
  Single dx{0}, dy{0};
  Single sx{0}, sy{0}, ix{0}, iy{0};
  Single lwx{0}, lwy{0};  // last world point
  // Current colour, its exclusive-or flag and the colour in every field of
  // a byte.
  uint8_t colour = 0;
  bool colour_xor = false;
  uint8_t colour_fill = 0;
  uint8_t last_colour = 0;  // last given to PSET, PRESET or LINE
  // Current pixel: offset in video memory, the mask of its whole field, y.
  uint16_t offset = 0;
  uint8_t mask = 0x80;
  int16_t y = 0;
  // Addressing of the mode, copied from the ScreenState at every reset.
  uint8_t bits = 1;           // bits per pixel
  uint8_t field = 1;          // (1 << bits) - 1
  uint8_t left_mask = 0x80;   // field mask of a byte's first pixel
  uint16_t bank_wrap = 0x4000;
  uint8_t bank_shift = 1;     // log2 of the number of banks
  uint8_t aspect_k0 = 213;    // default aspect ratio times 256
  Single aspect{0};           // the same as a single, for DRAW
  DrawState draw;
};

// Pixel operations on the video memory at B800h (`video` is that 64 KiB
// window: any 16-bit offset stays inside it).
inline void PixelSetPosition(GraphicsState& g, int x, int y) {
  unsigned uy = static_cast<uint16_t>(y);
  unsigned bit = static_cast<unsigned>(static_cast<uint16_t>(x)) * g.bits;
  unsigned bank = uy & ((1u << g.bank_shift) - 1);
  g.offset = static_cast<uint16_t>(bank * 0x2000 + (uy >> g.bank_shift) * 80 + bit / 8);
  g.mask = static_cast<uint8_t>(g.left_mask >> (bit % 8));
  g.y = static_cast<int16_t>(y);
}

inline void PixelPlot(const GraphicsState& g, uint8_t* video) {
  uint8_t& b = video[g.offset];
  if (g.colour_xor) {
    b = static_cast<uint8_t>(b ^ (g.colour_fill & g.mask));
  } else {
    b = static_cast<uint8_t>((b & ~g.mask) | (g.colour_fill & g.mask));
  }
}

inline uint8_t PixelRead(const GraphicsState& g, const uint8_t* video) {
  return static_cast<uint8_t>((video[g.offset] & g.mask) >> __builtin_ctz(g.mask));
}

inline void PixelStepRight(GraphicsState& g) {
  g.mask = static_cast<uint8_t>(g.mask >> g.bits);
  if (g.mask == 0) {
    g.mask = g.left_mask;
    ++g.offset;
  }
}

inline void PixelStepLeft(GraphicsState& g) {
  if (g.mask == g.left_mask) {
    g.mask = g.field;
    --g.offset;
  } else {
    g.mask = static_cast<uint8_t>(g.mask << g.bits);
  }
}

inline void PixelStepDown(GraphicsState& g) {
  g.offset = static_cast<uint16_t>(g.offset + 0x2000);
  if (g.offset >= g.bank_wrap) g.offset = static_cast<uint16_t>(g.offset - g.bank_wrap + 80);
  ++g.y;
}

inline void PixelStepUp(GraphicsState& g) {
  if (g.offset < 0x2000) {
    g.offset = static_cast<uint16_t>(g.offset + g.bank_wrap - 0x2000 - 80);
  } else {
    g.offset = static_cast<uint16_t>(g.offset - 0x2000);
  }
  --g.y;
}

// The colour, its exclusive-or flag (bits above the mode's range) and the
// replicated byte.
inline void PixelSetColour(GraphicsState& g, uint8_t colour) {
  g.colour = colour;
  g.colour_xor = (colour & ~g.field & 0xFF) != 0;
  uint8_t c = colour & g.field;
  g.colour_fill = g.bits == 2 ? static_cast<uint8_t>(c * 0x55) : static_cast<uint8_t>(c ? 0xFF : 0);
}

// Draws n pixels rightward from the current pixel (nothing for n <= 0),
// whole bytes at a time between the partial ends.
void PixelRun(GraphicsState& g, uint8_t* video, int n);

}  // namespace zz::screen
