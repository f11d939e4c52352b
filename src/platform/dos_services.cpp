// Start-up of the DOS layer.
#include "platform/dos_services.h"

#include <limits.h>
#include <unistd.h>

#include "platform/dos_paths.h"

void DosStartup() {
  for (int d = 0; d < kDosDriveCount; ++d) DosDrive(d) = DosDriveState{};
  DosForgetAliases();
  DosMount('C', "/");
  DosCurrentDriveRef() = 2;
  char buffer[PATH_MAX];
  // A working directory that has gone leaves C: at its root.
  if (getcwd(buffer, sizeof buffer) && buffer[0] == '/') DosSetHostDirectory(2, buffer);
  DosResetHandles();
  DosEnvironmentFromHost();
  DosResetClock();
  DosClearCriticalError();
  DosSaveTerminalState();
}
