#include "io/console_devices.h"

#include <algorithm>

#include "console/console.h"
#include "console/key_functions.h"
#include "console/keyboard.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "io/fcb.h"
#include "io/file_table.h"
#include "platform/host_io.h"
#include "screen/video_driver.h"

namespace zz::io {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

void NothingToClose(Interpreter&, uint16_t) {}

// EOF(0): redirected standard input is at its end once a byte read ahead
// is not there; typed input never ends. A KYBD: file ends at a plain
// Ctrl-Z, which it waits for without taking.
bool KeyboardEndOfFile(Interpreter& in, uint16_t block) {
  if (block != 0) return console::PeekKeyboard(in, true) == 26;
  if (!in.input_redirected) return false;
  console::KeyboardState& kb = in.keyboard;
  if (kb.held_input_byte >= 0) return false;
  int b = in.host.ReadInputByte();
  if (b == platform::kInputInterrupted) return false;  // not known yet; Break comes first
  if (b < 0) return true;
  kb.held_input_byte = b;
  return false;
}

// LOC of KYBD:: 0 when no key waits, 2 for a waiting Ctrl-Z, else 1.
uint16_t KeyboardPosition(Interpreter& in, uint16_t block) {
  if (block == 0) Fail(ErrorCode::BadFileMode);
  int k = console::PeekKeyboard(in, false);
  return k < 0 ? 0 : k == 26 ? 2 : 1;
}

// LOF of KYBD:: room for a key, 1 when none waits.
uint32_t KeyboardLength(Interpreter& in, uint16_t block) {
  if (block == 0) Fail(ErrorCode::BadFileMode);
  return console::PeekKeyboard(in, false) < 0 ? 1 : 0;
}

int KeyboardRead(Interpreter& in, uint16_t block) {
  if (block == 0) return console::ReadConsoleCharacter(in);
  int c = console::ReadKeyboardFileCharacter(in);
  return c < 0 ? kEndOfData : c;
}

// SCRN: and KYBD: share the SCRN: width; unless it is 255 the screen takes
// it too.
void ScreenSetWidth(Interpreter& in, uint8_t, uint8_t width) {
  if (width != 255) screen::ScreenWidth(in, true, width, false, 0);
  in.console.scrn_width = width;
}

void ConsSetWidth(Interpreter&, uint8_t, uint8_t) { Fail(ErrorCode::BadFileMode); }

uint16_t OpenDeviceBlock(Interpreter& in, const OpenRequest& request, uint8_t mode, uint8_t width,
                         uint8_t column) {
  uint16_t block = AllocateBlock(in, request.file_number, fcb::kDeviceBlockSize);
  InitialiseBlock(in, block, request.device_number, width, column);
  Fcb(in, block).Byte(fcb::kMode) = mode;
  FinishOpen(in, block);
  return block;
}

uint16_t KeyboardOpen(Interpreter& in, const OpenRequest& request) {
  if (request.mode != kModeInput && request.mode != kModeRandom) Fail(ErrorCode::BadFileMode);
  return OpenDeviceBlock(in, request, kModeInput, 255, 0);
}

uint16_t ScreenOpen(Interpreter& in, const OpenRequest& request) {
  if (request.mode != kModeOutput && request.mode != kModeAppend) Fail(ErrorCode::BadFileMode);
  return OpenDeviceBlock(in, request, kModeOutput, in.console.scrn_width,
                         ConsoleStreamColumn(in, 0));
}

uint16_t ConsOpen(Interpreter& in, const OpenRequest& request) {
  if (request.mode != kModeOutput && request.mode != kModeAppend) Fail(ErrorCode::BadFileMode);
  return OpenDeviceBlock(in, request, kModeOutput, 255, 0);
}

// A SCRN: file wraps at its own width: a character that would land beyond
// it (but still on the screen) starts a new line first.
void ScreenWrite(Interpreter& in, uint16_t block, uint8_t c) {
  if (c != kCarriageReturn) {
    uint8_t width = Fcb(in, block).Byte(fcb::kWidth);
    int column = in.console.cursor_column;
    if (width != 255 && column > width && column <= in.console.width) {
      ConsoleStreamWrite(in, 0, kCarriageReturn);
      ConsoleStreamWrite(in, 0, kLineFeed);
    }
  }
  ConsoleStreamWrite(in, 0, c);
}

// CONS: writes straight to the host's console: standard output when that is
// redirected, else the screen as the BIOS teletype would show it.
void ConsWrite(Interpreter& in, uint16_t, uint8_t c) {
  if (c == 0xFF) return;
  if (in.output_redirected && in.frontend == nullptr) {
    in.host.WriteOutput(&c, 1);
    return;
  }
  console::ConsolePutChar(in, c);
}

uint8_t ConsColumn(Interpreter&, uint16_t) { return 0; }
uint8_t ConsWidth(Interpreter&, uint16_t) { return 255; }

}  // namespace

uint8_t ConsoleStreamColumn(Interpreter& in, uint16_t) {
  const console::ConsoleState& con = in.console;
  int column = con.cursor_column - 1;
  return static_cast<uint8_t>(std::min(column, con.width - 1));
}

uint8_t ConsoleStreamWidth(Interpreter& in, uint16_t) { return in.console.width; }

const DeviceOps kKeyboardDeviceOps{
    KeyboardEndOfFile, KeyboardPosition,   KeyboardLength,      NothingToClose, ScreenSetWidth,
    nullptr,           KeyboardOpen,       KeyboardRead,        ConsoleStreamWrite,
    ConsoleStreamColumn, ConsoleStreamWidth, BlockReadByCharacters, BlockWriteByCharacters,
};

const DeviceOps kScreenDeviceOps{
    nullptr,     nullptr,   nullptr,     NothingToClose, ScreenSetWidth,
    nullptr,     ScreenOpen, nullptr,    ScreenWrite,    ConsoleStreamColumn,
    ConsoleStreamWidth, BlockReadByCharacters, BlockWriteByCharacters,
};

const DeviceOps kConsDeviceOps{
    nullptr, nullptr,  nullptr, NothingToClose, ConsSetWidth, nullptr, ConsOpen,
    nullptr, ConsWrite, ConsColumn, ConsWidth, BlockReadByCharacters, BlockWriteByCharacters,
};

}  // namespace zz::io
