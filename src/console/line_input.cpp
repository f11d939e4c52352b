#include "console/line_input.h"

#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "console/edit_line.h"
#include "console/keyboard.h"
#include "core/data_area.h"
#include "core/interpreter.h"
#include "core/lister.h"
#include "core/program_store.h"
#include "core/run_control.h"
#include "core/startup.h"
#include "core/subsystem_hooks.h"
#include "platform/host_io.h"
#include "screen/text_cursor.h"

namespace zz::console {

namespace {

constexpr size_t kMaxLine = 255;

void StoreLine(Interpreter& in, const std::string& line) {
  size_t n = std::min(line.size(), kMaxLine);
  std::memcpy(in.data + core::layout::kLineBuffer, line.data(), n);
  in.data[core::layout::kLineBuffer + n] = 0;
}

// Trailing blanks, and line feeds followed only by blanks, are not part of
// a typed program line.
void TrimDirectLine(std::string& line) {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\n')) --end;
  line.resize(end);
}

void WriteEditorInactive(Interpreter& in, uint8_t c) {
  bool active = in.console.editor_active;
  in.console.editor_active = false;
  ConsolePutChar(in, c);
  in.console.editor_active = active;
}

// After Enter: a redirected run records the entered line, the cursor goes
// past it and a new line starts. `on_screen`: the typing already stands on
// the screen, so the record goes to standard output only.
void FinishLine(Interpreter& in, LineInputMode mode, std::string& line, bool no_newline,
                bool on_screen) {
  ConsoleState& con = in.console;
  if (on_screen && con.display_on_terminal && !con.terminal_echoed && in.frontend == nullptr &&
      !in.output_redirected) {
    // A terminal without a frontend saw none of the typing: it gets the line.
    for (char c : line) {
      std::string_view glyph = c == '\n' ? std::string_view("\r\n") : Cp437Glyph(static_cast<uint8_t>(c));
      in.host.WriteOutput(reinterpret_cast<const uint8_t*>(glyph.data()), glyph.size());
    }
  }
  if (in.input_redirected || in.output_redirected) {
    if (on_screen) {
      if (in.output_redirected && in.frontend == nullptr) {
        for (char c : line) {
          if (c != 0) in.host.WriteOutput(reinterpret_cast<const uint8_t*>(&c), 1);
        }
      }
    } else {
      for (char c : line) WriteEditorInactive(in, static_cast<uint8_t>(c));
    }
  }
  if (mode == LineInputMode::Direct) TrimDirectLine(line);
  if (!no_newline) {
    // A line typed on the screen ends where its logical line ends, whatever
    // standard output is.
    if (!in.output_redirected || on_screen) MoveToLineEnd(in);
    WriteEditorInactive(in, 13);
    WriteEditorInactive(in, 10);
  }
  EditorReset(in);
  StoreLine(in, line);
  screen::ShowProgramCursor(in);
}

// Break or Ctrl-C while a line was wanted.
LineInputResult Interrupted(Interpreter& in, LineInputMode mode) {
  KeyboardReset(in);
  core::ResetSound(in);
  EditorReset(in);
  MoveToLineEnd(in);
  ConsolePutChar(in, 13);
  ConsolePutChar(in, 10);
  in.program.auto_on = false;
  StoreLine(in, std::string());
  screen::ShowProgramCursor(in);
  if (mode == LineInputMode::Direct) return LineInputResult::Interrupted;
  core::BreakStop(in);
}

LineInputResult ReadRedirected(Interpreter& in, LineInputMode mode, std::string& line,
                               bool no_newline) {
  for (;;) {
    if (KeyboardPoll(in, true)) return Interrupted(in, mode);
    int b = ReadRedirectedByte(in);
    if (b == platform::kInputInterrupted) continue;  // the poll finds the Break
    if (b < 0) {
      // A last line without its line end still counts as entered; the
      // next read then ends the interpreter.
      if (line.empty()) core::EndAsSystem(in);
      break;
    }
    uint8_t c = static_cast<uint8_t>(b);
    if (c == 13) break;
    if (c == 0 || c == 0xFE) continue;
    if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
  }
  in.console.edit_from_line_start = false;
  FinishLine(in, mode, line, no_newline, false);
  return LineInputResult::Entered;
}

// A terminal without a frontend: the host's own line editing reads the
// line, and the console takes it as typed at the cursor.
LineInputResult ReadTerminal(Interpreter& in, LineInputMode mode, std::string& line,
                             bool no_newline) {
  ConsoleState& con = in.console;
  con.edit_from_line_start = false;
  PrepareLineStart(in);
  if (mode != LineInputMode::Direct) SetInputStart(in);
  std::string typed;
  bool interrupted = false;
  if (!in.host.ReadTerminalLine(typed, interrupted)) core::EndAsSystem(in);
  if (interrupted || in.host.TakeInterrupt()) return Interrupted(in, mode);
  // The terminal showed the typing itself; the screen follows silently so
  // that text already on the line (an AUTO number) is part of it.
  con.terminal_echoed = true;
  con.editor_active = true;
  for (char c : Utf8ToCp437(typed)) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b >= 0x20 || b == '\t') ConsolePutChar(in, b);
  }
  line = mode == LineInputMode::Direct ? ReadLogicalLine(in, 0, 0)
                                       : ReadLogicalLine(in, con.input_start_row, con.input_start_column);
  con.editor_active = false;
  FinishLine(in, mode, line, no_newline, true);
  con.terminal_echoed = false;
  return LineInputResult::Entered;
}

