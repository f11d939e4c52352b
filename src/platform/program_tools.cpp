/*
 * Lists a program file on standard output or converts it between text and tokenised form, using
 * the interpreter's own loader, lister and saver. RunProgramTool reads the input into memory, has
 * a Workbench load it through a scratch directory mounted as a drive, then prints the listing or
 * writes the saved bytes to the output path. Load must come before List or Save, since both work
 * on the program it leaves in the interpreter. Failures travel as ToolError up to RunProgramTool,
 * which prints them and picks the exit code.
 */
#include "platform/program_tools.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "core/error_codes.h"
#include "core/interpreter.h"
#include "core/editing_commands.h"
#include "core/startup.h"
#include "io/program_files.h"
#include "platform/dos_services.h"
#include "platform/host_io.h"
#include "platform/utf8_host_io.h"

namespace zz::platform {

namespace {

// Far beyond any program that fits in 64 KiB, even as text.
constexpr std::streamsize kMaxProgramFile = 16 << 20;

class ToolError {
 public:
  explicit ToolError(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Call this straight after the failing call, before another library call can overwrite errno.
std::string Errno() { return std::strerror(errno); }

std::string ReadHostFile(const std::string& path) {
  std::error_code ec;
  // Opening a directory for reading can succeed on POSIX systems, so it is refused by name here. A
  // missing path gives false and is reported by the open below.
  if (std::filesystem::is_directory(path, ec)) throw ToolError(path + ": is a directory");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ToolError("cannot read " + path + ": " + Errno());
  // One byte beyond the limit is asked for, so a file of exactly 16 MiB passes and a longer one
  // shows itself without being read whole.
  std::string bytes(static_cast<size_t>(kMaxProgramFile) + 1, '\0');
  file.read(bytes.data(), kMaxProgramFile + 1);
  bytes.resize(static_cast<size_t>(file.gcount()));
  if (bytes.size() > static_cast<size_t>(kMaxProgramFile)) throw ToolError(path + ": too large for a program file");
  return bytes;
}

// Writes OUT whole or not at all: a temporary beside it, renamed over it.
void WriteHostFileAtomically(const std::string& path, const std::string& bytes) {
  // The temporary shares the target's directory because rename cannot cross file systems.
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) throw ToolError("cannot write " + path + ": " + Errno());
  // The mask can only be read by setting it, hence the second call. mkstemp creates the file as
  // 0600; with a mask of 022 the result becomes 0644, as for an ordinarily created file.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data is synced before the rename, so the new name does not take the old file's place ahead
  // of its contents.
  bool ok = done == bytes.size() && fsync(fd) == 0;
  std::string reason = Errno();
  // close stands first in the condition so that the descriptor is released even after a failed
  // write.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    reason = Errno();
  }
  if (!ok) {
    unlink(temporary.c_str());
    throw ToolError("cannot write " + path + ": " + reason);
  }
}

// An interpreter whose current drive X: is a scratch directory, removed
// when it ends.
class Workbench {
 public:
  Workbench() {
    char pattern[] = "/tmp/zezizav_tool_XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw ToolError("cannot make a scratch directory: " + Errno());
    root_ = pattern;
    DosStartup();
    if (DosMount('X', root_) != DosError::None || DosSetCurrentDrive('X' - 'A') != DosError::None) {
      throw ToolError("cannot mount the scratch directory");
    }
    in_ = std::make_unique<Interpreter>(host_);
    core::Startup(*in_, {});
  }
  ~Workbench() {
    // The interpreter goes before its drive's directory does; left to member destruction, it would
    // outlive the directory.
    in_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  // Loads `bytes` as a program file; an error names `shown_name`.
  void Load(const std::string& bytes, const std::string& shown_name) {
    if (!bytes.empty() && static_cast<uint8_t>(bytes[0]) == io::kMemoryImageMark) {
      throw ToolError(shown_name + ": a memory image (BSAVE), not a program");
    }
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(root_ + "/IN.BAS", std::ios::binary) << bytes;
    Interpreter& in = *in_;
    try {
      io::LoadProgram(in, "IN.BAS", io::kLoadOnly);
    } catch (const ReturnToDirectMode&) {
      // The end of a load that does not run the program.
    } catch (const BasicError& error) {
      throw ToolError(shown_name + ": " + ErrorMessage(error.code()) + LoadedSoFar());
    }
    bool binary = !bytes.empty() && static_cast<uint8_t>(bytes[0]) == io::kBinaryProgramMark;
    // A whole image holds its end marker; a truncated one leaves the loader
    // to take zeros from beyond the file for the lines' ends.
    size_t image = static_cast<size_t>(in.VariableStart() - in.TextStart());
    // The mark byte is not part of the image, hence the subtraction: an image of 100 bytes needs a
    // file of at least 101.
    if (binary && bytes.size() - 1 < image) throw ToolError(shown_name + ": truncated tokenised program" + LoadedSoFar());
  }

  // The program as LIST shows it on a redirected console: a line feed
  // inside a line stays alone, where a text file gives it a carriage
  // return after it.
  std::string List() {
    // Host output accumulates, so only what this listing adds is returned.
    size_t from = host_.output().size();
    in_->streams.current_file = io::kConsoleStream;
    core::ListLines(*in_, 0, 0xFFFF);
    return host_.output().substr(from);
  }

  // The program as SAVE writes it (with its byte 26).
  std::string Save(bool ascii) {
    try {
      io::SaveProgram(*in_, "OUT.BAS", ascii);
    } catch (const BasicError& error) {
      throw ToolError(std::string("cannot save: ") + ErrorMessage(error.code()));
    }
    std::ifstream file(root_ + "/OUT.BAS", std::ios::binary);
    std::stringstream s;
    s << file.rdbuf();
    return s.str();
  }

 private:
  // Follows the line links from the start of the text: each line begins with the address of the
  // next, then its own number, and a zero link ends the program. Gives an empty string when no
  // line was loaded.
  std::string LoadedSoFar() {
    uint16_t last = 0;
    bool any = false;
    for (uint16_t line = in_->TextStart(); in_->ReadWord(line) != 0 && line < in_->VariableStart();
         line = in_->ReadWord(line)) {
      last = in_->ReadWord(static_cast<uint16_t>(line + 2));
      any = true;
    }
    return any ? " (after line " + std::to_string(last) + ")" : "";
  }

  std::string root_;
  // Declared before the interpreter, which holds on to it, so that it is destroyed after it.
  MemoryHostIo host_{"", true, false};
  std::unique_ptr<Interpreter> in_;
};

}  // namespace

// True means the argument was recognised, not that it was valid: a bad or absent format also
// returns true, with `error` set and `tool` unchanged.
bool ParseProgramToolOption(std::string_view arg, ProgramTool& tool, std::string& error) {
  if (arg == "--list") {
    tool = ProgramTool::List;
    return true;
  }
  if (arg.substr(0, 10) != "--convert=" && arg != "--convert") return false;
  std::string_view format = arg.size() > 10 ? arg.substr(10) : std::string_view();
  if (format == "ascii") {
    tool = ProgramTool::ConvertToAscii;
  } else if (format == "tokenised" || format == "tokenized") {
    tool = ProgramTool::ConvertToTokenised;
  } else {
    error = "--convert needs =ascii or =tokenised";
  }
  return true;
}

int RunProgramTool(ProgramTool tool, const std::vector<std::string>& names, bool utf8) {
  size_t wanted = tool == ProgramTool::List ? 1 : 2;
  if (names.size() != wanted) {
    std::fputs(tool == ProgramTool::List ? "zezizav: --list needs one FILE\n"
                                         : "zezizav: --convert needs IN and OUT\n",
               stderr);
    return 2;
  }
  try {
    std::string bytes = ReadHostFile(names[0]);
    Workbench bench;
    bench.Load(bytes, names[0]);
    if (tool == ProgramTool::List) {
      std::string text = bench.List();
      if (utf8) text = Cp437TextToUtf8(text);
      // The flush brings out a failure of buffered output, such as a full disk, while it can still
      // change the exit code.
      if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        throw ToolError("cannot write the listing: " + Errno());
      }
      return 0;
    }
    // Save finishes before the output path is touched, so a failed load or save leaves an existing
    // file as it was, and both names may be the same file.
    WriteHostFileAtomically(names[1], bench.Save(tool == ProgramTool::ConvertToAscii));
    return 0;
  } catch (const ToolError& error) {
    std::fprintf(stderr, "zezizav: %s\n", error.message().c_str());
    return 1;
  }
}

}  // namespace zz::platform
