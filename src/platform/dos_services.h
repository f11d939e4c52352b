// The DOS layer as a whole: start-up, and every service header. The file
// subsystem includes this; the pieces live in dos_drives, dos_paths,
// dos_names, dos_directory, dos_handles, dos_environment, dos_exec, dos_clock
// and dos_errors.
#pragma once

#include "platform/dos_clock.h"
#include "platform/dos_directory.h"
#include "platform/dos_drives.h"
#include "platform/dos_environment.h"
#include "platform/dos_errors.h"
#include "platform/dos_exec.h"
#include "platform/dos_handles.h"

// Puts the layer in its start-up state, closing any file handles: only C: is
// mounted, rooted at "/", with the host's working directory as its current
// directory and as the current drive; the environment block from the host's;
// the clock on the host's time; no critical error; the terminal state noted
// for SHELL. Call it before the frontend changes the terminal, so that SHELL's
// children get the terminal as the user had it. Mounts follow with DosMount.
void DosStartup();
