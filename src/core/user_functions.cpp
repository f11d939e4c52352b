/*
 * Stores user-function definitions and evaluates calls to them. DEF FN writes into the function's
 * record the text position just after its name, and a call walks that definition and its own
 * argument list in step, swapping the text pointer between the two. Each argument is converted and
 * pushed as it is evaluated; once the list ends, the pushed arguments become the collected block,
 * the caller's active block goes on the stack and the body runs on the new one. The blocks and the
 * stack are shared state, so the order push, collect, save, evaluate, restore must be kept.
 */
#include "core/user_functions.h"

#include <algorithm>
#include <cstring>

#include "core/control_stack.h"
#include "core/dispatch.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/machine_access.h"
#include "core/text_scan.h"
#include "core/user_function_frames.h"
#include "vars/string_space.h"
#include "vars/variable_records.h"
#include "vars/variables.h"

namespace zz::core {

namespace {

// While the scan stands on a constant, the place in the program comes from the constant's own
// record, not from the text pointer.
uint16_t RawPosition(const Interpreter& in) {
  return in.OnConstant() ? in.exec.constant.position : in.exec.text_pointer;
}

void PushArgument(Interpreter& in, const Value& v, uint16_t name_at) {
  uint64_t bits = v.descriptor;
  if (!v.IsString()) {
    const num::Number& n = v.number;
    // The cast keeps a negative integer from spreading its sign over the upper bits: -1 becomes
    // 0xFFFF.
    bits = n.IsInteger() ? static_cast<uint16_t>(n.i) : n.IsSingle() ? n.s.bits : n.d.bits;
  }
  fn::PushArgument(in, v.type(), bits, name_at);
}

// Pops the top pending argument; returns the position of its name.
uint16_t PopArgument(Interpreter& in, Value& v) {
  uint16_t sp = in.exec.stack_pointer;
  uint16_t name_at = in.ReadWord(static_cast<uint16_t>(sp + fn::kArgumentName));
  auto type = static_cast<ValueType>(in.ReadWord(static_cast<uint16_t>(sp + fn::kArgumentType)));
  uint16_t value_at = static_cast<uint16_t>(sp + fn::kArgumentValue);
  if (type == ValueType::String) {
    v = Value::OfString(in.ReadWord(value_at));
  } else {
    v = Value::Of(num::LoadImage(type, in.data + value_at));
  }
  // Frees exactly what the push took, worked out from the type just read: an integer or a string
  // takes three words, so 6 bytes.
  in.exec.stack_pointer = static_cast<uint16_t>(sp + 2 * fn::ArgumentWords(type));
  return name_at;
}

}  // namespace

void CollectParameters(Interpreter& in, uint16_t arguments) {
  // The last argument first, so that its temporary is the top one.
  for (; arguments > 0; --arguments) {
    Value v;
    uint16_t name_at = PopArgument(in, v);
    vars::VariableRef parameter = vars::AppendParameter(in, name_at);
    StoreValue(in, parameter, v);
  }
}

void EndFunctionBody(Interpreter& in, Value& result) {
  if (result.IsString() && !vars::IsTempDescriptor(result.descriptor)) {
    // The parameter block holding the string is about to go.
    result = Value::OfString(vars::CopyToStringSpace(in, result.descriptor));
  }
  // Must follow the copy above, since it overwrites the active block with the caller's.
  fn::RestoreActiveBlock(in);
}

void StatementDef(Interpreter& in) {
  if (in.CurrentChar() != token::kFn || in.OnConstant()) {
    StatementDefMachine(in);  // DEF SEG, DEF USR
    return;
  }
  // The record will hold a position in the text, and a typed line's text lasts only until the
  // CrunchBuffer is filled again.
  if (in.CurrentLine() == kDirectModeLine) Fail(ErrorCode::IllegalDirect);
  in.NextChar();
  vars::VariableRef f = vars::FindVariable(in, vars::LookupMode::UserFunction);
  uint16_t definition = RawPosition(in);
  uint8_t c = in.CurrentChar();
  if (c == '(') {
    do {
      in.NextChar();
      vars::SkipName(in);
      c = in.CurrentChar();
    } while (c == ',');
    if (c != ')') Fail(ErrorCode::SyntaxError);
  }
  // Compiled calls follow the definition they were made from.
  uint16_t before = in.ReadWord(f.address);
  // Zero means not defined before. A DEF FN run again at the same place, as in a loop, stores the
  // same position and keeps the lookups.
  if (before != 0 && before != definition) vars::InvalidateLookups(in);
  in.WriteWord(f.address, definition);
  // The body is skipped unread, so an error in it, or a missing equals sign, shows only when the
  // function is called.
  in.exec.text_pointer = SkipStatement(in, RawPosition(in));
}

Value CallUserFunction(Interpreter& in) {
  vars::VariableRef f = vars::FindVariable(in, vars::LookupMode::UserFunction);
  uint16_t definition = in.ReadWord(f.address);
  if (definition == 0) Fail(ErrorCode::UndefinedUserFunction);
  ValueType function_type = f.type;
  uint16_t call = RawPosition(in);
  in.exec.text_pointer = definition;
  uint8_t c = in.CurrentChar();
  bool has_parameters = c == '(';
  if (has_parameters) {
    in.exec.text_pointer = call;
    if (in.CurrentChar() != '(') Fail(ErrorCode::SyntaxError);
    uint16_t arguments = 0;
    for (;;) {
      // The parameter, looked up as a variable for its type.
      in.exec.text_pointer = definition;
      // Steps over the opening bracket the first time and over a comma after that, as the call's
      // side does below.
      in.NextChar();
      uint16_t name_at = RawPosition(in);
      vars::VariableRef parameter = vars::FindVariable(in, vars::LookupMode::Normal);
      uint8_t d = in.CurrentChar();
      definition = RawPosition(in);
      // The argument.
      in.exec.text_pointer = call;
      in.NextChar();
      Value v = EvaluateExpression(in);
      ForceType(in, v, parameter.type);
      PushArgument(in, v, name_at);
      ++arguments;
      uint8_t a = in.CurrentChar();
      call = RawPosition(in);
      if (a != ',' && a != ')') Fail(ErrorCode::SyntaxError);
      // Both lists must go on or end together: FNA(1) for a function of two parameters meets a
      // comma against a closing bracket and fails.
      if (d != a) Fail(ErrorCode::SyntaxError);
      if (a == ')') break;
    }
    // Collected only now, because an FN call inside an argument uses the collected block itself
    // and leaves it empty.
    CollectParameters(in, arguments);
    in.exec.text_pointer = definition;
    in.NextChar();
  }
  if (in.CurrentChar() != token::kEqual) Fail(ErrorCode::SyntaxError);
  fn::SaveActiveBlock(in);
  in.NextChar();
  Value result = EvaluateExpression(in);
  if (!Interpreter::IsEndOfStatement(in.CurrentChar())) Fail(ErrorCode::SyntaxError);
  EndFunctionBody(in, result);
  in.exec.text_pointer = call;
  if (has_parameters) {
    in.NextChar();
  } else {
    // Called for its effect on the scan state after the text pointer was put back; the character
    // itself is not needed.
    in.CurrentChar();
  }
  ForceType(in, result, function_type);
  return result;
}

void ClearUserFunctionState(Interpreter& in) {
  // With both sizes zero the blocks count as empty, so their bytes need no clearing.
  in.WriteWord(layout::kActiveParametersSize, 0);
  in.WriteWord(layout::kCollectedParametersSize, 0);
  in.eval.function_depth = 0;
  in.eval.saved_parameters = 0;
}

}  // namespace zz::core
