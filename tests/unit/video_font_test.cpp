// The character font made at build time from the console fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/font.h"

namespace zz::platform {
namespace {

std::string Glyph(const uint8_t* rows, int height) { return std::string(reinterpret_cast<const char*>(rows), height); }

// Every character of the code page but the blanks (00h, 20h, FFh) has a
// glyph of its own and some pixels, in both cell sizes: a font whose table
// sent two characters to one glyph (the box corners for Greek letters, as
// the console package's 8x8 fonts do) fails here.
TEST(Font, EveryCharacterHasAGlyphOfItsOwn) {
  for (int height : {8, 16}) {
    SCOPED_TRACE(height);
    std::map<std::string, int> owner;
    for (int c = 0; c < 256; ++c) {
      const uint8_t* rows = height == 8 ? Glyph8x8(static_cast<uint8_t>(c)) : Glyph8x16(static_cast<uint8_t>(c));
      std::string g = Glyph(rows, height);
      bool blank = g == std::string(static_cast<size_t>(height), '\0');
      EXPECT_EQ(blank, c == 0 || c == 0x20 || c == 0xFF) << c;
      if (blank) continue;
      auto [it, inserted] = owner.emplace(g, c);
      EXPECT_TRUE(inserted) << c << " draws like " << it->second;
    }
  }
}

TEST(Font, GlyphsHaveTheirShape) {
  // The full block fills its cell; the lower half block its lower half.
  for (int row = 0; row < 8; ++row) EXPECT_EQ(Glyph8x8(0xDB)[row], 0xFF);
  for (int row = 0; row < 16; ++row) EXPECT_EQ(Glyph8x16(0xDC)[row], row >= 8 ? 0xFF : 0x00) << row;
  // The vertical bar of the box set stands in the same columns all the way.
  for (int row = 0; row < 16; ++row) EXPECT_EQ(Glyph8x16(0xB3)[row], Glyph8x16(0xB3)[0]);
  EXPECT_NE(Glyph8x16(0xB3)[0], 0);
}

}  // namespace
}  // namespace zz::platform
