// Host entry point: takes the long host options, then hands the rest of the
// argument vector to the interpreter's start-up as its command tail.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "core/interpreter.h"
#include "io/file_safety.h"
#include "platform/dos_services.h"
#include "platform/host_io.h"
#include "platform/terminal_frontend.h"
#include "platform/pacing.h"
#include "platform/program_tools.h"
#include "platform/utf8_host_io.h"
#ifdef ZZ_HAVE_WINDOW
#include "platform/window_frontend.h"
#endif
#include "sound_events/sound_engine.h"
#include "platform/host_serial.h"
#include "serial/serial_driver.h"

namespace {

// Far more keys than anyone types into a 64 KiB machine.
constexpr size_t kMaxKeyFile = 4 << 20;

constexpr const char* kVersionText = "ZE-ZIZAV 2.00\n";

// The "see below" of --keys points at kKeyScriptHelp, which main prints straight after this text;
// the blank last line separates the two. The default named for --scale is WindowSettings::scale,
// so the two must change together.
constexpr const char* kHelpText =
    "Usage: zezizav [host options] [PROGRAM] [-S:n] [-F:n] [-C:n] [-I] [-M:n[,m]] [-D]\n"
    "\n"
    "A line-numbered BASIC interpreter. With PROGRAM, runs it; otherwise shows\n"
    "the Ok prompt. With standard input redirected it reads typed lines from it\n"
    "(a line ends with CR, CR LF or LF), copies the console to standard output,\n"
    "and ends at the end of its input or at the first error. The interrupt\n"
    "key (SIGINT) is Break: a running program stops with \"Break in n\"; SIGTERM\n"
    "and SIGHUP write out and close every open file before the process ends.\n"
    "\n"
    "Interpreter options (values decimal, &H hexadecimal or &O octal):\n"
    "  -S:n          record size of random files (default 128)\n"
    "  -F:n          number of files (default 3)\n"
    "  -C:n          total size of the serial receive buffers, shared by the\n"
    "                mapped ports (default 256 bytes for each)\n"
    "  -I            allocate the file table before the program\n"
    "  -M:n[,m]      highest data-area address n; m paragraphs of data area\n"
    "  -D            double-precision transcendental functions\n"
    "\n"
    "Host options:\n"
    "  --mount X:=DIR    make DIR the root of drive X: (C: is the host's root,\n"
    "                    its current directory the working directory)\n"
    "  --lpt1=FILE       print LPT1: to FILE, appended (also --lpt2, --lpt3);\n"
    "                    without it LPTn: is appended to LPTn.PRN in the\n"
    "                    working directory\n"
    "  --lpt1='|COMMAND' print each job on LPT1: through COMMAND (run with\n"
    "                    /bin/sh -c, e.g. '|lpr'): started at a job's first\n"
    "                    byte, its input closed at the job's end (the Ok\n"
    "                    prompt, the last CLOSE of a printer file, SHELL,\n"
    "                    exit, SIGTERM or SIGHUP)\n"
    "  --com1=LINE       what COM1: is (also --com2 .. --com4); without it the\n"
    "                    port is not installed (OPEN gives \"Bad file name\"):\n"
    "                      /dev/ttyS0   a serial device, set to OPEN's speed,\n"
    "                                   parity, data and stop bits\n"
    "                      pty          a new pseudo-terminal; its name is\n"
    "                                   printed on standard error\n"
    "                      tcp:HOST:PORT  a connection made at start-up\n"
    "                      listen:PORT  a connection accepted on 127.0.0.1\n"
    "                                   (0: any free port, printed on\n"
    "                                   standard error); after a hang-up the\n"
    "                                   next one is accepted\n"
    "  --keys=TEXT       type TEXT at the console (see below)\n"
    "  --keys-file=FILE  type the contents of FILE\n"
    "  --dump-screen=FILE  when the interpreter ends, write the displayed page\n"
    "                    to FILE: its pixels if the name ends in .png, else\n"
    "                    its text as UTF-8, one line per screen row\n"
    "  --interface=KIND  how the screen and keyboard are shown: window (a\n"
    "                    window on the desktop), terminal (full screen in this\n"
    "                    terminal) or none (lines on standard input and\n"
    "                    output); when standard input and output are a\n"
    "                    terminal and no keys are given the default is the\n"
    "                    window if a display is there, else the terminal;\n"
    "                    otherwise none; in the terminal Ctrl+C is Break,\n"
    "                    Ctrl+S pauses, and Esc before a key (as terminals\n"
    "                    send Alt) is Alt with that key\n"
    "  --scale=N         the window is N times 640x480 (default 2); Alt+Enter\n"
    "                    switches it to full screen and back, its close box\n"
    "                    ends the interpreter as SYSTEM does\n"
    "  --square-pixels   show the page's own pixels, N times each, instead of\n"
    "                    stretching it to the 4:3 picture of the original\n"
    "  --machine-limit=N stop a USR, CALL or CALLS routine with \"Illegal function\n"
    "                    call\" after N million instructions (default 250; 0: no\n"
    "                    limit, only Break stops it)\n"
    "  --utf8            read redirected input and write redirected output as\n"
    "                    UTF-8 instead of code-page bytes\n"
    "  --speed=pc        pace execution like a mid-1980s PC (an empty\n"
    "                    FOR-NEXT of 1000 turns takes about a second)\n"
    "  --speed=N         run N statements a second (default: full speed;\n"
    "                    TIMER, ON TIMER, PLAY and SOUND keep real time)\n"
    "  --list FILE       print the program in FILE as LIST shows it, and exit\n"
    "                    (in UTF-8 with --utf8)\n"
    "  --convert=ascii IN OUT      write program IN as text (SAVE ,A) to OUT\n"
    "  --convert=tokenised IN OUT  write program IN tokenised (SAVE) to OUT\n"
    "  --audio=FILE.wav  also write what the speaker plays to FILE.wav (44.1 kHz,\n"
    "                    mono, 16-bit)\n"
    "  --mute            keep the sound card silent (music keeps its timing);\n"
    "                    the card is also left alone when output is redirected\n"
    "  --help            show this text and exit\n"
    "  --version         show the version and exit\n"
    "  --                the arguments after it are the command tail\n"
    "\n";

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Returns the exit status for a refused command line, so that main can print and leave in one
// return statement. Failures to open a serial line or a requested frontend give 1 instead.
int Usage(const std::string& message) {
  std::fprintf(stderr, "zezizav: %s\n", message.c_str());
  return 2;
}

// What shows the emulated screen and takes the keyboard.
enum class InterfaceKind { kNone, kTerminal, kWindow };

// Names match exactly, in lower case. On an unknown name `kind` keeps its old value and the caller
// reports the error. "window" is accepted here even in a build without one; main refuses it there.
bool ParseInterface(std::string_view name, InterfaceKind& kind) {
  if (name == "none") {
    kind = InterfaceKind::kNone;
  } else if (name == "terminal") {
    kind = InterfaceKind::kTerminal;
  } else if (name == "window") {
    kind = InterfaceKind::kWindow;
  } else {
    return false;
  }
  return true;
}

// Without --interface: when a person sits at a terminal, a window if a
// display is there, else the terminal; redirected streams and key scripts
// keep the plain console.
InterfaceKind DefaultInterface(const zz::HostSetup& setup, const zz::platform::HostIo& host) {
  // Both streams must be terminals: with only the output redirected, the result is still the plain
  // console. The key script test reads `setup`, so main has to call this before it moves `setup`
  // into the interpreter.
  if (!setup.use_key_script && host.InputIsTerminal() && host.OutputIsTerminal()) {
#ifdef ZZ_HAVE_WINDOW
    if (zz::platform::WindowAvailable()) return InterfaceKind::kWindow;
#endif
    return InterfaceKind::kTerminal;
  }
  return InterfaceKind::kNone;
}

// Kept separate from WindowOptions, whose header is included only with ZZ_HAVE_WINDOW, so that
// --scale and --square-pixels parse in either build.
struct WindowSettings {
  int scale = 2;
  bool square_pixels = false;
};

// Only constructs the frontend; main opens it later and handles a failure. Null stands for the
// plain console, which is also the result for kWindow in a build without a window.
std::unique_ptr<zz::platform::Frontend> MakeFrontend(InterfaceKind kind, const WindowSettings& window) {
  switch (kind) {
    case InterfaceKind::kTerminal: return std::make_unique<zz::platform::TerminalFrontend>();
    case InterfaceKind::kWindow:
#ifdef ZZ_HAVE_WINDOW
      return std::make_unique<zz::platform::WindowFrontend>(
          zz::platform::WindowOptions{window.scale, window.square_pixels});
#else
      (void)window;
      break;
#endif
    case InterfaceKind::kNone: break;
  }
  return nullptr;
}

// One parsed --mount, held until DosStartup has run. ParseMount leaves `letter` as a capital A to
// Z and `directory` with at least one character; whether the directory can be used is learned only
// from DosMount.
struct Mount {
  char letter;
  std::string directory;
};

// "X:=DIR": a drive letter, a colon, "=" and a host directory.
bool ParseMount(std::string_view text, Mount& mount) {
  // The length test runs first, which makes the two index reads valid and also demands at least
  // one character of directory. "C:=" has length 3 and is refused.
  if (text.size() < 4 || text[1] != ':' || text[2] != '=') return false;
  char letter = text[0];
  // Lower and upper case ASCII letters lie 32 apart: 'd' is 100 and becomes 68, 'D'. So "d:=/srv"
  // gives the letter D and the directory "/srv".
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter < 'A' || letter > 'Z') return false;
  mount.letter = letter;
  mount.directory = std::string(text.substr(3));
  return true;
}

}  // namespace

