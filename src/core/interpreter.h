// The interpreter object: it owns every piece of state (the emulated memory
// with its DataArea, the statement loop's registers, and one state struct per
// subsystem), so a test or a fuzzer can make as many independent interpreters
// as it likes. Also the hot character fetch every statement reads text with.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "core/data_area.h"
#include "core/error_codes.h"
#include "core/eval_state.h"
#include "core/loop_scan_cache.h"
#include "core/machine_state.h"
#include "io/printers.h"
#include "io/stream.h"
#include "platform/address_space.h"
#include "platform/frontend.h"
#include "platform/host_io.h"
#include "platform/io_ports.h"
#include "screen/graphics_state.h"
#include "platform/pacing.h"
#include "screen/text_cursor.h"
#include "screen/video_driver.h"
#include "sound_events/event_state.h"
#include "serial/serial_driver.h"
#include "vars/variable_state.h"

static_assert(std::endian::native == std::endian::little, "the DataArea is read as host words");

namespace zz {

// A 16-bit word of the DataArea, low byte first, read and written in place.
class WordRef {
 public:
  explicit WordRef(uint8_t* p) : p_(p) {}
  operator uint16_t() const {
    uint16_t v;
    std::memcpy(&v, p_, 2);
    return v;
  }
  WordRef& operator=(uint16_t v) {
    std::memcpy(p_, &v, 2);
    return *this;
  }
  WordRef& operator=(const WordRef& other) { return *this = static_cast<uint16_t>(other); }

 private:
  uint8_t* p_;
};

// Control leaving the statement loop other than by an error. Both are caught
// only by the direct-mode loop and the host entry.
struct ReturnToDirectMode {
  bool prompt;  // print "Ok" first
};
struct ExitInterpreter {
  int status;
};

// Token bytes the core itself needs by name.
namespace token {
constexpr uint8_t kOctal = 0x0B;
constexpr uint8_t kHex = 0x0C;
constexpr uint8_t kLinePointer = 0x0D;
constexpr uint8_t kLineNumber = 0x0E;
constexpr uint8_t kByteInteger = 0x0F;
constexpr uint8_t kResumeMarker = 0x10;
constexpr uint8_t kSmallIntegerBase = 0x11;  // 0x11..0x1B are 0..10
constexpr uint8_t kInteger = 0x1C;
constexpr uint8_t kSingle = 0x1D;
constexpr uint8_t kCachedMarker = 0x1E;
constexpr uint8_t kDouble = 0x1F;

constexpr uint8_t kEnd = 0x81;
constexpr uint8_t kFor = 0x82;
constexpr uint8_t kNext = 0x83;
constexpr uint8_t kData = 0x84;
constexpr uint8_t kLet = 0x88;
constexpr uint8_t kGoto = 0x89;
constexpr uint8_t kRun = 0x8A;
constexpr uint8_t kIf = 0x8B;
constexpr uint8_t kGosub = 0x8D;
constexpr uint8_t kReturn = 0x8E;
constexpr uint8_t kRem = 0x8F;
constexpr uint8_t kPrint = 0x91;
constexpr uint8_t kElse = 0xA1;
constexpr uint8_t kError = 0xA7;
constexpr uint8_t kWhile = 0xB1;
constexpr uint8_t kWend = 0xB2;
constexpr uint8_t kTo = 0xCC;
constexpr uint8_t kThen = 0xCD;
constexpr uint8_t kStep = 0xCF;
constexpr uint8_t kFn = 0xD1;
constexpr uint8_t kUsr = 0xD0;
constexpr uint8_t kApostrophe = 0xD9;
constexpr uint8_t kGreater = 0xE6;
constexpr uint8_t kEqual = 0xE7;
constexpr uint8_t kLess = 0xE8;
constexpr uint8_t kPlus = 0xE9;
constexpr uint8_t kMinus = 0xEA;
constexpr uint8_t kPrefixFD = 0xFD;
constexpr uint8_t kPrefixFE = 0xFE;
constexpr uint8_t kPrefixFF = 0xFF;
}  // namespace token

// The last numeric constant the character fetch decoded.
struct ConstantCache {
  uint8_t token = 0;
  uint8_t type = 0;  // 2 integer, 4 single, 8 double
  uint8_t value[8] = {};
  uint16_t position = 0;  // address of the token byte
  uint16_t after = 0;     // address just past the constant

