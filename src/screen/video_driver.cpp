/*
 * Carries out the cell, window, colour and mode work of the layers above, mostly through the BIOS,
 * taking 1-based rows and columns and making them 0-based just before each call. Text goes to the
 * active page, which need not be the displayed one. Clearing and straight vertical moves share
 * ScrollActivePage and the current fill attribute; moves that change column copy cell by cell.
 * ScreenInit must run first, as it records the start-up mode that ScreenTerm restores. Two hooks
 * answer reads and writes of data-segment locations whose values live in the interpreter.
 */
#include "screen/video_driver.h"

#include <algorithm>

#include "console/console_size.h"
#include "console/keyboard.h"
#include "core/interpreter.h"
#include "core/subsystem_hooks.h"
#include "platform/bios.h"
#include "platform/screen_dump.h"
#include "screen/screen_modes.h"
#include "screen/text_cursor.h"

namespace zz::screen {

namespace {

constexpr int kLastRow = 25;

// Bounds use the adapter's width, not line_width, so cells to the right of a narrowed line can
// still be reached.
bool InScreen(const ScreenState& s, int row, int column) {
  return row >= 1 && row <= kLastRow && column >= 1 && column <= s.physical_width;
}

void WriteDataSegmentWord(Interpreter& in, uint16_t value) {
  // The word goes into segment 0, low byte first. ScreenInit puts the data segment there and
  // ScreenTerm sets it to 0.
  in.memory.Write(0, platform::kDataSegmentWordOffset, static_cast<uint8_t>(value));
  in.memory.Write(0, platform::kDataSegmentWordOffset + 1, static_cast<uint8_t>(value >> 8));
}

// Scrolls (or clears, lines 0) a rectangle of 1-based cells on the active
// page. The BIOS scrolls the page it believes is displayed, so for a hidden
// page the displayed page's start is replaced for the duration of the call.
void ScrollActivePage(Interpreter& in, bool up, int lines, int top, int left, int bottom, int right) {
  ScreenState& s = in.screen;
  // Clipping to the physical screen keeps the corner casts below in range; a rectangle left empty
  // by it is not passed to the BIOS.
  right = std::min<int>(right, s.physical_width);
  bottom = std::min(bottom, kLastRow);
  top = std::max(top, 1);
  left = std::max(left, 1);
  if (top > bottom || left > right) return;
  auto call = [&] {
    auto l = static_cast<uint8_t>(lines), t = static_cast<uint8_t>(top - 1), c = static_cast<uint8_t>(left - 1),
         b = static_cast<uint8_t>(bottom - 1), r = static_cast<uint8_t>(right - 1);
    if (up) {
      platform::VideoScrollUp(in.memory, l, t, c, b, r, s.fill_attribute);
    } else {
      platform::VideoScrollDown(in.memory, l, t, c, b, r, s.fill_attribute);
    }
  };
  // SCREEN holds both pages at 0 outside mode 0, so only text mode can have a hidden active page.
  if (s.mode != 0 || s.active_page == s.visual_page) {
    call();
    return;
  }
  uint16_t shown = platform::BiosDataWord(in.memory, platform::bda::kPageStart);
  // Pages lie 1000h bytes apart at 80 columns and 800h at 40, so page 2 starts at 2000h or 1000h.
  platform::SetBiosDataWord(in.memory, platform::bda::kPageStart,
                       static_cast<uint16_t>(s.active_page * (s.eighty_columns ? 0x1000 : 0x800)));
  call();
  // Put back, or the BIOS would go on taking the hidden page for the displayed one.
  platform::SetBiosDataWord(in.memory, platform::bda::kPageStart, shown);
}

// Copies one character cell (1-based) in a graphics mode: its pixel bytes
// on every scan line through the banked layout.
void CopyGraphicsCell(Interpreter& in, int from_row, int from_column, int to_row, int to_column) {
  platform::VideoModeInfo info = platform::VideoCurrentMode(in.memory);
  uint8_t* video = in.memory.Window(platform::kColourVideoSegment);
  int bytes = info.bits_per_pixel;  // 2 bytes a cell at 2 bits a pixel, else 1
  for (int line = 0; line < info.cell_height; ++line) {
    uint16_t from = static_cast<uint16_t>(
        platform::VideoRowOffset(info, static_cast<uint16_t>((from_row - 1) * info.cell_height + line)) +
        (from_column - 1) * bytes);
    uint16_t to = static_cast<uint16_t>(
        platform::VideoRowOffset(info, static_cast<uint16_t>((to_row - 1) * info.cell_height + line)) +
        (to_column - 1) * bytes);
    for (int i = 0; i < bytes; ++i) video[to + i] = video[from + i];
  }
}

}  // namespace

void ScreenInit(Interpreter& in) {
  ScreenState& s = in.screen;
  s = ScreenState{};
  // Read before the mode set below, or ScreenTerm would return to mode 3 instead of the mode found
  // at start-up.
  s.startup_bios_mode = FromBiosMode(platform::VideoGetMode(in.memory));
  WriteDataSegmentWord(in, platform::kDataSegment);
  s.bios_mode = 3;
  s.line_width = 80;
  platform::VideoSetMode(in.memory, 3);
  platform::VideoShowPage(in.memory, 0);
  s.text_foreground = 7;
  s.text_background = 0x80;
  s.graphics_foreground = 7;
  s.graphics_background = 0;
  s.eighty_columns = 1;
  s.physical_width = 80;
  ApplyTextAttribute(in);
  console::ConsoleSetSize(in, 80, 25);
  // Row 25 stays outside the window, yet ScreenClear with 0 still clears it.
  ScreenSetWindow(in, 1, 1, 24, 80);
  ScreenClear(in, 0);
  core::ResetGraphics(in);
}

void ScreenTerm(Interpreter& in) {
  ScreenState& s = in.screen;
  // The page as the interpreter leaves it, before the start-up mode returns;
  // a blinking cursor in its shown phase whenever the end came.
  SteadyGraphicsCursor(in);
  if (!in.setup.dump_screen.empty()) s.dump_error = platform::WriteScreenDump(in.memory, in.setup.dump_screen);
  WriteDataSegmentWord(in, 0);
  if (platform::VideoGetMode(in.memory) != ToBiosMode(s.startup_bios_mode)) {
    platform::VideoSetMode(in.memory, ToBiosMode(s.startup_bios_mode));
  }
  if (s.startup_bios_mode == 7) {
    platform::VideoSetCursorShape(in.memory, 11, 12);
  } else {
    platform::VideoSetCursorShape(in.memory, 6, 7);
  }
}

void ScreenSuspend(Interpreter& in) {
  // Only the cursor shape is given back here; the video mode and the pages stay as they are.
  platform::VideoSetCursorShape(in.memory, in.screen.startup_bios_mode == 7 ? 11 : 6,
                                in.screen.startup_bios_mode == 7 ? 12 : 7);
}

void ScreenResume(Interpreter& in) {
  ScreenState& s = in.screen;
  // The mode may have changed during the suspension. Setting it again starts on page 0, so both
  // page fields must follow.
  if (platform::VideoGetMode(in.memory) != ToBiosMode(s.bios_mode) && s.startup_bios_mode != 7) {
    platform::VideoSetMode(in.memory, ToBiosMode(s.bios_mode));
    s.active_page = 0;
    s.visual_page = 0;
  }
}

void ScreenWriteChar(Interpreter& in, int row, int column, uint8_t character) {
  ScreenState& s = in.screen;
  // Writes outside the screen are dropped silently; the two read functions answer a space and
  // attribute 0 there.
  if (!InScreen(s, row, column)) return;
  uint8_t attribute = s.text_attribute;
  if (s.mode != 0) {
    // The last row never draws with exclusive-or, so the key line stays
    // readable; FFh has a blank glyph that would read back as 0.
    if (character == 0xFF) character = ' ';
    if (row == kLastRow) attribute &= 0x7F;
  }
  platform::VideoWriteCellAt(in.memory, s.active_page, static_cast<uint8_t>(row - 1),
                             static_cast<uint8_t>(column - 1), character, attribute, 1);
}

uint8_t ScreenReadChar(Interpreter& in, int row, int column) {
  ScreenState& s = in.screen;
  if (!InScreen(s, row, column)) return ' ';
  // The cell word has the character in its low byte and the attribute in its high byte: 1741h
  // gives 41h here and 17h in ScreenReadAttr.
  uint8_t c = static_cast<uint8_t>(platform::VideoReadCellAt(
      in.memory, s.active_page, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1)));
  // In the graphics modes the BIOS returns 0 when no glyph matches the pixels; callers get a space
  // instead.
  return c == 0 ? ' ' : c;
}

