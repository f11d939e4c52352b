// The emulated processor over libx86emu. The library's memory and port
// accesses all come here and go to our address space and port space, so a
// routine can reach nothing outside the emulated PC; software interrupts
// and faults come here too. The routine runs in slices so that Break can
// stop it, and C++ errors raised by our services never unwind through the
// library: they are kept, the processor is stopped, and the error is
// raised again once Run has it back.
#include "platform/x86_cpu.h"

#include <x86emu.h>

#include <exception>

#include "console/keyboard.h"
#include "core/interpreter.h"
#include "platform/x86_services.h"

namespace zz::platform {

struct X86Cpu::Impl {
  x86emu_t* emu = nullptr;
  Interpreter* in = nullptr;
  uint16_t return_segment = 0, return_offset = 0;
  const std::vector<EntryPoint>* entries = nullptr;
  bool stopped = false;
  RoutineEnd end = RoutineEnd::Returned;
  std::exception_ptr error;
  // The repeated string instruction about to run or just run: its count
  // register (ECX with 32-bit addressing, else CX) before it.
  bool repeating = false;
  bool repeat_count32 = false;
  uint32_t repeat_count_before = 0;

  void Stop(RoutineEnd why) {
    stopped = true;
    end = why;
    x86emu_stop(emu);
  }
};

namespace {

X86Cpu::Impl& ImplOf(x86emu_t* emu) { return *static_cast<X86Cpu::Impl*>(emu->_private); }

unsigned AccessSize(unsigned type) {
  switch (type & 0xFF) {
    case X86EMU_MEMIO_16: return 2;
    case X86EMU_MEMIO_32: return 4;
    default: return 1;
  }
}

// Every memory and port access of the routine. Linear addresses beyond the
// address space (reachable only with 32-bit address overrides) read as an
// empty bus and ignore writes.
unsigned MemoryAndPorts(x86emu_t* emu, u32 address, u32* value, unsigned type) {
  Interpreter& in = *ImplOf(emu).in;
  unsigned size = AccessSize(type);
  unsigned kind = type & ~0xFFu;
  if (kind == X86EMU_MEMIO_I || kind == X86EMU_MEMIO_O) {
    try {
      if (kind == X86EMU_MEMIO_I) {
        u32 v = 0;
        for (unsigned i = 0; i < size; ++i) {
          v |= u32{in.ports.In(static_cast<uint16_t>(address + i))} << (8 * i);
        }
        *value = v;
      } else {
        for (unsigned i = 0; i < size; ++i) {
          in.ports.Out(static_cast<uint16_t>(address + i), static_cast<uint8_t>(*value >> (8 * i)));
        }
      }
    } catch (...) {
      X86Cpu::Impl& impl = ImplOf(emu);
      impl.error = std::current_exception();
      impl.Stop(RoutineEnd::Returned);
      if (kind == X86EMU_MEMIO_I) *value = 0xFFFFFFFFu;
    }
    return 0;
  }
  uint8_t* bytes = in.memory.Window(0);
  if (kind == X86EMU_MEMIO_W) {
    for (unsigned i = 0; i < size; ++i) {
      u32 a = address + i;
      if (a < AddressSpace::kSize) bytes[a] = static_cast<uint8_t>(*value >> (8 * i));
    }
  } else {
    u32 v = 0;
    for (unsigned i = 0; i < size; ++i) {
      u32 a = address + i;
      v |= u32{a < AddressSpace::kSize ? bytes[a] : uint8_t{0xFF}} << (8 * i);
    }
    *value = v;
  }
  return 0;
}

X86Registers ReadRegisters(const x86emu_t* emu) {
  const x86emu_regs_t& x = emu->x86;
  X86Registers r;
  r.ax = x.R_AX;
  r.bx = x.R_BX;
  r.cx = x.R_CX;
  r.dx = x.R_DX;
  r.si = x.R_SI;
  r.di = x.R_DI;
  r.bp = x.R_BP;
  r.sp = x.R_SP;
  r.cs = x.R_CS;
  r.ds = x.R_DS;
  r.es = x.R_ES;
  r.ss = x.R_SS;
  r.ip = x.R_IP;
  r.flags = static_cast<uint16_t>(x.R_FLG);
  return r;
}

// Sets the 16-bit registers, leaving the upper halves of the 32-bit ones
// alone (a fresh run starts from a reset, where they are 0). A segment
// register is loaded only when it differs from `before` (always without
// one), so a service does not disturb the segment caches.
void WriteRegisters(x86emu_t* emu, const X86Registers& r, const X86Registers* before = nullptr) {
  x86emu_regs_t& x = emu->x86;
  x.R_AX = r.ax;
  x.R_BX = r.bx;
  x.R_CX = r.cx;
  x.R_DX = r.dx;
  x.R_SI = r.si;
  x.R_DI = r.di;
  x.R_BP = r.bp;
  x.R_SP = r.sp;
  x.R_IP = r.ip;
  x.R_FLG = (x.R_FLG & ~0xFFFFu) | r.flags | F_ALWAYS_ON;
  auto load = [emu, before](sel_t* seg, uint16_t value, uint16_t old) {
    if (before == nullptr || value != old) x86emu_set_seg_register(emu, seg, value);
  };
  load(emu->x86.R_CS_SEL, r.cs, before ? before->cs : 0);
  load(emu->x86.R_DS_SEL, r.ds, before ? before->ds : 0);
  load(emu->x86.R_ES_SEL, r.es, before ? before->es : 0);
  load(emu->x86.R_SS_SEL, r.ss, before ? before->ss : 0);
}

uint16_t PopWord(Interpreter& in, X86Registers& r) {
  uint16_t v = static_cast<uint16_t>(in.memory.Read(r.ss, r.sp) |
                                     (in.memory.Read(r.ss, static_cast<uint16_t>(r.sp + 1)) << 8));
  r.sp = static_cast<uint16_t>(r.sp + 2);
  return v;
}

// The start of the instruction at CS:IP: its prefixes and its opcode.
struct InstructionStart {
  bool operand32 = false, address32 = false, repeated = false;
  uint8_t opcode = 0;
  uint16_t opcode_ip = 0;
};

InstructionStart DecodeStart(const Interpreter& in, const x86emu_t* emu) {
  InstructionStart d;
  uint16_t cs = emu->x86.R_CS;
  uint16_t ip = emu->x86.R_IP;
  for (int i = 0; i < 15; ++i, ++ip) {
    uint8_t b = in.memory.Read(cs, ip);
    switch (b) {
      case 0x66: d.operand32 = !d.operand32; continue;
      case 0x67: d.address32 = !d.address32; continue;
      case 0xF2: case 0xF3: d.repeated = true; continue;
      case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65: case 0xF0:
        continue;
      default:
        break;
    }
    d.opcode = b;
    d.opcode_ip = ip;
    return d;
  }
  return d;  // fifteen prefixes: the processor faults, opcode 0 here
}

bool IsStringInstruction(uint8_t opcode) {
  switch (opcode) {
    case 0x6C: case 0x6D: case 0x6E: case 0x6F:  // INS, OUTS
    case 0xA4: case 0xA5: case 0xA6: case 0xA7:  // MOVS, CMPS
    case 0xAA: case 0xAB: case 0xAC: case 0xAD:  // STOS, LODS
    case 0xAE: case 0xAF:                        // SCAS
      return true;
    default:
      return false;
  }
}

// Instructions the library cannot be left to run, stopped with the fault
// the processor raises for them:
//  - AAM 0, and IDIV of the most negative dividend (which overflows
//    whatever the divisor): the library divides on the host, and the
//    host's trap would end the process. The processor's divide error.
//  - a repeated string instruction with 32-bit addressing and more than
//    64 Ki repetitions: the library would run all of them (up to four
//    thousand million) as one instruction, deaf to Break; the offset
//    leaves the segment on the way, a general protection fault.
bool FaultsFirst(const Interpreter& in, const x86emu_t* emu, const InstructionStart& d, RoutineEnd& end) {
  const x86emu_regs_t& x = emu->x86;
  uint16_t cs = x.R_CS;
  switch (d.opcode) {
    case 0xD4:  // AAM imm8
      end = RoutineEnd::DivideError;
      return in.memory.Read(cs, static_cast<uint16_t>(d.opcode_ip + 1)) == 0;
    case 0xF7: {  // group 3, r/m16 or r/m32; /7 is IDIV
      uint8_t modrm = in.memory.Read(cs, static_cast<uint16_t>(d.opcode_ip + 1));
      end = RoutineEnd::DivideError;
      if (((modrm >> 3) & 7) != 7) return false;
      if (d.operand32) return x.R_EDX == 0x80000000u && x.R_EAX == 0;
      return x.R_DX == 0x8000 && x.R_AX == 0;
    }
    default:
      break;
  }
  if (IsStringInstruction(d.opcode)) {
    end = RoutineEnd::InvalidOpcode;
    return d.repeated && d.address32 && x.R_ECX > 0x10000u;
  }
  return false;
}

// The library runs a repeated string instruction whole as one instruction:
// each repetition after the first is counted here, once it has run, as an
// instruction of its own, so that the instruction limit holds and Break is
// looked for as often under REP OUTSB as under anything else.
void CountRepetitions(X86Cpu::Impl& impl) {
  if (!impl.repeating) return;
  impl.repeating = false;
  x86emu_t* emu = impl.emu;
  uint32_t now = impl.repeat_count32 ? emu->x86.R_ECX : emu->x86.R_CX;
  uint32_t done = impl.repeat_count_before - now;
  if (done > 1) emu->x86.R_TSC += done - 1;
}

// Before every instruction: the end of the routine, one of the entry
// points the interpreter offers it, or an instruction to fault first.
int BeforeInstruction(x86emu_t* emu) {
  X86Cpu::Impl& impl = ImplOf(emu);
  CountRepetitions(impl);
  uint16_t cs = emu->x86.R_CS;
  uint32_t ip = emu->x86.R_EIP;
  if (cs == impl.return_segment && ip == impl.return_offset) {
    impl.stopped = true;
    impl.end = RoutineEnd::Returned;
    return 1;
  }
  InstructionStart start = DecodeStart(*impl.in, emu);
  RoutineEnd fault = RoutineEnd::InvalidOpcode;
  if (FaultsFirst(*impl.in, emu, start, fault)) {
    impl.stopped = true;
    impl.end = fault;
    return 1;
  }
  if (start.repeated && IsStringInstruction(start.opcode)) {
    impl.repeating = true;
    impl.repeat_count32 = start.address32;
    impl.repeat_count_before = start.address32 ? emu->x86.R_ECX : emu->x86.R_CX;
  }
  for (const EntryPoint& e : *impl.entries) {
    if (cs != e.segment || ip != e.offset) continue;
    X86Registers before = ReadRegisters(emu);
    X86Registers r = before;
    try {
      e.action(r);
    } catch (...) {
      impl.error = std::current_exception();
      impl.stopped = true;
      return 1;
    }
    // The far return back to the caller.
    r.ip = PopWord(*impl.in, r);
    r.cs = PopWord(*impl.in, r);
    WriteRegisters(emu, r, &before);
    return 0;
  }
  return 0;
}

bool VectorSet(const AddressSpace& m, uint8_t number) {
  uint16_t at = static_cast<uint16_t>(number * 4);
  for (uint16_t i = 0; i < 4; ++i) {
    if (m.Read(0, static_cast<uint16_t>(at + i)) != 0) return true;
  }
  return false;
}

int Interrupt(x86emu_t* emu, u8 number, unsigned type) {
  X86Cpu::Impl& impl = ImplOf(emu);
  Interpreter& in = *impl.in;
  if ((type & 0xFF) == INTR_TYPE_FAULT) {
    impl.Stop(RoutineEnd::InvalidOpcode);
    return 1;
  }
  // A division that overflows enters interrupt 0 to be restarted; INT 0
  // itself is an ordinary software interrupt.
  if (number == 0 && (type & INTR_MODE_RESTART) != 0) {
    impl.Stop(RoutineEnd::DivideError);
    return 1;
  }
  X86Registers before = ReadRegisters(emu);
  X86Registers r = before;
  ServiceResult result;
  try {
    result = ServiceInterrupt(in, number, r);
  } catch (...) {
    impl.error = std::current_exception();
    impl.Stop(RoutineEnd::Returned);
    return 1;
  }
  switch (result) {
    case ServiceResult::Done:
      WriteRegisters(emu, r, &before);
      return 1;
    case ServiceResult::Unhandled:
      // The routine's own handler, if it installed one; an empty vector
      // returns at once, as the dummy handlers of DOS do.
      return VectorSet(in.memory, number) ? 0 : 1;
    case ServiceResult::Break:
      impl.Stop(RoutineEnd::Break);
      return 1;
    case ServiceResult::EndRoutine:
      impl.Stop(RoutineEnd::Returned);
      return 1;
    case ServiceResult::EndOfInput:
      impl.Stop(RoutineEnd::EndOfInput);
      return 1;
  }
  return 1;
}

}  // namespace

X86Cpu::X86Cpu() : impl_(std::make_unique<Impl>()) {
  impl_->emu = x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW);
  impl_->emu->_private = impl_.get();
  x86emu_set_memio_handler(impl_->emu, MemoryAndPorts);
  x86emu_set_intr_handler(impl_->emu, Interrupt);
  x86emu_set_code_handler(impl_->emu, BeforeInstruction);
}

