/*
 * Takes the interpreter from cleared memory to the point where direct mode or a named program can
 * run. Startup prepares screen, keyboard and sound, sets a provisional stack, and then parses the
 * command tail into in.options. LayOutMemory turns those options into the memory pointers, so
 * parsing has to come first, and the file table, the empty program and the run-time reset follow
 * once the layout is fixed. A BasicError raised on the way goes to HandleError.
 */
#include "core/startup.h"

#include <cstring>

#include "console/console.h"
#include "console/keyboard.h"
#include "core/control_stack.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/program_store.h"
#include "core/run_control.h"
#include "core/tokenizer.h"
#include "io/file_table.h"
#include "core/machine_access.h"
#include "io/program_files.h"
#include "io/stream.h"
#include "numeric/number_text.h"
#include "platform/bios.h"
#include "screen/text_cursor.h"
#include "screen/video_driver.h"
#include "sound_events/sound_engine.h"

namespace zz::core {

namespace {

// Bytes each file block takes besides its record; LayOutMemory reserves files + 1 such blocks when
// static_files is set.
constexpr uint32_t kFileBlockSize = 194;

// The initial soft-key texts (a carriage return enters the line at once).
constexpr const char* kSoftKeyTexts[layout::kSoftKeyCount] = {
    "LIST ", "RUN\r", "LOAD\"", "SAVE\"", "FILES\"", "SYSTEM", "GOSUB ", "RETURN ",
    "KEY OFF\r", "SCREEN 0,0,0\r",
};

// Scans the command tail with the rules of the character fetch: blanks,
// tabs and line feeds between items are skipped.
class TailScanner {
 public:
  explicit TailScanner(std::string text) : text_(std::move(text)) {}
  // Peek itself moves past the blanks, so pos() is on an item only after a Peek. The end of the
  // text reads as a zero character.
  char Peek() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n')) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void Take() { ++pos_; }
  const std::string& text() const { return text_; }
  size_t pos() const { return pos_; }
  void Skip(size_t n) { pos_ += n; }