// Parses the whole command line before it touches a host resource other than a key file, then
// brings the parts up in a fixed order: DOS layer, mounts, host streams, interpreter, pacing,
// sound, serial lines, file safety, frontend. Run's status becomes the exit status unless the
// screen dump fails. Start-up errors return early, with 2 through Usage or 1 for a serial line or
// a requested frontend.
int main(int argc, char** argv) {
  zz::HostSetup setup;
  std::vector<std::string> tail;
  std::vector<Mount> mounts;
  // Counted in single instructions, whereas --machine-limit is given in millions.
  uint64_t machine_limit = zz::core::kDefaultInstructionLimit;
  zz::platform::ProgramTool tool = zz::platform::ProgramTool::None;
  zz::platform::PacingSetting speed;
  bool utf8 = false;
  std::string tool_error;
  zz::sound_events::AudioSettings audio;
  bool options_done = false;
  bool interface_given = false;
  InterfaceKind interface_kind = InterfaceKind::kNone;
  WindowSettings window;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Interpreter switches such as -S:128 have a single hyphen, so they land in the tail with the
    // program name, in the order typed. After a bare "--" even an argument like "--mute" goes
    // there.
    if (options_done || !StartsWith(arg, "--")) {
      tail.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--version") {
      // Acts at once: options further right are not looked at, but a bad option further left has
      // already ended the run with an error.
      std::fputs(kVersionText, stdout);
      return 0;
    } else if (arg == "--help") {
      std::fputs(kHelpText, stdout);
      std::fputs(zz::console::kKeyScriptHelp, stdout);
      return 0;
    } else if (arg == "--mount" || StartsWith(arg, "--mount=")) {
      std::string_view value;
      if (arg == "--mount") {
        if (i + 1 >= argc) return Usage("--mount needs X:=DIR");
        // Steps over the next argument so that the loop does not read it again as a program name
        // or option.
        value = argv[++i];
      } else {
        value = arg.substr(8);
      }
      Mount mount;
      if (!ParseMount(value, mount)) return Usage("--mount needs X:=DIR, not " + std::string(value));
      // Mounts are only collected here, because DosMount has to wait for DosStartup.
      mounts.push_back(mount);
    } else if (arg.size() > 7 && StartsWith(arg, "--lpt") && arg[5] >= '1' && arg[5] <= '3' &&
               arg[6] == '=') {
      std::string target(arg.substr(7));
      if (target.empty() || target == "|") return Usage(std::string(arg.substr(0, 6)) + " needs FILE or '|COMMAND'");
      // The digit becomes a zero-based index: "--lpt2=out.txt" stores "out.txt" at index 1. Giving
      // the same port again replaces the earlier target.
      setup.printer_targets[arg[5] - '1'] = target;
    } else if (StartsWith(arg, "--interface=")) {
      std::string_view name = arg.substr(12);
      if (!ParseInterface(name, interface_kind)) {
        return Usage("--interface takes window, terminal or none, not " + std::string(name));
      }
#ifndef ZZ_HAVE_WINDOW
      if (interface_kind == InterfaceKind::kWindow) return Usage("this build has no window (SDL2 was not found)");
#endif
      // Remembered because a frontend that was asked for by name must open or the run fails, while
      // one chosen by default may fall back to plain lines.
      interface_given = true;
    } else if (StartsWith(arg, "--scale=")) {
      std::string_view value = arg.substr(8);
      int n = 0;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
      // from_chars stops at the first character it cannot use, so `end` must reach the end of the
      // value: "2x" parses 2, stops at "x" and is refused. A number too large for int comes back
      // as an error instead of wrapping.
      if (value.empty() || error != std::errc() || end != value.data() + value.size() || n < 1 || n > 16) {
        return Usage("--scale needs a whole number from 1 to 16, not " + std::string(value));
      }
      window.scale = n;
    } else if (arg == "--square-pixels") {
      window.square_pixels = true;
    } else if (StartsWith(arg, "--audio=")) {
      audio.wav_path = std::string(arg.substr(8));
      if (audio.wav_path.empty()) return Usage("--audio needs a file name");
    } else if (arg == "--mute") {
      audio.mute = true;
    } else if (arg.size() > 7 && StartsWith(arg, "--com") && arg[5] >= '1' && arg[5] <= '4' &&
               arg[6] == '=') {
      std::string target(arg.substr(7));
      // Only the text is checked at this point; the line itself is opened by StartSerialLines,
      // once the interpreter exists.
      if (auto error = zz::platform::HostSerialLine::Check(target)) {
        return Usage(std::string(arg.substr(0, 6)) + ": " + *error);
      }
      // As with the printers, the digit is turned into a zero-based index, so "--com1=pty" fills
      // index 0.
      setup.serial_targets[arg[5] - '1'] = target;
    } else if (StartsWith(arg, "--keys=") || StartsWith(arg, "--keys-file=")) {
      std::string text;
      if (StartsWith(arg, "--keys=")) {
        text = std::string(arg.substr(7));
      } else {
        std::string path(arg.substr(12));
        std::ifstream file(path, std::ios::binary);
        if (!file) return Usage("cannot read key file " + path);
        // Read with a limit: the name may be a device that never ends.
        text.resize(kMaxKeyFile + 1);
        // Asks for one byte more than the limit, 4,194,305 in all, so that a file of exactly 4 MiB
        // passes and a longer one shows itself. A shorter file makes the read fail, yet gcount
        // still tells how many bytes came in.
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(file.gcount()));
        if (text.size() > kMaxKeyFile) return Usage("key file " + path + " is larger than 4 MiB");
      }
      if (auto error = zz::console::ParseKeyScript(text, setup.key_script)) return Usage(*error);
      // Set even when the text is empty, so "--keys=" alone is enough to make the plain console
      // the default interface.
      setup.use_key_script = true;
    } else if (StartsWith(arg, "--dump-screen=")) {
      setup.dump_screen = std::string(arg.substr(14));
      if (setup.dump_screen.empty()) return Usage("--dump-screen needs a file name");
    } else if (StartsWith(arg, "--machine-limit=")) {
      std::string_view value = arg.substr(16);
      uint64_t millions = 0;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), millions);
      // The last test keeps the multiplication below from wrapping: the largest value let through
      // is 18,446,744,073,709 millions. A minus sign is refused by from_chars because the type is
      // unsigned.
      if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
          millions > UINT64_MAX / 1'000'000) {
        return Usage("--machine-limit needs a number of millions of instructions, not " +
                     std::string(value));
      }
      // "250" becomes 250,000,000 instructions; 0 stays 0, which the help text gives as no limit.
      machine_limit = millions * 1'000'000;
    } else if (arg == "--utf8") {
      utf8 = true;
    } else if (StartsWith(arg, "--speed=")) {
      if (!zz::platform::ParseSpeed(arg.substr(8), speed)) return Usage("--speed needs pc or a count");
    } else if (zz::platform::ParseProgramToolOption(arg, tool, tool_error)) {
      if (!tool_error.empty()) return Usage(tool_error);
    } else {
      return Usage("unknown option " + std::string(arg) + " (try --help)");
    }
  }
  // The file names for a tool are plain arguments, so they arrive in `tail`. This waits for the
  // end of the loop so that --utf8 counts wherever it stands, and it returns before drives, serial
  // lines or a frontend are set up.
  if (tool != zz::platform::ProgramTool::None) return zz::platform::RunProgramTool(tool, tail, utf8);
  // The DOS layer notes the terminal as the user has it, before anything
  // changes it.
  DosStartup();
  for (const Mount& mount : mounts) {
    if (DosMount(mount.letter, mount.directory) != DosError::None) {
      return Usage("cannot mount " + mount.directory + " as " + mount.letter + ":");
    }
  }
  zz::platform::ProcessHostIo process_host;
  zz::platform::Utf8HostIo utf8_host(process_host);
  // Both hosts outlive the interpreter, which is declared after them and so destroyed first. The
  // cast gives the two branches one common type, so the result is a reference and not a copy.
  zz::platform::HostIo& host = utf8 ? static_cast<zz::platform::HostIo&>(utf8_host) : process_host;
  if (!interface_given) interface_kind = DefaultInterface(setup, host);
  // `setup` is moved from here on; later code has to read interpreter->setup, as the dump message
  // below does.
  auto interpreter = std::make_unique<zz::Interpreter>(host, std::move(setup));
  interpreter->machine.instruction_limit = machine_limit;
  zz::platform::StartPacing(*interpreter, speed);
  // The sound card is used only when the output is a terminal; a WAV file asked for with --audio
  // is a separate setting and is kept.
  audio.device = host.OutputIsTerminal();
  if (std::string error; !zz::sound_events::ConfigureAudio(*interpreter, audio, error)) return Usage(error);
  // The serial lines say where they are before a frontend takes the terminal.
  if (std::string error; !zz::serial::StartSerialLines(*interpreter, error)) {
    std::fprintf(stderr, "zezizav: %s\n", error.c_str());
    return 1;
  }
  // From here on, a path that leaves main has to call RemoveFileSafety first, as the failed
  // frontend and the normal end both do.
  zz::io::InstallFileSafety(*interpreter);
  // The frontend comes after the file layer's signal handlers, which then
  // give the display back too.
  std::unique_ptr<zz::platform::Frontend> frontend = MakeFrontend(interface_kind, window);
  if (frontend) {
    std::string error;
    if (frontend->Open(error)) {
      // Connected only after Open has succeeded, so a frontend that failed holds no pointer into
      // the interpreter. The interpreter gets a plain pointer; ownership stays with `frontend`
      // here.
      frontend->SetWakeFlag(&interpreter->event_flag);
      interpreter->frontend = frontend.get();
    } else if (interface_given) {
      zz::io::RemoveFileSafety();
      std::fprintf(stderr, "zezizav: %s\n", error.c_str());
      return 1;
    } else {
      // A terminal that cannot show the full screen (TERM=dumb) still has
      // the plain console.
      std::fprintf(stderr, "zezizav: %s; using plain lines\n", error.c_str());
      // Makes the pointer null, so the clean-up after Run skips a frontend that was not opened.
      frontend.reset();
    }
  }
  int status = interpreter->Run(tail);
  if (frontend) {
    // Both links are cut before Close: the interpreter can no longer reach a closed display, and
    // the frontend no longer points at event_flag, which lives inside the interpreter.
    interpreter->frontend = nullptr;
    frontend->SetWakeFlag(nullptr);
    frontend->Close();
  }
  // Reported after Close, once the terminal has been given back, so the message is not written
  // over a full-screen display.
  if (!interpreter->screen.dump_error.empty()) {
    std::fprintf(stderr, "zezizav: cannot write the screen dump %s: %s\n",
                 interpreter->setup.dump_screen.c_str(), interpreter->screen.dump_error.c_str());
    // A failed dump turns success into 1, but an error status from the program itself is kept.
    if (status == 0) status = 1;
  }
  zz::io::RemoveFileSafety();
  return status;
}
