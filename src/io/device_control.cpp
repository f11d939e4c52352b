// ERDEV and ERDEV$ (the last critical error the DOS layer recorded), and
// IOCTL and IOCTL$ (control strings to and from a host character device).
#include <string>

#include "core/evaluator.h"
#include "core/interpreter.h"
#include "io/dos_commands.h"
#include "io/fcb.h"
#include "io/file_statements.h"
#include "io/file_table.h"
#include "platform/dos_errors.h"
#include "platform/dos_handles.h"
#include "vars/string_space.h"

namespace zz::io {

namespace {

constexpr size_t kMaxControlString = 255;

// The block of an open file for IOCTL and IOCTL$: a number that is not
// open is "Bad file number" here.
uint16_t ControlledFile(Interpreter& in, int number) {
  if (number < 0 || number > 255) Fail(ErrorCode::IllegalFunctionCall);
  uint16_t block = number == 0 ? 0 : FindFile(in, static_cast<uint8_t>(number));
  if (block == 0) Fail(ErrorCode::BadFileNumber);
  return block;
}

// The host handle of a file that has one; the interpreter's own devices
// (keyboard, screen, printers, serial ports) take no control strings.
DosHandle HostHandle(Interpreter& in, uint16_t block) {
  Fcb f(in, block);
  if (f.device_index() != kDiskDevice || f.mode() == kModeFree) Fail(ErrorCode::IllegalFunctionCall);
  return f.Word(fcb::kHandle);
}

[[noreturn]] void RaiseControlError(DosError e) {
  Fail(e == DosError::InvalidData ? ErrorCode::DeviceFault : ErrorCode::IllegalFunctionCall);
}

}  // namespace

void FunctionErdev(Interpreter& in) {
  if (in.CurrentChar() == '$' && !in.OnConstant()) {
    in.NextChar();
    std::string text = DosErdevText();
    in.eval.acc = core::Value::OfString(vars::MakeTempString(in, text.data(), text.size()));
    return;
  }
  in.eval.acc = core::Value::Integer(static_cast<int16_t>(DosErdev()));
}

void StatementIoctl(Interpreter& in) {
  uint16_t block = ControlledFile(in, FileNumberOperand(in));
  in.Expect(',');
  std::string control = StringOperand(in);
  RequireEnd(in);
  if ((Fcb(in, block).Byte(fcb::kFlags) & fcb::kFlagControlStrings) == 0) Fail(ErrorCode::IllegalFunctionCall);
  DosError e = DosIoctlWrite(HostHandle(in, block), control);
  if (e != DosError::None) RaiseControlError(e);
}

void FunctionIoctl(Interpreter& in) {
  in.Expect('$');
  in.Expect('(');
  uint16_t block = ControlledFile(in, FileNumberOperand(in));
  in.Expect(')');
  std::string data;
  DosError e = DosIoctlRead(HostHandle(in, block), data);
  if (e != DosError::None) RaiseControlError(e);
  if (data.size() > kMaxControlString) data.resize(kMaxControlString);
  in.eval.acc = core::Value::OfString(vars::MakeTempString(in, data.data(), data.size()));
}

}  // namespace zz::io
