// SHELL: the host's command processor (COMSPEC, /bin/sh by default) run as
// a child through the DOS layer, with the console's pending output written
// out first and the terminal as the user had it while the child runs.
#include <string>

#include "core/interpreter.h"
#include "core/subsystem_hooks.h"
#include "io/disk_files.h"
#include "io/dos_commands.h"
#include "io/file_statements.h"
#include "io/printers.h"
#include "io/stream.h"
#include "platform/dos_exec.h"
#include "screen/video_driver.h"

namespace zz::io {

namespace {

// The command tail holds a length byte, the switch, "C", a blank, the
// command and a carriage return: a command must leave room for them.
constexpr size_t kMaxCommand = 127;
constexpr uint16_t kParagraph = 16;

// What the console does around the child: everything the interpreter has
// written so far reaches the terminal before the child writes; afterwards
// the screen model goes on from a fresh row, since the child's output moved
// the terminal's cursor where the model cannot see.
// An attached frontend gives the terminal to the child and takes it back.
void PauseConsole(Interpreter& in) {
  screen::ScreenSuspend(in);
  in.host.Flush();
  if (in.frontend != nullptr) in.frontend->Suspend();
}
void ResumeConsole(Interpreter& in) {
  if (in.frontend != nullptr) in.frontend->Resume();
  screen::ScreenResume(in);
  in.console.previous_stream_byte = 0;
  ConsoleNewLineIfNeeded(in);
}

// Clears the hooks however the child's run ends.
struct ExecHooksInPlace {
  explicit ExecHooksInPlace(Interpreter& in) {
    DosSetExecHooks({[&in] { PauseConsole(in); }, [&in] { ResumeConsole(in); }});
  }
  ~ExecHooksInPlace() { DosSetExecHooks({}); }
  ExecHooksInPlace(const ExecHooksInPlace&) = delete;
  ExecHooksInPlace& operator=(const ExecHooksInPlace&) = delete;
};

}  // namespace

void StatementShell(Interpreter& in) {
  std::string command;
  bool given = !Interpreter::IsEndOfStatement(in.CurrentChar());
  if (given) {
    command = StringOperand(in);
    if (command.size() > kMaxCommand) Fail(ErrorCode::IllegalFunctionCall);
  }
  RequireEnd(in);
  // The child needs room between the arrays and string space, as it did
  // when it was given the interpreter's free memory.
  core::CompactStringSpace(in);
  uint32_t arrays = (uint32_t{in.ArrayEnd()} & ~uint32_t{kParagraph - 1}) + kParagraph;
  if (uint32_t{in.StringBottom()} < arrays + kParagraph) Fail(ErrorCode::OutOfMemory);
  core::ResetSound(in);
  // The child may print too: what the program printed is a job of its own.
  ClosePrinterHandles(in);
  // An empty command string still runs the processor with an empty
  // command, which returns at once; only SHELL alone is interactive.
  if (given && command.empty()) command.push_back(' ');
  DosExecResult result;
  {
    ExecHooksInPlace hooks(in);
    result = DosExec(command);
  }
  // The child may have changed files the program is reading.
  DiskDropReadAhead(in);
  if (result.error == DosError::InsufficientMemory) Fail(ErrorCode::OutOfMemory);
  if (result.error == DosError::FileNotFound) Fail(ErrorCode::FileNotFound);
  if (result.error != DosError::None) Fail(ErrorCode::InternalError);
}

}  // namespace zz::io
