/*
 * Turns the emulated display into a file. WriteScreenDump chooses by the file name between
 * ScreenDumpImage, whose pixels WritePng hands to libpng, and ScreenDumpText, whose lines are
 * written as they are. In text modes both take their cells from TextCell; in graphics modes they
 * ask VideoReadCellAt for characters and VideoReadPixel for dots. Failures travel up as a message,
 * and an empty string means success.
 */
#include "platform/screen_dump.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/cp437.h"
#include "platform/bios.h"
#include "platform/font.h"

namespace zz::platform {

namespace {

constexpr int kRows = 25;

// The character and attribute of a text cell of the displayed page.
uint16_t TextCell(const AddressSpace& m, const VideoModeInfo& info, int row, int column) {
  // The mask wraps the address at 16K, so a page starting near the end of video memory goes on at
  // its beginning. In 80 columns, row 1 column 2 is cell 82, byte 164; with the page at 3F80h that
  // is 4024h, which wraps to 0024h.
  uint32_t at = (BiosDataWord(m, bda::kPageStart) + (row * info.columns + column) * 2u) & 0x3FFF;
  const uint8_t* video = m.Window(kColourVideoSegment);
  // Character in the low byte, attribute in the high one: 41h with attribute 07h gives 0741h, so a
  // cast to uint8_t leaves the character.
  return static_cast<uint16_t>(video[at] | (video[at + 1] << 8));
}

// The four colours of the 320x200 mode from the adapter's palette byte:
// background in the low four bits, bit 4 brightens, bit 5 picks the set;
// with the colour burst off (mode 5) the third set.
void MediumPalette(const AddressSpace& m, uint8_t mode, Rgb out[4]) {
  uint8_t palette = m.Read(kBiosDataSegment, bda::kCrtPalette);
  out[0] = kCgaColours[palette & 0x0F];
  static constexpr uint8_t kSets[3][3] = {{2, 4, 6}, {3, 5, 7}, {3, 4, 7}};
  const uint8_t* set = kSets[mode == 5 ? 2 : ((palette & 0x20) ? 1 : 0)];
  uint8_t bright = (palette & 0x10) ? 8 : 0;
  // The sets hold colours below 8, so OR with 8 gives the bright version. In mode 4 a palette byte
  // of 30h picks 3, 5, 7 and yields colours 11, 13, 15 on background 0.
  for (int i = 0; i < 3; ++i) out[i + 1] = kCgaColours[set[i] | bright];
}

// Does no bounds check: the caller sizes rgb first and keeps x and y inside the image. At width
// 640, x 2, y 1 starts at byte 1926.
void Put(ScreenImage& image, int x, int y, const Rgb& colour) {
  size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
  image.rgb[at] = colour.r;
  image.rgb[at + 1] = colour.g;
  image.rgb[at + 2] = colour.b;
}

bool EndsWithPng(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // Folds ASCII letters only, whatever the locale, so "SHOT.PNG" counts as an image too.
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return tail == ".png";
}

std::string WritePng(const ScreenImage& image, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::strerror(errno);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    // Info is null whenever this branch is taken, so only the write struct may need freeing.
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return "out of memory";
  }
  // libpng reports errors by jumping back here. png, info and file are set before setjmp and not
  // changed until the cleanup, so their values still hold after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return "the image could not be written";
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.rgb.data() + static_cast<size_t>(y) * image.width * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only now, so a full disk can first show up in fclose.
  if (std::fclose(file) != 0) return std::strerror(errno);
  return "";
}

}  // namespace

std::string ScreenDumpText(const AddressSpace& m) {
  VideoModeInfo info = VideoCurrentMode(m);
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    // Counted in bytes, not columns, since a glyph may take several in UTF-8; it is taken after a
    // whole glyph, so the cut cannot split one.
    size_t kept = 0;  // length without trailing blanks
    for (int column = 0; column < info.columns; ++column) {
      uint8_t c = info.graphics ? static_cast<uint8_t>(VideoReadCellAt(m, 0, static_cast<uint8_t>(row),
                                                                       static_cast<uint8_t>(column)))
                                : static_cast<uint8_t>(TextCell(m, info, row, column));
      line += console::Cp437Glyph(c);
      // 00h and FFh show as blanks too.
      if (c != ' ' && c != 0 && c != 0xFF) kept = line.size();
    }
    // A blank row keeps 0 bytes but still gets its LF, so the text has 25 lines in every mode.
    line.resize(kept);
    text += line;
    text += '\n';
  }
  return text;
}

ScreenImage ScreenDumpImage(const AddressSpace& m) {
  uint8_t mode = VideoGetMode(m);
  VideoModeInfo info = VideoModeOf(mode);
  ScreenImage image;
  if (!info.graphics) {
    // Each cell is 8 by 8 dots: 80 columns give 640x200, 40 give 320x200.
    image.width = info.columns * 8;
    image.height = kRows * 8;
    image.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < info.columns; ++column) {
        uint16_t cell = TextCell(m, info, row, column);
        uint8_t attribute = static_cast<uint8_t>(cell >> 8);
        // Blinking characters are shown steadily.
        const Rgb& fg = kCgaColours[attribute & 0x0F];
        // Bit 7, the blink bit, is masked off: attribute 9Eh draws colour 14 on colour 1.
        const Rgb& bg = kCgaColours[(attribute >> 4) & 0x07];
        const uint8_t* glyph = Glyph8x8(static_cast<uint8_t>(cell));
        for (int line = 0; line < 8; ++line) {
          for (int bit = 0; bit < 8; ++bit) {
            // Bit 7 of a glyph byte is its leftmost dot.
            Put(image, column * 8 + bit, row * 8 + line, (glyph[line] & (0x80 >> bit)) ? fg : bg);
          }
        }
      }
    }
    return image;
  }
  image.width = info.PixelWidth();
  image.height = info.PixelHeight();
  image.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
  Rgb colours[4];
  if (info.bits_per_pixel == 2) {
    MediumPalette(m, mode, colours);
  } else {
    // Two colours: black and, at 640x200, the palette byte's colour.
    colours[0] = kCgaColours[0];
    colours[1] = mode == 6 ? kCgaColours[m.Read(kBiosDataSegment, bda::kCrtPalette) & 0x0F] : kCgaColours[15];
  }
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The mask keeps the index inside the four entries of colours.
      Put(image, x, y, colours[VideoReadPixel(m, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) & 3]);
    }
  }
  return image;
}

std::string WriteScreenDump(const AddressSpace& m, const std::string& path) {
  if (EndsWithPng(path)) return WritePng(ScreenDumpImage(m), path);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::strerror(errno);
  std::string text = ScreenDumpText(m);
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose stands first in the condition so that the file is closed even after a short write.
  if (std::fclose(file) != 0 || !written) return std::strerror(errno);
  return "";
}

}  // namespace zz::platform
