// Nothing a program wrote is lost when the process is told to end: on
// SIGTERM and SIGHUP (and SIGINT when it would end the process rather than
// act as Break) every open output file gets its pending buffer and its
// end-of-file byte written and every handle is closed, and a full-screen
// terminal is given back, before the process ends by the signal. The file
// layer marks the moments it changes a buffer
// or the table with a FileSafetyGuard; a signal arriving then is handled as
// soon as the change is complete.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::io {

// Installs the signal handlers for this interpreter (the process's one).
void InstallFileSafety(Interpreter& in);
// Removes them again (tests, and an interpreter going away).
void RemoveFileSafety();

// Writes every open output file's pending bytes and its byte 26 and closes
// all DOS handles, using only async-signal-safe calls.
void EmergencyCloseFiles(const Interpreter& in);

class FileSafetyGuard {
 public:
  FileSafetyGuard();
  ~FileSafetyGuard();
  FileSafetyGuard(const FileSafetyGuard&) = delete;
  FileSafetyGuard& operator=(const FileSafetyGuard&) = delete;
};

}  // namespace zz::io
