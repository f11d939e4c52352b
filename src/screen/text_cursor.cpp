#include "screen/text_cursor.h"

#include <algorithm>

#include "console/console.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "platform/bios.h"
#include "screen/video_driver.h"
#include "sound_events/sound_engine.h"

namespace zz::screen {

namespace {

// Start, stop and enable of kinds 1 to 3 in modes 0 to 3.
constexpr CursorShape kInitialShapes[3][4] = {
    {{3, 7, 1}, {5, 7, 3}, {5, 7, 3}, {12, 15, 3}},
    {{6, 7, 1}, {7, 7, 6}, {6, 7, 6}, {13, 15, 6}},
    {{0, 7, 0}, {0, 7, 0}, {0, 7, 0}, {0, 15, 0}},
};

// Largest stop line and highest bitmap byte of the graphics modes 1 to 3.
constexpr uint8_t kLargestStop[4] = {31, 7, 7, 15};
constexpr uint8_t kHighestBitmapByte[4] = {0, 15, 7, 15};

int Mode(Interpreter& in) { return std::min<int>(in.screen.mode, 3); }

// Combines the cursor bitmap of a kind into the cell by exclusive-or, one
// byte (mode 1: two bytes) per scan line from `start` to `stop`.
void CombineGraphicsCursor(Interpreter& in, const TextCursorState& t, int kind, int mode, int row,
                           int column, int start, int stop) {
  int cell_height = mode == 3 ? 16 : 8;
  int x0 = (column - 1) * 8;
  for (int line = start; line <= stop; ++line) {
    int y = (row - 1) * cell_height + line;
    if (mode == 1) {
      if (2 * line + 1 > 15) break;
      unsigned bits = (t.bitmaps[kind][mode][2 * line] << 8) | t.bitmaps[kind][mode][2 * line + 1];
      for (int px = 0; px < 8; ++px) {
        uint8_t value = static_cast<uint8_t>((bits >> (14 - 2 * px)) & 3);
        if (value != 0) {
          platform::VideoWritePixel(in.memory, static_cast<uint16_t>(x0 + px), static_cast<uint16_t>(y),
                                    static_cast<uint8_t>(0x80 | value));
        }
      }
    } else {
      if (line > 15) break;
      uint8_t bits = t.bitmaps[kind][mode][line];
      for (int px = 0; px < 8; ++px) {
        if ((bits >> (7 - px)) & 1) {
          platform::VideoWritePixel(in.memory, static_cast<uint16_t>(x0 + px), static_cast<uint16_t>(y), 0x81);
        }
      }
    }
  }
}

void CombineDrawn(Interpreter& in) {
  TextCursorState& t = in.text_cursor;
  CombineGraphicsCursor(in, t, t.drawn_kind, t.drawn_mode, t.drawn_row, t.drawn_column, t.drawn_start,
                        t.drawn_stop);
  t.visible = !t.visible;
}

// Places the cursor of a kind. An enable value of 1 is a steady cursor;
// 2 or more blink with that period in ticks, starting shown, so that a
// cursor moved at every keystroke stays in sight while one types.
void DrawGraphicsCursor(Interpreter& in, int kind) {
  TextCursorState& t = in.text_cursor;
  int mode = Mode(in);
  const CursorShape& shape = t.shapes[kind][mode];
  if (shape.enable == 0 || shape.stop < shape.start) return;
  const console::ConsoleState& con = in.console;
  t.drawn = true;
  t.visible = false;
  t.drawn_kind = static_cast<uint8_t>(kind);
  t.drawn_mode = static_cast<uint8_t>(mode);
  t.drawn_row = static_cast<uint8_t>(con.cursor_row);
  t.drawn_column = static_cast<uint8_t>(std::min<int>(con.cursor_column, con.width));
  t.drawn_start = shape.start;
  t.drawn_stop = shape.stop;
  CombineDrawn(in);
  t.blink_period = shape.enable >= 2 ? shape.enable : 0;
  t.blink_left = t.blink_period;
  if (t.blink_period != 0) sound_events::WantTicks(in);
}

}  // namespace

void TextCursorInit(Interpreter& in) {
  TextCursorState& t = in.text_cursor;
  t = TextCursorState{};
  for (int kind = 1; kind <= 3; ++kind) {
    for (int mode = 0; mode < 4; ++mode) t.shapes[kind][mode] = kInitialShapes[kind - 1][mode];
  }
  // Kinds 2 and 3 draw solid blocks in the graphics modes, kind 1 a wedge
  // at the bottom left of the cell.
  for (int kind = 2; kind <= 3; ++kind) {
    for (int mode = 0; mode < 4; ++mode) std::fill(std::begin(t.bitmaps[kind][mode]), std::end(t.bitmaps[kind][mode]), 0xFF);
  }
  const uint8_t wedge1[] = {0xC0, 0x00, 0xF0, 0x00, 0xFC, 0x00};
  std::copy(std::begin(wedge1), std::end(wedge1), t.bitmaps[1][1] + 10);
  const uint8_t wedge2[] = {0x80, 0xC0, 0xE0};
  std::copy(std::begin(wedge2), std::end(wedge2), t.bitmaps[1][2] + 5);
  const uint8_t wedge3[] = {0x80, 0xC0, 0xE0, 0xF0};
  std::copy(std::begin(wedge3), std::end(wedge3), t.bitmaps[1][3] + 12);
}

void RemoveGraphicsCursor(Interpreter& in) {
  TextCursorState& t = in.text_cursor;
  if (!t.drawn) return;
  // Blinking stops first, so that no tick combines it after this.
  t.drawn = false;
  t.blink_period = 0;
  // A mode set since then has cleared the screen and the cursor with it.
  if (!t.visible || t.drawn_mode != Mode(in) || !ScreenIsGraphics(in)) {
    t.visible = false;
    return;
  }
  CombineDrawn(in);
}

void GraphicsCursorTick(Interpreter& in) {
  TextCursorState& t = in.text_cursor;
  if (t.blink_period == 0 || --t.blink_left != 0) return;
  t.blink_left = t.blink_period;
  if (t.drawn && t.drawn_mode == Mode(in) && ScreenIsGraphics(in)) CombineDrawn(in);
}

bool GraphicsCursorBlinking(const Interpreter& in) { return in.text_cursor.blink_period != 0; }

void SteadyGraphicsCursor(Interpreter& in) {
  TextCursorState& t = in.text_cursor;
  if (t.blink_period == 0) return;
  t.blink_period = 0;
  if (t.drawn && !t.visible && t.drawn_mode == Mode(in) && ScreenIsGraphics(in)) CombineDrawn(in);
}

void ScreenShowCursor(Interpreter& in, int kind) {
  console::ConsoleState& con = in.console;
  console::SyncCursor(in);
  if (ScreenIsGraphics(in)) {
    // The graphics modes have no hardware cursor: it is drawn into the
    // cell, and blinks by the timer tick.
    RemoveGraphicsCursor(in);
    if (kind != 0 && !con.hidden) DrawGraphicsCursor(in, kind);
    return;
  }
  const TextCursorState& t = in.text_cursor;
  uint8_t start = 15, stop = 0;  // hidden
  if (kind == 1 || kind == 2) {
    if (t.shapes[2][0].enable != 0) {
      start = t.shapes[kind][0].start;
      stop = t.shapes[kind][0].stop;
    }
  } else if (kind == 3 && t.shapes[3][0].enable != 0) {
    start = t.shapes[3][0].start;
    stop = t.shapes[3][0].stop;
  }
  if (in.screen.visual_page == in.screen.active_page) {
    platform::VideoSetCursorShape(in.memory, start, stop);
  }
}

void ShowEditingCursor(Interpreter& in) { ScreenShowCursor(in, in.console.insert_mode ? 1 : 2); }

void ShowProgramCursor(Interpreter& in) { ScreenShowCursor(in, 3); }

void SetCursorArguments(Interpreter& in, int cursor, int start, int stop) {
  RemoveGraphicsCursor(in);
  TextCursorState& t = in.text_cursor;
  int mode = Mode(in);
  bool graphics = ScreenIsGraphics(in) && mode != 0;
  if (graphics && cursor > 10) Fail(ErrorCode::IllegalFunctionCall);
  // Check everything first: a rejected statement changes nothing.
  enum class Change { None, KindsTwoAndThree, KindThree, Bitmap } change = Change::None;
  if (start >= 0) {
    int last = stop >= 0 ? stop : start;
    if (graphics && start >= 50) {
      if (stop < 0) Fail(ErrorCode::IllegalFunctionCall);
      int index = start - 50 < 50 ? start - 50 : start - 100;
      if (index < 0 || index > kHighestBitmapByte[mode]) Fail(ErrorCode::IllegalFunctionCall);
      change = Change::Bitmap;
    } else {
      int s = start, e = last;
      change = Change::KindsTwoAndThree;
      if (start > 31) {
        s &= 31;
        e &= 31;
        change = Change::KindThree;
      }
      if (graphics && (s > e || e > kLargestStop[mode])) Fail(ErrorCode::IllegalFunctionCall);
    }
  }
  if (cursor == 0) {
    t.shapes[3][mode].enable = 0;
  } else if (cursor > 0 && (!graphics || start < 0 || start <= 48)) {
    t.shapes[3][mode].enable = static_cast<uint8_t>(cursor);
  }
  int last = stop >= 0 ? stop : start;
  switch (change) {
    case Change::None:
      break;
    case Change::KindsTwoAndThree:
      for (int kind : {2, 3}) {
        t.shapes[kind][mode].start = static_cast<uint8_t>(start);
        t.shapes[kind][mode].stop = static_cast<uint8_t>(last);
      }
      break;
    case Change::KindThree:
      t.shapes[3][mode].start = static_cast<uint8_t>(start & 31);
      t.shapes[3][mode].stop = static_cast<uint8_t>(last & 31);
      break;
    case Change::Bitmap:
      if (start - 50 < 50) {
        t.bitmaps[2][mode][start - 50] = static_cast<uint8_t>(stop);
      } else {
        t.bitmaps[3][mode][start - 100] = static_cast<uint8_t>(stop);
      }
      break;
  }
}

}  // namespace zz::screen
