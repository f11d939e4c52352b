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
#include "platform/host_serial.h"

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
    } else if (arg.size() > 7 && StartsWith(arg, "--lpt") && arg[5] >= '1' && arg[5] <= '3' &&
               arg[6] == '=') {
      std::string target(arg.substr(7));
      if (target.empty() || target == "|") return Usage(std::string(arg.substr(0, 6)) + " needs FILE or '|COMMAND'");
      setup.printer_targets[arg[5] - '1'] = target;
    } else if (arg.size() > 7 && StartsWith(arg, "--com") && arg[5] >= '1' && arg[5] <= '4' &&
               arg[6] == '=') {
      std::string target(arg.substr(7));
      if (auto error = zz::platform::HostSerialLine::Check(target)) {
        return Usage(std::string(arg.substr(0, 6)) + ": " + *error);
      }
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
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(file.gcount()));
        if (text.size() > kMaxKeyFile) return Usage("key file " + path + " is larger than 4 MiB");
      }
      if (auto error = zz::console::ParseKeyScript(text, setup.key_script)) return Usage(*error);
      setup.use_key_script = true;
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
  auto interpreter = std::make_unique<zz::Interpreter>(host, std::move(setup));
  zz::io::InstallFileSafety(*interpreter);
  int status = interpreter->Run(tail);
  zz::io::RemoveFileSafety();
  return status;
}
