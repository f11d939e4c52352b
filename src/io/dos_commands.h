// The statements and functions that reach the DOS layer directly rather
// than through a file: FILES, KILL, NAME, CHDIR, MKDIR, RMDIR
// (dos_commands.cpp), SHELL (shell.cpp), ENVIRON and ENVIRON$
// (environment.cpp), ERDEV, ERDEV$, IOCTL and IOCTL$ (device_control.cpp).
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::io {

void StatementFiles(Interpreter& in);
void StatementKill(Interpreter& in);
void StatementName(Interpreter& in);
void StatementChdir(Interpreter& in);
void StatementMkdir(Interpreter& in);
void StatementRmdir(Interpreter& in);

void StatementShell(Interpreter& in);

void StatementEnviron(Interpreter& in);
// ENVIRON$(n) and ENVIRON$(name$), on the character after the token.
void FunctionEnviron(Interpreter& in);

// ERDEV and ERDEV$, on the character after the token.
void FunctionErdev(Interpreter& in);
void StatementIoctl(Interpreter& in);
// IOCTL$([#]n), on the character after the token.
void FunctionIoctl(Interpreter& in);

}  // namespace zz::io