 private:
  std::string text_;
  size_t pos_ = 0;
};

// An option value: decimal up to 65529, or an "&H" / "&O" / "&" constant.
uint16_t ReadOptionValue(TailScanner& s) {
  // This Peek has to come first: rest and size below are taken from the position it leaves.
  char c = s.Peek();
  const auto* rest = reinterpret_cast<const uint8_t*>(s.text().data() + s.pos());
  size_t size = s.text().size() - s.pos();
  if (c == '&') {
    num::ReadResult r = num::ReadRadixConstant(rest, size);
    if (r.error != 0) throw BasicError(static_cast<uint8_t>(r.error));
    s.Skip(r.length);
    return static_cast<uint16_t>(r.value.i);
  }
  if (c < '0' || c > '9') Fail(ErrorCode::SyntaxError);
  uint16_t value;
  bool overflowed;
  size_t n = ReadLineNumberText(std::string_view(s.text()).substr(s.pos()), value, overflowed);
  // For 65530 the reader stops after 6553 and sets overflowed; the option is then refused rather
  // than taken as 6553.
  if (overflowed) Fail(ErrorCode::SyntaxError);
  s.Skip(n);
  return value;
}

void ParseOptions(Interpreter& in, const std::string& text) {
  StartupOptions& o = in.options;
  TailScanner s(text);
  while (s.Peek() != '\0') {
    if (s.Peek() != in.options.switch_character) Fail(ErrorCode::SyntaxError);
    s.Take();
    char letter = s.Peek();
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    s.Take();
    auto value = [&s]() -> uint16_t {
      // The colon is optional, so S:128 and S128 both give 128.
      if (s.Peek() == ':') s.Take();
      return ReadOptionValue(s);
    };
    switch (letter) {
      case 'S':
        o.record_size = value();
        break;
      case 'F':
        o.files = static_cast<uint8_t>(value());
        break;
      case 'C':
        o.com_buffer_size = value();
        break;
      case 'I':
        o.static_files = true;
        break;
      case 'D':
        o.double_math = true;
        break;
      case 'M': {
        // Either value may be left out, but not both: M:60000 sets only the top, M:,4096 only the
        // block size, and M:60000,4096 sets both. M alone is a syntax error, because
        // ReadOptionValue finds no digit.
        if (s.Peek() == ':') s.Take();
        if (s.Peek() != ',') {
          o.memory_top = ReadOptionValue(s);
          o.memory_top_given = true;
        }
        if (s.Peek() == ',') {
          s.Take();
          o.memory_block_paragraphs = ReadOptionValue(s);
          o.memory_block_given = true;
        }
        break;
      }
      default:
        Fail(ErrorCode::SyntaxError);
    }
    char next = s.Peek();
    // Options may follow each other with or without blanks, but a stray word after one is an
    // error.
    if (next != '\0' && next != in.options.switch_character) Fail(ErrorCode::SyntaxError);
  }
}

void ParseCommandTail(Interpreter& in, const std::vector<std::string>& tail) {
  size_t first_option = 0;
  if (!tail.empty() && !tail[0].empty() && tail[0][0] != in.options.switch_character) {
    // The host hands the program name over whole, whatever it contains.
    in.options.program_name = tail[0];
    first_option = 1;
  }
  std::string options;
  for (size_t i = first_option; i < tail.size(); ++i) {
    // The scanner skips these blanks, so an option split over two arguments, such as S: and 128,
    // still reads as one.
    if (!options.empty()) options += ' ';
    options += tail[i];
  }
  ParseOptions(in, options);
}

void InitialiseFixedArea(Interpreter& in) {
  std::memset(in.data, 0, layout::kInitialTextStart + 1);
  for (uint16_t k = 0; k < layout::kSoftKeyCount; ++k) {
    // Copies at most one byte less than the slot, so the slot's last byte keeps the zero from the
    // memset and ends the text.
    std::strncpy(reinterpret_cast<char*>(in.data + layout::kSoftKeys + k * layout::kSoftKeySlot),
                 kSoftKeyTexts[k], layout::kSoftKeySlot - 1);
  }
  in.data[layout::kConstantMarker] = token::kCachedMarker;
  in.data[layout::kConstantMarker + 1] = token::kResumeMarker;
  in.data[layout::kCrunchColon] = ':';
}

// Places the program text, string space and the stack.
void LayOutMemory(Interpreter& in) {
  StartupOptions& o = in.options;
  uint32_t text_start = layout::kInitialTextStart;
  if (o.static_files) {
    // Worked out in 32 bits so that large options cannot wrap before the range check. A record
    // size of 128 with 3 files gives (128 + 194) * 4 = 1288 bytes, placed between the fixed area
    // and the program text.
    uint32_t block = (uint32_t{o.record_size} + kFileBlockSize) * (uint32_t{o.files} + 1);
    if (block > 0xFFFF || text_start + block > 0xFFFF) Fail(ErrorCode::OutOfMemory);
    std::memset(in.data + text_start, 0, block);
    text_start += block;
  }
  in.TextStart() = static_cast<uint16_t>(text_start);

  // The whole 64 KiB is there; the first memory top leaves the last word.
  uint32_t first_top = 0x10000 - 2;
  uint32_t t = (first_top - 2) & ~1u;
  if (t < text_start) Fail(ErrorCode::OutOfMemory);
  // One eighth of the room, at most 512 bytes: 4000 bytes would give 500, and 4096 or more give
  // 512. The size is taken from the full data area, even when option M lowers the top afterwards.
  uint32_t stack_size = std::min<uint32_t>((t - text_start) / 8, 512);

  // The usable top: all of the data area (at most 65535 bytes, even), or
  // the block size or top that option M asks for.
  uint32_t top = 0xFFFE;
  if (o.memory_block_given) {
    uint32_t bytes = uint32_t{o.memory_block_paragraphs} * 16;
    // 4096 paragraphs make 65536 bytes, which are cut to 65535 and then rounded down to the even
    // 65534.
    top = std::min<uint32_t>(bytes, 0xFFFF) & ~1u;
  }
  if (o.memory_top_given) {
    // A requested top can only lower the limit, never raise it above the block size or the data
    // area.
    if (o.memory_top > top) Fail(ErrorCode::OutOfMemory);
    top = o.memory_top & ~1u;
  }
  // The first test keeps the unsigned subtraction in the second from wrapping. Together they
  // ensure that StringTop lies at least 32 bytes above the program start.
  if (top < stack_size + 2 || top - stack_size - 2 < text_start + 32) Fail(ErrorCode::OutOfMemory);
  // From the top down come the stack, a zero byte and the string space. With top 0xFFFE and a
  // 512-byte stack, the limit is 0xFDFE and StringTop is 0xFDFC. StringBottom equal to StringTop
  // means that no string is stored yet.
  uint16_t stack_limit = static_cast<uint16_t>(top - stack_size);
  in.MemoryTop() = static_cast<uint16_t>(top);
  in.StackTop() = static_cast<uint16_t>(top);
  in.StackLimit() = stack_limit;
  in.StringTop() = static_cast<uint16_t>(stack_limit - 2);
  in.StringBottom() = in.StringTop();
  in.data[static_cast<uint16_t>(stack_limit - 1)] = 0;
  in.exec.stack_pointer = static_cast<uint16_t>(top);
}

void PrintBanner(Interpreter& in) {
  io::PutText(in, "ZE-ZIZAV 2.00");
  io::PutNewline(in);
  io::PutText(in, std::string(33, ' '));
  io::PutNewline(in);
  io::PutNewline(in);
  io::PutText(in, "ZEZizav-Quick Vector Basic ver 2.00");
  io::PutNewline(in);
  io::PutText(in, "Free software, written anew for today's machines");
  io::PutNewline(in);
  io::PutNewline(in);
  PrintUnsigned(in, BytesFree(in));
  io::PutText(in, " Bytes free");
  io::PutNewline(in);
}

}  // namespace

uint16_t BytesFree(Interpreter& in) {
  // Counts from the start of the program text, so the size of a loaded program is not subtracted.
  return static_cast<uint16_t>(in.StringTop() - in.TextStart() - 2);
}

bool Startup(Interpreter& in, const std::vector<std::string>& tail) {
  // An attached frontend is the console, whatever standard input and
  // output are (a window started from a desktop has neither).
  in.input_redirected = !in.setup.use_key_script && in.frontend == nullptr && !in.host.InputIsTerminal();
  in.output_redirected = in.frontend == nullptr && !in.host.OutputIsTerminal();
  InitialiseFixedArea(in);
  in.CurrentLine() = kStartupLine;
  // An attached frontend shows video memory; the terminal is its alone.
  in.console.display_on_terminal = !in.output_redirected && in.frontend == nullptr;
  platform::BiosInit(in.memory);
  screen::ScreenInit(in);
  screen::TextCursorInit(in);
  console::ConsoleInit(in);
  console::KeyboardInit(in);
  MachineInit(in);
  sound_events::StartSound(in);
  io::StreamInit(in);
  in.exec = ExecState{};
  in.program = ProgramState{};
  try {
    // A provisional stack at the top, so that start-up errors can reset it.
    in.TextStart() = layout::kInitialTextStart;
    in.StackTop() = 0xFFFE;
    in.StackLimit() = 0xFFFE - 512;
    in.exec.stack_pointer = 0xFFFE;
    StackResetFull(in);
    in.ErrorNumber() = 0;
    ParseCommandTail(in, tail);
    LayOutMemory(in);
    serial::SerialInit(in);
    io::FileTableInit(in);
    WriteEmptyProgram(in);
    RuntimeReset(in, static_cast<uint16_t>(in.TextStart() - 1));
    // The banner appears only for a session at the prompt, not when input is redirected or a
    // program was named.
    if (!in.input_redirected && in.options.program_name.empty()) PrintBanner(in);
  } catch (const BasicError& e) {
    HandleError(in, e.code());
  }
  in.CurrentLine() = kDirectModeLine;
  // The statement loop enters a line from the terminator before it; this zero plays that part for
  // the first line.
  in.data[static_cast<uint16_t>(in.TextStart() - 1)] = 0;
  if (!in.options.program_name.empty()) return io::RunStartupProgram(in);
  return true;
}

void EndAsSystem(Interpreter& in) {
  // Closing comes before the flush, so that output sent while files close is flushed too.
  io::CloseAll(in);
  in.host.Flush();
  throw ExitInterpreter{0};
}

void StatementSystem(Interpreter& in) {
  in.ExpectStatementEnd();
  EndAsSystem(in);
}

}  // namespace zz::core