X86Cpu::~X86Cpu() { x86emu_done(impl_->emu); }

RoutineEnd X86Cpu::Run(Interpreter& in, X86Registers& regs, uint16_t return_segment,
                       uint16_t return_offset, const std::vector<EntryPoint>& entries,
                       uint64_t instruction_limit) {
  Impl& impl = *impl_;
  x86emu_t* emu = impl.emu;
  x86emu_reset(emu);
  impl.in = &in;
  impl.return_segment = return_segment;
  impl.return_offset = return_offset;
  impl.entries = &entries;
  impl.stopped = false;
  impl.end = RoutineEnd::Returned;
  impl.error = nullptr;
  impl.repeating = false;
  WriteRegisters(emu, regs);

  uint64_t executed = 0;
  while (!impl.stopped) {
    uint64_t slice = kInstructionSlice;
    if (instruction_limit != 0) {
      if (executed >= instruction_limit) {
        impl.end = RoutineEnd::Runaway;
        break;
      }
      if (instruction_limit - executed < slice) slice = instruction_limit - executed;
    }
    uint64_t start = emu->x86.R_TSC;
    emu->max_instr = start + slice;
    x86emu_run(emu, X86EMU_RUN_MAX_INSTR);
    CountRepetitions(impl);  // a slice may end just after one
    executed += emu->x86.R_TSC - start;
    if (impl.stopped) break;
    if ((emu->x86.mode & _MODE_HALTED) != 0) {
      // No interrupt ever arrives to wake a halted processor here.
      impl.end = RoutineEnd::Halted;
      break;
    }
    // What the routine has written so far shows while it runs on.
    in.host.Flush();
    if (console::KeyboardPoll(in)) {
      impl.end = RoutineEnd::Break;
      break;
    }
  }
  regs = ReadRegisters(emu);
  impl.entries = nullptr;
  if (impl.error) std::rethrow_exception(impl.error);
  return impl.end;
}

}  // namespace zz::platform
