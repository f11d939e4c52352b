// Running a child command for SHELL: COMSPEC from the DOS environment block
// (default /bin/sh), given "-c command" as two arguments, or nothing for an
// interactive shell; the child gets the edited environment and starts in the
// host directory of the current drive's current directory.
#pragma once

#include <functional>
#include <string_view>

#include "platform/dos_errors.h"

// Called just before the child starts and just after it ends, so that the
// interpreter can pause and resume its own terminal handling.
struct DosExecHooks {
  std::function<void()> beforeChild;
  std::function<void()> afterChild;
};
void DosSetExecHooks(DosExecHooks hooks);

struct DosExecResult {
  DosError error = DosError::None;  // FileNotFound, InsufficientMemory, others
  int exitStatus = 0;               // the child's exit code, 128 + signal if killed
};

// While the child runs, SIGINT and SIGQUIT are ignored here (the child takes
// them) and the terminal is in the state it had at start-up; afterwards the
// terminal state of before the call is put back.
DosExecResult DosExec(std::string_view command);

// Notes the terminal state of standard input (when it is a terminal) as the
// one children get. Called at start-up.
void DosSaveTerminalState();
