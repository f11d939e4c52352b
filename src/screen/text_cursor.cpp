#include "screen/text_cursor.h"

#include <algorithm>

#include "console/console.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "platform/bios.h"
#include "screen/video_driver.h"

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

}  // namespace

void TextCursorInit(Interpreter& in) {
  TextCursorState& t = in.text_cursor;
  t = TextCursorState{};
  for (int kind = 1; kind <= 3; ++kind) {
    for (int mode = 0; mode < 4; ++mode) t.shapes[kind][mode] = kInitialShapes[kind - 1][mode];
  }
  // Kinds 2 and 3 draw solid blocks in the graphics modes.
  for (int kind = 2; kind <= 3; ++kind) {
    for (int mode = 0; mode < 4; ++mode) std::fill(std::begin(t.bitmaps[kind][mode]), std::end(t.bitmaps[kind][mode]), 0xFF);
  }
}

void ScreenShowCursor(Interpreter& in, int kind) {
  console::ConsoleState& con = in.console;
  con.cursor_kind = static_cast<uint8_t>(kind);
  console::SyncCursor(in);
  if (ScreenIsGraphics(in)) return;  // the graphics modes draw no hardware cursor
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