uint8_t ScreenReadAttr(Interpreter& in, int row, int column) {
  ScreenState& s = in.screen;
  if (!InScreen(s, row, column)) return 0;
  return static_cast<uint8_t>(platform::VideoReadCellAt(in.memory, s.active_page, static_cast<uint8_t>(row - 1),
                                                         static_cast<uint8_t>(column - 1)) >>
                              8);
}

void ScreenMoveBlock(Interpreter& in, int source_row, int source_column, int dest_row, int dest_column,
                     int height, int width) {
  ScreenState& s = in.screen;
  if (height <= 0 || width <= 0) return;
  // A move straight up or down is one scroll over source and destination together. Rows 3 to 7
  // moved to row 2 scroll rows 2 to 7 up by one, and row 7 is left blank in the fill attribute, so
  // the vacated rows are cleared, unlike in the cell copy below.
  if (source_column == dest_column) {
    if (source_row == dest_row) return;
    int right = source_column + width - 1;
    if (source_row > dest_row) {
      ScrollActivePage(in, true, source_row - dest_row, dest_row, source_column, source_row + height - 1, right);
    } else {
      ScrollActivePage(in, false, dest_row - source_row, source_row, source_column, dest_row + height - 1, right);
    }
    return;
  }
  // A copy that changes column is skipped when it would start on the last row.
  if (dest_row == kLastRow) return;
  // Copy in the order that never overwrites a source cell not yet copied.
  bool rows_down = dest_row > source_row;
  bool columns_right = dest_column > source_column;
  // Moving columns 1 to 3 to columns 2 to 4 copies 3, 2, then 1; left to right, column 1 would be
  // copied over column 2 first and spread through the block. Rows follow the same rule.
  for (int i = 0; i < height; ++i) {
    int r = rows_down ? height - 1 - i : i;
    int from_row = source_row + r, to_row = dest_row + r;
    for (int j = 0; j < width; ++j) {
      int c = columns_right ? width - 1 - j : j;
      int from_column = source_column + c, to_column = dest_column + c;
      // Tested for each cell, so a block partly off the screen still has its visible part copied.
      if (!InScreen(s, from_row, from_column) || !InScreen(s, to_row, to_column)) continue;
      // A text cell carries its attribute along. In the graphics modes the colours are in the
      // pixels, so raw bytes are copied and no character has to be recognised.
      if (s.mode == 0) {
        uint16_t cell = platform::VideoReadCellAt(in.memory, s.active_page, static_cast<uint8_t>(from_row - 1),
                                                  static_cast<uint8_t>(from_column - 1));
        platform::VideoWriteCellAt(in.memory, s.active_page, static_cast<uint8_t>(to_row - 1),
                                   static_cast<uint8_t>(to_column - 1), static_cast<uint8_t>(cell),
                                   static_cast<uint8_t>(cell >> 8), 1);
      } else {
        CopyGraphicsCell(in, from_row, from_column, to_row, to_column);
      }
    }
  }
}

