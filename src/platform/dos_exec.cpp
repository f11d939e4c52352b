// SHELL's child process.
#include "platform/dos_exec.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/dos_environment.h"
#include "platform/dos_paths.h"

namespace {

// Runs a command as a child process and waits for it to end. DosExec takes the program and the
// variables from the DOS environment block and the starting directory from the current drive. It
// then hands over terminal and keyboard signals, spawns the child, and takes them back. The hooks
// and the start-up terminal state are set beforehand by their own functions; where they are
// absent, DosExec skips those steps.
DosExecHooks g_hooks;
termios g_startup_terminal;
bool g_have_startup_terminal = false;

// Sets the terminal without being stopped should we not be in the foreground.
void SetTerminal(const termios& state) {
  // Changing the terminal from a background process raises SIGTTOU, which stops the process by
  // default; while the signal is blocked, the change goes through.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

bool IsExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The host path of the program COMSPEC names: a host path, a DOS path, or a
// bare name searched along the block's PATH.
bool FindProgram(const std::string& comspec, std::string& program) {
  // Tested first, so "C:/BIN/SH" counts as a host path. It is not checked here; a missing file
  // shows up as an error from posix_spawn.
  if (comspec.find('/') != std::string::npos) {
    program = comspec;
    return true;
  }
  if (comspec.find('\\') != std::string::npos || (comspec.size() >= 2 && comspec[1] == ':'))
    return DosHostPath(comspec, program) == DosError::None && IsExecutable(program);
  std::string path = DosEnvironmentGet("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  // The <= lets a trailing colon count as an empty last element: "/bin:" tries /bin, then the
  // host's working directory.
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find(':', at);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(at, end - at);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + comspec;
    if (IsExecutable(candidate)) {
      program = candidate;
      return true;
    }
    at = end + 1;
  }
  return false;
}

// Kept apart from DosErrorFromErrno: ENOTDIR means FileNotFound here, and no critical error is
// recorded.
DosError SpawnError(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return DosError::FileNotFound;
    case ENOMEM:
    case E2BIG: return DosError::InsufficientMemory;
    case EACCES: return DosError::AccessDenied;
    default: return DosError::GeneralFailure;
  }
}

}  // namespace

void DosSetExecHooks(DosExecHooks hooks) { g_hooks = std::move(hooks); }

void DosSaveTerminalState() {
  g_have_startup_terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_startup_terminal) == 0;
}

DosExecResult DosExec(std::string_view command) {
  DosExecResult result;
  std::string comspec = DosEnvironmentGet("COMSPEC").value_or("");
  if (comspec.empty()) comspec = "/bin/sh";
  std::string program;
  // Returns before any signal or terminal state has changed, so there is nothing to undo.
  if (!FindProgram(comspec, program)) {
    result.error = DosError::FileNotFound;
    return result;
  }

  std::vector<std::string> args = {program};
  if (!command.empty()) {
    args.emplace_back("-c");
    args.emplace_back(command);
  }
  // The pointers refer to the strings in args, which must not be altered or destroyed before the
  // spawn. The same holds for envp and entries.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = DosEnvironmentEntries();
  std::vector<char*> envp;
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const DosDriveState& drive = DosDrive(DosGetCurrentDrive());
  std::string cwd = DosHostJoin(drive.root, drive.cwd);
  struct stat st;
  // If the directory is gone, the child starts in this process's own working directory instead of
  // failing to start.
  if (stat(cwd.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  // Ignored signals and the signal mask are inherited across a spawn. Without these resets the
  // child would ignore SIGINT and SIGQUIT and have SIGCHLD blocked, as set below.
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // Output the interpreter has buffered comes before the child's.
  std::fflush(nullptr);
  termios before;
  // Read before the hook runs, so a change made by beforeChild is not mistaken for the state to
  // put back.
  bool have_before = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &before) == 0;
  if (g_hooks.beforeChild) g_hooks.beforeChild();
  if (g_have_startup_terminal) SetTerminal(g_startup_terminal);

  // As system() does: the child takes the keyboard's signals, and nobody else
  // may reap it.
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  sigset_t chld, old_mask;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  pthread_sigmask(SIG_BLOCK, &chld, &old_mask);

  pid_t pid;
  // The error comes back as the return value, not in errno.
  int err = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  if (err != 0) {
    result.error = SpawnError(err);
  } else {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit code 3 stays 3; a child killed by signal 9 gives 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
  }

  // A failed spawn passes through here too, so the signal settings are restored on both paths.
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // Comes before afterChild, so the hook finds the terminal as it was when DosExec was called.
  if (have_before) SetTerminal(before);
  if (g_hooks.afterChild) g_hooks.afterChild();
  return result;
}
