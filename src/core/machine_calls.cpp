// USR, CALL and CALLS: far calls into machine code on the emulated 8086.
//
// Every routine starts with CS at the current segment, DS, ES and SS at the
// data segment and SP on the interpreter's own stack, and ends with a far
// return to an address in the data segment that the processor watches for.
//
// CALL pushes the offset of each argument's value (of a string's
// descriptor), CALLS the data segment and then the offset, in order, so
// the last argument lies nearest the return address; the routine removes
// them with its RETF n.
//
// USR passes its argument in the Accumulator image of the data segment:
//   AL  the argument's type (2 integer, 3 string, 4 single, 8 double), also
//       in the type byte two below the image (BX-2)
//   BX  the address of the image: the number, or a word holding the
//       string's descriptor address
//   DX  a string argument's descriptor address
//   SI  the address of two far pointers: the first converts the
//       Accumulator to integer (also left in BX), the second makes BX the
//       integer result.
// Whatever type and value the routine leaves in the image is the result.
#include <cstring>

#include "console/keyboard.h"
#include "core/control_stack.h"
#include "core/data_area.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/machine_access.h"
#include "core/run_control.h"
#include "core/startup.h"
#include "platform/x86_cpu.h"
#include "vars/string_space.h"
#include "vars/variables.h"

