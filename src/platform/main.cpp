// Host entry point: takes the long host options, then hands the rest of the
// argument vector to the interpreter's start-up as its command tail.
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

namespace {

// Far more keys than anyone types into a 64 KiB machine.
constexpr size_t kMaxKeyFile = 4 << 20;

constexpr const char* kVersionText = "ZE-ZIZAV 2.00\n";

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
    "  -C:n          size of each serial receive buffer\n"
    "  -I            allocate the file table before the program\n"
    "  -M:n[,m]      highest data-area address n; m paragraphs of data area\n"
    "  -D            double-precision transcendental functions\n"
    "\n"
    "Host options:\n"
    "  --mount X:=DIR    make DIR the root of drive X: (C: is the host's root,\n"
    "                    its current directory the working directory)\n"
    "  --keys=TEXT       type TEXT at the console (see below)\n"
    "  --keys-file=FILE  type the contents of FILE\n"
    "  --interface=KIND  how the screen and keyboard are shown: terminal (full\n"
    "                    screen in this terminal) or none (lines on standard\n"
    "                    input and output); default terminal when standard\n"
    "                    input and output are a terminal and no keys are given;\n"
    "                    there Ctrl+C is Break, Ctrl+S pauses, and Esc before a\n"
    "                    key (as terminals send Alt) is Alt with that key\n"
    "  --dump-screen=FILE  when the interpreter ends, write the displayed page\n"
    "                    to FILE: its pixels if the name ends in .png, else\n"
    "                    its text as UTF-8, one line per screen row\n"
    "  --help            show this text and exit\n"
    "  --version         show the version and exit\n"
    "  --                the arguments after it are the command tail\n"
    "\n";

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "zezizav: %s\n", message.c_str());
  return 2;
}

// What shows the emulated screen and takes the keyboard.
enum class InterfaceKind { kNone, kTerminal };

bool ParseInterface(std::string_view name, InterfaceKind& kind) {
  if (name == "none") {
    kind = InterfaceKind::kNone;
  } else if (name == "terminal") {
    kind = InterfaceKind::kTerminal;
  } else {
    return false;
  }
  return true;
}

// Without --interface: the terminal when a person sits at one; redirected
// streams and key scripts keep the plain console.
InterfaceKind DefaultInterface(const zz::HostSetup& setup, const zz::platform::HostIo& host) {
  if (!setup.use_key_script && host.InputIsTerminal() && host.OutputIsTerminal()) {
    return InterfaceKind::kTerminal;
  }
  return InterfaceKind::kNone;
}

std::unique_ptr<zz::platform::Frontend> MakeFrontend(InterfaceKind kind) {
  switch (kind) {
    case InterfaceKind::kTerminal: return std::make_unique<zz::platform::TerminalFrontend>();
    case InterfaceKind::kNone: break;
  }
  return nullptr;
}

struct Mount {
  char letter;
  std::string directory;
};

// "X:=DIR": a drive letter, a colon, "=" and a host directory.
bool ParseMount(std::string_view text, Mount& mount) {
  if (text.size() < 4 || text[1] != ':' || text[2] != '=') return false;
  char letter = text[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter < 'A' || letter > 'Z') return false;
  mount.letter = letter;
  mount.directory = std::string(text.substr(3));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zz::HostSetup setup;
  std::vector<std::string> tail;
  std::vector<Mount> mounts;
  bool options_done = false;
  bool interface_given = false;
  InterfaceKind interface_kind = InterfaceKind::kNone;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options_done || !StartsWith(arg, "--")) {
      tail.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--version") {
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
        value = argv[++i];
      } else {
        value = arg.substr(8);
      }
      Mount mount;
      if (!ParseMount(value, mount)) return Usage("--mount needs X:=DIR, not " + std::string(value));
      mounts.push_back(mount);
    } else if (StartsWith(arg, "--interface=")) {
      std::string_view name = arg.substr(12);
      if (!ParseInterface(name, interface_kind)) {
        return Usage("--interface takes terminal or none, not " + std::string(name));
      }
      interface_given = true;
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
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(file.gcount()));
        if (text.size() > kMaxKeyFile) return Usage("key file " + path + " is larger than 4 MiB");
      }
      if (auto error = zz::console::ParseKeyScript(text, setup.key_script)) return Usage(*error);
      setup.use_key_script = true;
    } else if (StartsWith(arg, "--dump-screen=")) {
      setup.dump_screen = std::string(arg.substr(14));
      if (setup.dump_screen.empty()) return Usage("--dump-screen needs a file name");
    } else {
      return Usage("unknown option " + std::string(arg) + " (try --help)");
    }
  }
  // The DOS layer notes the terminal as the user has it, before anything
  // changes it.
  DosStartup();
  for (const Mount& mount : mounts) {
    if (DosMount(mount.letter, mount.directory) != DosError::None) {
      return Usage("cannot mount " + mount.directory + " as " + mount.letter + ":");
    }
  }
  zz::platform::ProcessHostIo host;
  if (!interface_given) interface_kind = DefaultInterface(setup, host);
  auto interpreter = std::make_unique<zz::Interpreter>(host, std::move(setup));
  zz::io::InstallFileSafety(*interpreter);
  // The frontend comes after the file layer's signal handlers, which then
  // give the display back too.
  std::unique_ptr<zz::platform::Frontend> frontend = MakeFrontend(interface_kind);
  if (frontend) {
    std::string error;
    if (frontend->Open(error)) {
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
      frontend.reset();
    }
  }
  int status = interpreter->Run(tail);
  if (frontend) {
    interpreter->frontend = nullptr;
    frontend->SetWakeFlag(nullptr);
    frontend->Close();
  }
  if (!interpreter->screen.dump_error.empty()) {
    std::fprintf(stderr, "zezizav: cannot write the screen dump %s: %s\n",
                 interpreter->setup.dump_screen.c_str(), interpreter->screen.dump_error.c_str());
    if (status == 0) status = 1;
  }
  zz::io::RemoveFileSafety();
  return status;
}