  uint16_t Word() const { return static_cast<uint16_t>(value[0] | (value[1] << 8)); }
};

namespace core {

constexpr uint16_t kDirectModeLine = 0xFFFF;
constexpr uint16_t kStartupLine = 0xFFFE;

// Registers of the statement loop and the state of a running program.
struct ExecState {
  uint16_t text_pointer = 0;
  uint16_t statement_start = 0;
  uint16_t statement_stack = 0;
  uint16_t stack_pointer = 0;  // of the emulated interpreter stack
  bool trace = false;
  bool program_running = false;
  // CONT resumes here; a position of 0 means it cannot.
  uint16_t continue_line = 0;
  uint16_t continue_position = 0;
  // Next DATA item (the "," before it, or a statement end).
  uint16_t data_pointer = 0;
  uint8_t overflow_report_mode = 0;
  // Event traps that have occurred, are enabled and not stopped.
  uint16_t pending_trap_count = 0;
  ConstantCache constant;
  // A conversion that put a zero byte after a string saves the byte here so
  // that an error can put it back.
  uint16_t terminator_address = 0;
  uint8_t terminator_saved = 0;
  bool terminator_active = false;
};

struct ProgramState {
  bool pointers_present = false;
  bool auto_on = false;
  uint8_t auto_mark = 0;  // '*' or ' ' as printed with the last AUTO number
  uint16_t auto_next = 0;
  uint16_t auto_increment = 0;
  // Program-file states that later statements set.
  bool chain_keeps_variables = false;
  bool chain_active = false;
  bool ascii_load_active = false;
};

// The command-tail options and what start-up derived from them.
struct StartupOptions {
  uint16_t record_size = 128;
  uint8_t files = 3;
  uint16_t com_buffer_size = 0;  // 0: the serial driver's default
  bool static_files = false;
  bool double_math = false;
  bool memory_top_given = false;
  uint16_t memory_top = 0;
  bool memory_block_given = false;
  uint16_t memory_block_paragraphs = 0;
  std::string program_name;  // empty: none
  // The host's conventions: options start with "-", paths use "/".
  char switch_character = '-';
  char path_separator = '/';
};

}  // namespace core

// How the host starts the interpreter.
struct HostSetup {
  // Keystrokes to type instead of reading standard input (--keys).
  bool use_key_script = false;
  std::vector<console::KeyStroke> key_script;
  // Where to write the displayed page when the interpreter ends
  // (--dump-screen); empty: nowhere.
  std::string dump_screen;
  // Host mappings of the printers (--lpt1=...) and serial ports
  // (--com1=...); empty: the default.
  std::string printer_targets[3];
  std::string serial_targets[4];
};

class Interpreter {
 public:
  Interpreter(platform::HostIo& host, HostSetup setup = {});
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Start-up with the command tail, then direct mode until SYSTEM or the end
  // of input. Returns the process exit status.
  int Run(std::string_view command_tail);
  // The same with the tail as host arguments: the program name, if given,
  // first and whole, then the options.
  int Run(const std::vector<std::string>& tail);

  // --- memory ---
  platform::AddressSpace memory;
  uint8_t* const data;  // the DataArea: 64 KiB, indexed by 16-bit offsets

  WordRef Word(uint16_t offset) { return WordRef(data + offset); }
  // Words are little-endian, as on the host; the one at FFFFh wraps.
  uint16_t ReadWord(uint16_t a) const {
    if (a != 0xFFFF) [[likely]] {
      uint16_t v;
      std::memcpy(&v, data + a, 2);
      return v;
    }
    return static_cast<uint16_t>(data[a] | (data[0] << 8));
  }
  void WriteWord(uint16_t a, uint16_t v) {
    if (a != 0xFFFF) [[likely]] {
      std::memcpy(data + a, &v, 2);
      return;
    }
    data[a] = static_cast<uint8_t>(v);
    data[0] = static_cast<uint8_t>(v >> 8);
  }

