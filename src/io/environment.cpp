// ENVIRON and ENVIRON$: the DOS layer's environment block, whose size is
// fixed at start-up, edited and read by entry. The interpreter parses the
// entry text; the block keeps the entries.
#include <optional>
#include <string>

#include "core/evaluator.h"
#include "core/interpreter.h"
#include "io/dos_commands.h"
#include "io/file_statements.h"
#include "platform/dos_environment.h"
#include "vars/string_space.h"

namespace zz::io {

namespace {

constexpr size_t kMaxString = 255;

bool IsNameEnd(char c) { return c == ' ' || c == '='; }

void ReturnString(Interpreter& in, const std::string& text) {
  if (text.size() > kMaxString) Fail(ErrorCode::StringTooLong);
  in.eval.acc = core::Value::OfString(vars::MakeTempString(in, text.data(), text.size()));
}

}  // namespace

void StatementEnviron(Interpreter& in) {
  std::string entry = StringOperand(in);
  RequireEnd(in);
  // The name is everything before the first blank or "=" that has at least
  // one character before it.
  size_t end = 1;
  while (end < entry.size() && !IsNameEnd(entry[end])) ++end;
  if (end >= entry.size()) Fail(ErrorCode::IllegalFunctionCall);
  std::string name = entry.substr(0, end);
  size_t value = end + 1;
  while (value < entry.size() && entry[value] == ' ') ++value;
  std::string text = entry.substr(value);
  // ";" is how a program writes an empty value: the entry goes.
  if (text == ";") text.clear();
  DosError e = DosEnvironmentSet(name, text);
  if (e == DosError::InsufficientMemory) Fail(ErrorCode::OutOfMemory);
  if (e != DosError::None) Fail(ErrorCode::IllegalFunctionCall);
}

void FunctionEnviron(Interpreter& in) {
  in.Expect('$');
  core::Value& v = core::EvaluateParenthesized(in);
  if (!v.IsString()) {
    uint8_t n = core::ByteOf(v);
    if (n == 0) Fail(ErrorCode::IllegalFunctionCall);
    ReturnString(in, DosEnvironmentEntry(n).value_or(""));
    return;
  }
  uint16_t d = v.descriptor;
  vars::StringDescriptor s = vars::ReadDescriptor(in, d);
  std::string name;
  for (uint8_t i = 0; i < s.length; ++i) name.push_back(static_cast<char>(in.data[static_cast<uint16_t>(s.address + i)]));
  vars::ReleaseTemp(in, d);
  if (name.empty() || name.find_first_of(" =") != std::string::npos) Fail(ErrorCode::IllegalFunctionCall);
  ReturnString(in, DosEnvironmentGet(name).value_or(""));
}

}  // namespace zz::io
