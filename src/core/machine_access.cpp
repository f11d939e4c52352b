// DEF SEG, PEEK, POKE, INP, OUT, WAIT, VARPTR and VARPTR$: memory and ports
// of the emulated PC as a program of the era reaches them.
#include "core/machine_access.h"

#include <thread>

#include "core/dispatch.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/statement_loop.h"
#include "io/file_table.h"
#include "numeric/number_text.h"
#include "platform/pc_ports.h"
#include "screen/video_driver.h"
#include "vars/string_space.h"
#include "vars/variables.h"

namespace zz::core {

namespace {

// Whether segment:offset lies in the DataArea, where a write may change
// program text or variables that remembered lookups rely on.
bool InDataArea(uint16_t segment, uint16_t offset) {
  // Linear addresses are compared because different segment:offset pairs can name the same byte,
  // so a write through another segment is caught too.
  uint32_t linear = platform::AddressSpace::Linear(segment, offset);
  uint32_t base = platform::AddressSpace::Linear(platform::kDataSegment, 0);
  return linear >= base && linear < base + 0x10000;
}

uint16_t EvaluateAddress(Interpreter& in) { return AddressValue(EvaluateExpression(in)); }

}  // namespace

// The port state is reset before MapPcPorts runs. The processor and the instruction limit keep
// whatever they held.
void MachineInit(Interpreter& in) {
  in.machine.segment = platform::kDataSegment;
  in.machine.usr.fill(kUsrUndefined);
  in.machine.ports = platform::PcPortState{};
  platform::MapPcPorts(in);
}

uint16_t CurrentSegment(const Interpreter& in) { return in.machine.segment; }

// An integer keeps its 16 bits, so -1 becomes 65535. Other numeric types go through BitPattern,
// whose nonzero error code is thrown as the BASIC error.
uint16_t AddressValue(const Value& v) {
  RequireNumber(v);
  if (v.number.IsInteger()) return static_cast<uint16_t>(v.number.i);
  num::PatternResult p = num::BitPattern(v.number);
  if (p.error != 0) throw BasicError(static_cast<uint8_t>(p.error));
  return p.value;
}

uint8_t MachinePeek(Interpreter& in, uint16_t segment, uint16_t offset) {
  uint8_t value = 0;
  // The hook is asked only when the segment is exactly the data segment; the same byte reached
  // through another segment is read straight from memory. When the hook returns true, it has
  // supplied the value.
  if (segment == platform::kDataSegment && screen::PeekHook(in, segment, offset, value)) return value;
  return in.memory.Read(segment, offset);
}

void MachinePoke(Interpreter& in, uint16_t segment, uint16_t offset, uint8_t value) {
  if (segment == platform::kDataSegment && screen::PokeHook(in, segment, offset, value)) return;
  in.memory.Write(segment, offset, value);
  // This follows the write, so that no lookup remembered from the old bytes outlives it.
  if (InDataArea(segment, offset)) vars::InvalidateLookups(in);
}

void StatementDefMachine(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  if (c == token::kUsr && !in.OnConstant()) {
    c = in.NextChar();
    uint8_t entry = 0;
    // A digit after USR arrives as a one-token constant, so base + 3 selects entry 3. Without a
    // digit, entry 0 is set.
    if (in.OnConstant() && in.exec.constant.token >= token::kSmallIntegerBase &&
        in.exec.constant.token <= token::kSmallIntegerBase + 9) {
      entry = static_cast<uint8_t>(in.exec.constant.token - token::kSmallIntegerBase);
      in.NextChar();
    }
    in.Expect(token::kEqual);
    in.machine.usr[entry] = EvaluateAddress(in);
    return;
  }
  in.Expect('S');
  in.Expect('E');
  if (in.data[in.exec.text_pointer] != 'G' || in.OnConstant()) Fail(ErrorCode::SyntaxError);
  c = in.NextChar();
  // Only an equals sign brings a new segment; after a bare DEF SEG the data segment is restored.
  if (c == token::kEqual && !in.OnConstant()) {
    in.NextChar();
    in.machine.segment = EvaluateAddress(in);
    return;
  }
  in.machine.segment = platform::kDataSegment;
}

// The argument is already evaluated in the accumulator, which the result then replaces.
void FunctionPeek(Interpreter& in) {
  uint16_t offset = AddressValue(in.eval.acc);
  in.eval.acc = Value::Integer(MachinePeek(in, in.machine.segment, offset));
}

// Both operands are evaluated before memory is touched, so an error in either leaves it unchanged.
void StatementPoke(Interpreter& in) {
  uint16_t offset = EvaluateAddress(in);
  in.Expect(',');
  uint8_t value = EvaluateByte(in);
  MachinePoke(in, in.machine.segment, offset, value);
}

void FunctionInp(Interpreter& in) {
  uint16_t port = AddressValue(in.eval.acc);
  in.eval.acc = Value::Integer(in.ports.In(port));
}

void StatementOut(Interpreter& in) {
  uint16_t port = EvaluateAddress(in);
  in.Expect(',');
  uint8_t value = EvaluateByte(in);
  in.ports.Out(port, value);
}

void StatementWait(Interpreter& in) {
  uint16_t port = EvaluateAddress(in);
  in.Expect(',');
  uint8_t and_mask = EvaluateByte(in);
  uint8_t xor_mask = 0;
  if (in.CurrentChar() == ',' && !in.OnConstant()) {
    in.NextChar();
    xor_mask = EvaluateByte(in);
  }
  // Trailing text is rejected before the first poll; otherwise the syntax error would show only
  // once the wait had ended.
  if (!Interpreter::IsEndOfStatement(in.CurrentChar()) || in.OnConstant()) Fail(ErrorCode::SyntaxError);
  for (uint32_t polls = 1;; ++polls) {
    TrapPoll(in);
    // The XOR mask inverts bits before the AND mask selects them. With both masks 8, a port value
    // of 8 gives 0 and polling goes on, while 0 gives 8 and the wait ends. An AND mask of 0 can
    // never match, leaving TrapPoll as the only way out.
    if (((in.ports.In(port) ^ xor_mask) & and_mask) != 0) return;
    // A wait for a device that never answers leaves the host's other
    // work a chance.
    if ((polls & 0xFF) == 0) std::this_thread::yield();
  }
}

void FunctionVarptr(Interpreter& in) {
  bool descriptor_string = in.CurrentChar() == '$' && !in.OnConstant();
  if (descriptor_string) in.NextChar();
  in.Expect('(');
  // The file form exists only without the dollar sign.
  if (!descriptor_string && in.CurrentChar() == '#' && !in.OnConstant()) {
    in.NextChar();
    int16_t number = EvaluateInteger(in);
    uint16_t block = io::FileVarptr(in, number);
    in.Expect(')');
    in.eval.acc = Value::Integer(static_cast<int16_t>(block));
    return;
  }
  vars::VariableRef v = vars::FindVariable(in, vars::LookupMode::AddressQuery);
  // An address of 0 means the query found no variable to point at.
  if (v.address == 0) Fail(ErrorCode::IllegalFunctionCall);
  in.Expect(')');
  if (!descriptor_string) {
    // The address is returned as a signed integer, so 40000 reads as -25536; AddressValue turns
    // that back into 40000 when it is passed to PEEK or POKE.
    in.eval.acc = Value::Integer(static_cast<int16_t>(v.address));
    return;
  }
  // The string holds the type and then the address, low byte first: an integer at 0x1234 gives 02
  // 34 12.
  const uint8_t bytes[3] = {static_cast<uint8_t>(v.type), static_cast<uint8_t>(v.address),
                            static_cast<uint8_t>(v.address >> 8)};
  in.eval.acc = Value::OfString(vars::MakeTempString(in, bytes, sizeof bytes));
}

}  // namespace zz::core
