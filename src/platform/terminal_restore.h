// Gives the terminal back as the user had it however the process ends,
// also where no destructor runs: a fatal signal (the file layer's handler
// calls EmergencyRestoreTerminal after closing files) or a crash (handlers
// installed here restore, then let the signal take its course). The
// terminal frontend arms it while it holds the screen.
#pragma once

#include <termios.h>

#include <string_view>

namespace zz::platform {

// From now on an emergency writes `bytes` (leave the alternate screen, show
// the cursor, plain attributes) to `fd` and puts back the terminal modes
// `modes`. The first call also installs the crash handlers and an exit
// handler.
void ArmTerminalRestore(int fd, std::string_view bytes, const termios& modes);
// The frontend gave the terminal back itself (Close, Suspend).
void DisarmTerminalRestore();

// Async-signal-safe: restores the terminal if armed, once.
void EmergencyRestoreTerminal();

}  // namespace zz::platform