  WordRef CurrentLine() { return Word(core::layout::kCurrentLine); }
  WordRef TextStart() { return Word(core::layout::kTextStart); }
  WordRef VariableStart() { return Word(core::layout::kVariableStart); }
  WordRef ArrayStart() { return Word(core::layout::kArrayStart); }
  WordRef ArrayEnd() { return Word(core::layout::kArrayEnd); }
  WordRef StringBottom() { return Word(core::layout::kStringBottom); }
  WordRef StringTop() { return Word(core::layout::kStringTop); }
  WordRef StackLimit() { return Word(core::layout::kStackLimit); }
  WordRef StackTop() { return Word(core::layout::kStackTop); }
  WordRef MemoryTop() { return Word(core::layout::kMemoryTop); }
  WordRef ErrorLineNumber() { return Word(core::layout::kErrorLineNumber); }
  WordRef ErrorPosition() { return Word(core::layout::kErrorPosition); }
  WordRef ErrorTrapLine() { return Word(core::layout::kErrorTrapLine); }
  WordRef CurrentDotLine() { return Word(core::layout::kCurrentDotLine); }
  uint8_t& ErrorNumber() { return data[core::layout::kErrorNumber]; }
  uint8_t& InErrorHandler() { return data[core::layout::kInErrorHandler]; }

  // --- the character fetch ---
  // Advance one byte, skip blanks, tabs and line feeds, decode a constant.
  uint8_t NextChar() { return FetchFrom(static_cast<uint16_t>(exec.text_pointer + 1)); }
  // The same without advancing first.
  uint8_t CurrentChar() { return FetchFrom(exec.text_pointer); }
  // The byte at the text pointer must be `expected`; then fetch the next.
  uint8_t Expect(uint8_t expected) {
    if (data[exec.text_pointer] != expected) Fail(ErrorCode::SyntaxError);
    return NextChar();
  }
  static bool IsEndOfStatement(uint8_t c) { return c == 0 || c == ':'; }
  // Nothing more may follow in the statement ("Syntax error").
  void ExpectStatementEnd() {
    if (!IsEndOfStatement(CurrentChar())) Fail(ErrorCode::SyntaxError);
  }
  static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
  // Whether the text pointer is on a decoded constant.
  bool OnConstant() const { return exec.text_pointer == core::layout::kConstantMarker; }

  // --- emulated interpreter stack ---
  void Push(uint16_t value) {
    exec.stack_pointer = static_cast<uint16_t>(exec.stack_pointer - 2);
    WriteWord(exec.stack_pointer, value);
  }
  uint16_t Pop() {
    uint16_t v = ReadWord(exec.stack_pointer);
    exec.stack_pointer = static_cast<uint16_t>(exec.stack_pointer + 2);
    return v;
  }

  // --- subsystem state ---
  platform::HostIo& host;
  HostSetup setup;
  core::ExecState exec;
  core::ProgramState program;
  core::StartupOptions options;
  core::EvalState eval;
  core::LoopScanCache loop_scans;
  vars::VariableState vars;
  io::StreamState streams;
  io::PrinterState printers;
  serial::SerialState serial;
  console::ConsoleState console;
  console::KeyboardState keyboard;
  screen::ScreenState screen;
  core::MachineState machine;
  screen::GraphicsState graphics;
  screen::TextCursorState text_cursor;
  // --- the emulated PC's devices beyond memory ---
  platform::PortSpace ports;
  // What shows the display and feeds keys; nullptr when none (batch runs,
  // headless tests).
  platform::Frontend* frontend = nullptr;
  // Set (by interrupt-like sources) when the statement loop must poll.
  std::atomic<uint8_t> event_flag{0};
  // Execution pacing (--speed); inactive at full speed.
  platform::Pacer pacer;
  // Sound, timer and event traps (after the flag its ticker sets).
  sound_events::EventState events;
  // Standard input / output are something other than the console.
  bool input_redirected = false;
  bool output_redirected = false;

 private:
  uint8_t FetchFrom(uint16_t p) {
    uint8_t c = data[p];
    if (c > ' ') [[likely]] {
      exec.text_pointer = p;
      return c;
    }
    return FetchSlow(p);
  }
  uint8_t FetchSlow(uint16_t p);
  void DecodeConstant(uint16_t p);
};

}  // namespace zz