// Editor code 1 at the Ok prompt: the line of the last error for editing,
// else the last direct statement typed again.
void Recall(Interpreter& in) {
  uint16_t number = in.ErrorLineNumber();
  if (number != core::kDirectModeLine && number != 0) {
    core::LineSearch found = core::FindLine(in, number, in.TextStart());
    if (found.found) {
      ConsolePutChar(in, kEditorPrefix);
      ConsolePutChar(in, 27);  // erase the logical line typed so far
      ShowLineForEditing(in, found.address);
      in.console.editor_active = true;
      MoveToLineStart(in);
      return;
    }
  }
  std::string text = core::ExpandLineText(in, core::layout::kCrunchBuffer);
  for (char c : text) ConsolePutChar(in, static_cast<uint8_t>(c));
}

// The full-screen editor: keys are typed at the cursor and the logical line
// is read back from the screen at Enter.
LineInputResult ReadKeys(Interpreter& in, LineInputMode mode, std::string& line, bool no_newline) {
  ConsoleState& con = in.console;
  if (con.edit_from_line_start) {
    MoveToLineStart(in);
  } else {
    PrepareLineStart(in);
  }
  con.editor_active = true;
  con.edit_from_line_start = false;
  if (mode != LineInputMode::Direct) SetInputStart(in);
  for (;;) {
    screen::ShowEditingCursor(in);
    std::optional<Key> key = ReadKey(in);
    if (!key) return Interrupted(in, mode);
    if (key->prefix == 0) {
      uint8_t c = key->code;
      if (c == 13) break;
      if (c == 3) return Interrupted(in, mode);
      if (c == 0xFE) continue;
      ConsolePutChar(in, c);
      continue;
    }
    if (key->prefix == kEditorPrefix) {
      uint8_t code = key->code;
      if (code == 0x0D) break;
      if (code == 1 && mode == LineInputMode::Direct) {
        Recall(in);
        continue;
      }
      ConsolePutChar(in, kEditorPrefix);
      ConsolePutChar(in, code);
      continue;
    }
    // Function keys without a soft-key text do nothing here.
    if (key->code >= 0x20 && key->code <= 0x40) continue;
    ConsolePutChar(in, key->prefix);
    ConsolePutChar(in, key->code);
  }
  uint8_t start_row = con.input_start_row;
  uint8_t start_column = con.input_start_column;
  line = mode == LineInputMode::Direct ? ReadLogicalLine(in, 0, 0)
                                       : ReadLogicalLine(in, start_row, start_column);
  con.editor_active = false;
  FinishLine(in, mode, line, no_newline, true);
  return LineInputResult::Entered;
}

}  // namespace

LineInputResult LineInput(Interpreter& in, LineInputMode mode, std::string& line, bool no_newline) {
  line.clear();
  if (in.streams.current_file != io::kConsoleStream) {
    // Lines come from a file only while a text program is loaded, which
    // does not exist yet.
    Fail(ErrorCode::AdvancedFeature);
  }
  if (mode == LineInputMode::Prompt) {
    ConsolePutChar(in, '?');
    ConsolePutChar(in, ' ');
  }
  if (in.input_redirected) return ReadRedirected(in, mode, line, no_newline);
  if (!in.setup.use_key_script && in.frontend == nullptr && in.host.InputIsTerminal()) {
    return ReadTerminal(in, mode, line, no_newline);
  }
  return ReadKeys(in, mode, line, no_newline);
}

}  // namespace zz::console