namespace zz::core {

namespace {

using platform::X86Registers;

void WriteAccumulatorImage(Interpreter& in, const Value& v) {
  in.data[layout::kMachineAccumulatorType] = static_cast<uint8_t>(v.type());
  uint8_t* image = in.data + layout::kMachineAccumulator;
  std::memset(image, 0, 8);
  switch (v.type()) {
    case ValueType::Integer: std::memcpy(image, &v.number.i, 2); break;
    case ValueType::Single: std::memcpy(image, &v.number.s.bits, 4); break;
    case ValueType::Double: std::memcpy(image, &v.number.d.bits, 8); break;
    case ValueType::String: std::memcpy(image, &v.descriptor, 2); break;
  }
}

Value ReadAccumulatorImage(Interpreter& in) {
  uint8_t type = in.data[layout::kMachineAccumulatorType];
  switch (type) {
    case 2:
    case 4:
    case 8:
      return LoadValue(in, vars::VariableRef{layout::kMachineAccumulator, static_cast<ValueType>(type)});
    case 3:
      return Value::OfString(in.ReadWord(layout::kMachineAccumulator));
    default:
      Fail(ErrorCode::IllegalFunctionCall);  // the routine left no type we know
  }
}

// Runs the routine at current segment : offset with the registers given
// (CS, IP, DS, ES, SS and SP are set here) and the interpreter's stack as
// it stands, then deals with how it ended.
void RunRoutine(Interpreter& in, uint16_t offset, X86Registers& r,
                const std::vector<platform::EntryPoint>& entries) {
  in.Push(platform::kDataSegment);
  in.Push(layout::kMachineReturnAddress);
  // What a program that PEEKs these addresses sees: far returns, and a halt
  // where routines return to.
  in.data[layout::kUsrToIntegerEntry] = 0xCB;
  in.data[layout::kUsrIntegerResultEntry] = 0xCB;
  in.data[layout::kMachineReturnAddress] = 0xF4;
  r.cs = in.machine.segment;
  r.ip = offset;
  r.ds = r.es = r.ss = platform::kDataSegment;
  r.sp = in.exec.stack_pointer;
  if (!in.machine.cpu) in.machine.cpu = std::make_unique<platform::X86Cpu>();
  platform::RoutineEnd end;
  try {
    end = in.machine.cpu->Run(in, r, platform::kDataSegment, layout::kMachineReturnAddress, entries,
                              in.machine.instruction_limit);
  } catch (...) {
    vars::InvalidateLookups(in);
    throw;
  }
  // The routine may have changed anything in the data segment.
  vars::InvalidateLookups(in);
  switch (end) {
    case platform::RoutineEnd::Returned: return;
    case platform::RoutineEnd::Break: BreakStop(in);
    case platform::RoutineEnd::DivideError: Fail(ErrorCode::DivisionByZero);
    case platform::RoutineEnd::EndOfInput: EndAsSystem(in);
    case platform::RoutineEnd::Halted:
    case platform::RoutineEnd::InvalidOpcode:
    case platform::RoutineEnd::Runaway: Fail(ErrorCode::IllegalFunctionCall);
  }
}

// The value of the simple variable CALL names, as an address; the text
// pointer ends after the name.
uint16_t RoutineOffset(Interpreter& in) {
  vars::StoredName name;
  uint16_t after = 0;
  uint16_t position = in.OnConstant() ? in.exec.constant.position : in.exec.text_pointer;
  if (!vars::PeekName(in, position, name, after)) Fail(ErrorCode::SyntaxError);
  vars::VariableRef v{vars::PeekSimple(in, name), static_cast<ValueType>(name.type)};
  in.exec.text_pointer = after;
  in.CurrentChar();
  if (v.type == ValueType::String) Fail(ErrorCode::TypeMismatch);
  if (v.address == 0) return 0;  // never assigned: 0, as its value reads
  return AddressValue(LoadValue(in, v));
}

void CallStatement(Interpreter& in, bool with_segments) {
  uint16_t offset = RoutineOffset(in);
  CheckStackRoom(in, 32);
  uint16_t stack_before = in.exec.stack_pointer;
  if (in.CurrentChar() == '(' && !in.OnConstant()) {
    bool array_element_passed = false;
    do {
      in.NextChar();
      uint16_t array_start = in.ArrayStart();
      vars::VariableRef v = vars::FindVariable(in, vars::LookupMode::Normal);
      // A new simple variable moves every array and with them an element
      // whose address is already on the stack.
      if (array_element_passed && in.ArrayStart() != array_start && !in.options.static_files) {
        Fail(ErrorCode::IllegalFunctionCall);
      }
      if (v.address >= in.ArrayStart() && v.address < in.ArrayEnd()) array_element_passed = true;
      CheckStackRoom(in, 2);
      if (with_segments) in.Push(platform::kDataSegment);
      in.Push(v.address);
    } while (in.CurrentChar() == ',' && !in.OnConstant());
    in.Expect(')');
  }
  if (!Interpreter::IsEndOfStatement(in.CurrentChar()) || in.OnConstant()) Fail(ErrorCode::SyntaxError);
  X86Registers r;
  RunRoutine(in, offset, r, {});
  in.exec.stack_pointer = stack_before;
}

}  // namespace

MachineState::MachineState() { usr.fill(kUsrUndefined); }
MachineState::~MachineState() = default;

void StatementCall(Interpreter& in) { CallStatement(in, false); }

void StatementCalls(Interpreter& in) { CallStatement(in, true); }

void FunctionUsr(Interpreter& in) {
  uint8_t entry = 0;
  if (in.OnConstant() && in.exec.constant.token >= token::kSmallIntegerBase &&
      in.exec.constant.token <= token::kSmallIntegerBase + 9) {
    entry = static_cast<uint8_t>(in.exec.constant.token - token::kSmallIntegerBase);
    in.NextChar();
  }
  Value argument = EvaluateParenthesized(in);
  uint16_t offset = in.machine.usr[entry];
  if (offset == kUsrUndefined) Fail(ErrorCode::IllegalFunctionCall);
  if (argument.IsString()) vars::ReleaseTemp(in, argument.descriptor);
  WriteAccumulatorImage(in, argument);

  const uint16_t table = layout::kUsrEntryTable;
  in.WriteWord(table, layout::kUsrToIntegerEntry);
  in.WriteWord(static_cast<uint16_t>(table + 2), platform::kDataSegment);
  in.WriteWord(static_cast<uint16_t>(table + 4), layout::kUsrIntegerResultEntry);
  in.WriteWord(static_cast<uint16_t>(table + 6), platform::kDataSegment);
  std::vector<platform::EntryPoint> entries;
  entries.push_back({platform::kDataSegment, layout::kUsrToIntegerEntry, [&in](X86Registers& r) {
                       Value v = ReadAccumulatorImage(in);
                       ForceType(in, v, ValueType::Integer);
                       WriteAccumulatorImage(in, v);
                       r.bx = static_cast<uint16_t>(v.number.i);
                     }});
  entries.push_back({platform::kDataSegment, layout::kUsrIntegerResultEntry, [&in](X86Registers& r) {
                       WriteAccumulatorImage(in, Value::Integer(static_cast<int16_t>(r.bx)));
                     }});

  X86Registers r;
  r.set_al(static_cast<uint8_t>(argument.type()));
  r.bx = layout::kMachineAccumulator;
  r.dx = argument.IsString() ? argument.descriptor : 0;
  r.si = table;
  uint16_t stack_before = in.exec.stack_pointer;
  CheckStackRoom(in, 32);
  RunRoutine(in, offset, r, entries);
  in.exec.stack_pointer = stack_before;
  Value result = ReadAccumulatorImage(in);
  if (result.IsString()) {
    // The string the routine leaves is copied to a new temporary: it is
    // often the argument's own, whose temporary was given back before the
    // call, and whose characters the next string operation may reuse.
    vars::StringDescriptor d = vars::ReadDescriptor(in, result.descriptor);
    uint8_t bytes[255];
    for (uint8_t i = 0; i < d.length; ++i) bytes[i] = in.data[static_cast<uint16_t>(d.address + i)];
    result = Value::OfString(vars::MakeTempString(in, bytes, d.length));
  }
  in.eval.acc = result;
}

}  // namespace zz::core