void ScreenClear(Interpreter& in, int area) {
  ScreenState& s = in.screen;
  // Area 1 is the graphics viewport, which StatementCls clears through GraphicsClearViewport.
  if (area == 1) return;
  if (area == 0) {
    ScrollActivePage(in, true, 0, 1, 1, kLastRow, s.physical_width);
    return;
  }
  ScrollActivePage(in, true, 0, s.window_top, s.window_left, s.window_top + s.window_height - 1,
                   s.window_left + s.window_width - 1);
}

void ScreenClearRow(Interpreter& in, int row, int first_column) {
  // Clears from first_column to the end of the logical line; a first column beyond that clears
  // nothing.
  ScrollActivePage(in, true, 0, row, first_column, row, in.screen.line_width);
}

void ScreenSetWindow(Interpreter& in, int top, int left, int height, int width) {
  ScreenState& s = in.screen;
  // The values are narrowed to bytes without a check; ScrollActivePage clips the window when it is
  // cleared.
  s.window_top = static_cast<uint8_t>(top);
  s.window_left = static_cast<uint8_t>(left);
  s.window_height = static_cast<uint8_t>(height);
  s.window_width = static_cast<uint8_t>(width);
}

void ScreenGetSize(Interpreter& in, int& line_width, int& rows) {
  line_width = in.screen.line_width;
  rows = in.screen.rows;
}

