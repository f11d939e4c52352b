// The adapter's character font, code page 437, in the 8x8 cells of the
// 200-line modes and the 8x16 cells of the 640x400 mode and the text modes
// as drawn by frontends. Made at build time from a freely licensed console
// font. A row byte's most significant bit is the leftmost pixel.
#pragma once

#include <cstdint>

namespace zz::platform {

const uint8_t* Glyph8x8(uint8_t character);   // 8 row bytes
const uint8_t* Glyph8x16(uint8_t character);  // 16 row bytes

}  // namespace zz::platform
