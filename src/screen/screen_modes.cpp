/*
 * Turns a chosen screen mode into the state that the rest of the screen code runs on.
 * ResetColourPairs picks the mode's default pairs, ApplyTextAttribute folds the text pair into one
 * attribute and one fill byte, and FullModeSet derives widths and pixel limits, switches the
 * adapter if needed, then resizes the console and clears. They share in.screen, so mode, BIOS mode
 * and line width must be stored there before FullModeSet is called.
 */
#include "screen/screen_modes.h"

#include "console/console_size.h"
#include "core/interpreter.h"
#include "core/subsystem_hooks.h"
#include "platform/bios.h"

namespace zz::screen {

namespace {

struct ModeDefaults {
  uint8_t graphics_foreground, graphics_background, text_foreground, text_background;
};
constexpr ModeDefaults kDefaults[4] = {{0, 0, 7, 0x80}, {3, 0, 3, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}};

}  // namespace

uint8_t ToBiosMode(uint8_t stored) { return stored == 8 ? 0x40 : stored; }
uint8_t FromBiosMode(uint8_t bios) { return bios == 0x40 ? 8 : bios; }

uint8_t PhysicalWidthOf(uint8_t stored_bios_mode) {
  switch (stored_bios_mode) {
    case 0:
    case 1:
    case 4:
    case 5:
      return 40;
    default:
      return 80;
  }
}

void ResetColourPairs(Interpreter& in) {
  ScreenState& s = in.screen;
  const ModeDefaults& d = kDefaults[s.mode & 3];
  s.graphics_foreground = d.graphics_foreground;
  s.graphics_background = d.graphics_background;
  s.text_foreground = d.text_foreground;
  s.text_background = d.text_background;
}

void ApplyTextAttribute(Interpreter& in) {
  ScreenState& s = in.screen;
  uint8_t f = s.text_foreground, b = s.text_background;
  uint8_t attribute = 0, fill = 0;
  switch (s.mode) {
    case 0:
      if (b & 0x80) {
        // Bit 4 of the foreground becomes the blink bit and the background keeps three bits:
        // foreground 31 with background 81h gives 80h | 10h | 0Fh = 9Fh.
        attribute = static_cast<uint8_t>(((f & 0x10) ? 0x80 : 0) | ((b & 7) << 4) | (f & 15));
      } else {
        // Only while the function-key line is drawn: reverse or normal.
        attribute = (f & 0x7F) == 0 ? 0x70 : 0x07;
      }
      fill = attribute;
      break;
    case 1:
      if (b == 0) {
        attribute = f & 3;
      } else {
        // Backgrounds 1 and 2 give colours 2 and 3; 3 would give 4, past the two-bit range, and
        // goes back to 1.
        attribute = static_cast<uint8_t>((b & 3) + 1);
        if (attribute == 4) attribute = 1;
      }
      if (f > 3) attribute |= 0x80;
      break;
    case 2:
      attribute = 1;
      if (f > 0) attribute |= 0x80;
      break;
    default:
      attribute = f & 1;
      fill = (f & 1) ? 0x00 : 0xFF;
      if (f > 1) attribute |= 0x80;
      break;
  }
  s.text_attribute = attribute;
  s.fill_attribute = fill;
}

void FullModeSet(Interpreter& in) {
  ScreenState& s = in.screen;
  s.eighty_columns = s.line_width != 40 ? 1 : 0;
  // Must come before ScreenClear, which paints with the fill attribute computed here.
  ApplyTextAttribute(in);
  platform::VideoModeInfo info = platform::VideoModeOf(ToBiosMode(s.bios_mode));
  s.physical_width = info.columns;
  if (info.graphics) {
    s.bits_per_pixel = info.bits_per_pixel;
    s.banks = info.banks;
    s.bank_wrap = static_cast<uint16_t>(info.banks * 0x2000);
    s.max_x = static_cast<uint16_t>(info.PixelWidth() - 1);
    s.max_y = static_cast<uint16_t>(info.PixelHeight() - 1);
  } else {
    s.bits_per_pixel = 0;
    s.banks = 0;
    s.bank_wrap = 0;
    s.max_x = 0;
    s.max_y = 0;
  }
  // The adapter is set only on a real change, so the current pages survive when just the line
  // width differs.
  if (platform::VideoGetMode(in.memory) != ToBiosMode(s.bios_mode)) {
    platform::VideoSetMode(in.memory, ToBiosMode(s.bios_mode));
    s.active_page = 0;
    s.visual_page = 0;
  }
  console::ConsoleSetSize(in, s.line_width, 25);
  ScreenSetWindow(in, 1, 1, 24, s.line_width);
  ScreenClear(in, 2);
  core::ResetGraphics(in);
}

}  // namespace zz::screen