void ScreenGetMaxXY(Interpreter& in, int& max_x, int& max_y) {
  // Both limits are 0 in text mode, where FullModeSet finds no pixels to address.
  max_x = in.screen.max_x;
  max_y = in.screen.max_y;
}

void ScreenGetColours(Interpreter& in, ColourPair pair, uint8_t& foreground, uint8_t& background) {
  const ScreenState& s = in.screen;
  if (pair == ColourPair::Graphics) {
    foreground = s.graphics_foreground;
    background = s.graphics_background;
  } else {
    foreground = s.text_foreground;
    background = s.text_background;
  }
}

void ScreenSetColours(Interpreter& in, ColourPair pair, uint8_t foreground, uint8_t background) {
  ScreenState& s = in.screen;
  if (pair == ColourPair::Graphics) {
    s.graphics_foreground = foreground;
    s.graphics_background = background;
    return;
  }
  s.text_foreground = foreground;
  s.text_background = background;
  // Writing characters uses the stored attribute, not the pair, so a new text pair has no effect
  // until this runs.
  ApplyTextAttribute(in);
}

bool ScreenIsGraphics(Interpreter& in) { return in.screen.mode != 0; }

namespace {

// CurrentLine, TextStart, ErrorLineNumber and VariableStart: the
// compatibility locations that are bytes of the DataArea itself.
bool IsPointerByte(uint16_t offset) {
  // Each location is a word, listed as two adjacent offsets so that its low and high bytes can be
  // reached separately.
  switch (offset) {
    case 0x2E:
    case 0x2F:
    case 0x30:
    case 0x31:
    case 0x347:
    case 0x348:
    case 0x358:
    case 0x359:
      return true;
    default:
      return false;
  }
}

constexpr uint16_t kKeyWaitingOffset = 0x6A;

}  // namespace

bool PeekHook(Interpreter& in, uint16_t segment, uint16_t offset, uint8_t& value) {
  // False tells the caller that the location is not handled here, and value is left untouched.
  if (segment != platform::kDataSegment) return false;
  if (offset == kKeyWaitingOffset) {
    // Worked out at the moment of reading, so the answer follows the keyboard and not a stored
    // byte.
    value = console::KeyWaiting(in) ? 1 : 0;
    return true;
  }
  if (!IsPointerByte(offset)) return false;
  value = in.data[offset];
  return true;
}

bool PokeHook(Interpreter& in, uint16_t segment, uint16_t offset, uint8_t value) {
  if (segment != platform::kDataSegment) return false;
  if (offset == kKeyWaitingOffset) {
    // Writing 0 discards waiting keys, both in the interpreter's keyboard state and in the BIOS
    // buffer. Other values change nothing but still count as handled.
    if (value == 0) {
      console::KeyboardReset(in);
      platform::KeyboardBufferClear(in.memory);
    }
    return true;
  }
  if (!IsPointerByte(offset)) return false;
  // Writes straight into the interpreter's own data area, so a program that sets one byte of a
  // pair changes the live word at once.
  in.data[offset] = value;
  return true;
}

}  // namespace zz::screen
