// The adapter's font: the tables the build makes from the console fonts
// (tools/make_font.py), looked up by character code.
#include "platform/font.h"

namespace zz::platform {

namespace font_data {
extern const uint8_t kGlyphs8x8[256][8];
extern const uint8_t kGlyphs8x16[256][16];
}  // namespace font_data

const uint8_t* Glyph8x8(uint8_t character) { return font_data::kGlyphs8x8[character]; }
const uint8_t* Glyph8x16(uint8_t character) { return font_data::kGlyphs8x16[character]; }

}  // namespace zz::platform
