// BIOS and DOS services for machine code. Characters a routine writes go
// through the console layer, as the interpreter's own output does, so they
// appear on the screen and in redirected output alike.
#include "platform/x86_services.h"

#include "console/console.h"
#include "console/keyboard.h"
#include "core/interpreter.h"
#include "io/printers.h"
#include "platform/bios.h"
#include "platform/dos_clock.h"
#include "platform/dos_drives.h"

namespace zz::platform {

namespace {

// The BIOS keyboard buffer in the BIOS data area, where typed keys wait.
bool PopStroke(AddressSpace& memory, console::KeyStroke& out) {
  uint8_t ascii, scan;
  if (!KeyboardBufferTake(memory, ascii, scan)) return false;
  out = console::KeyStroke{ascii, scan, 0};
  return true;
}

// Leaves the key in the buffer, so the read that follows a look gets the same one.
bool PeekStroke(const AddressSpace& memory, console::KeyStroke& out) {
  uint8_t ascii, scan;
  if (!KeyboardBufferPeek(memory, ascii, scan)) return false;
  out = console::KeyStroke{ascii, scan, 0};
  return true;
}

// The next keystroke, waiting for it as the BIOS does.
ServiceResult WaitForStroke(Interpreter& in, console::KeyStroke& out) {
  console::KeyboardState& kb = in.keyboard;
  for (;;) {
    // Each turn polls first, which reports Break and brings in new keys, then looks in the buffer.
    // The script's end is tested only after that, so its last key is still delivered.
    if (console::KeyboardPoll(in, true)) return ServiceResult::Break;
    if (PopStroke(in.memory, out)) return ServiceResult::Done;
    if (in.setup.use_key_script) {
      if (kb.script_pos >= kb.script.size()) return ServiceResult::EndOfInput;
      continue;  // the next poll types the next scripted key
    }
    if (in.input_redirected) {
      int b = console::ReadRedirectedByte(in);
      // An interrupted read is not the end of the input: the loop goes round again and polls for
      // Break.
      if (b == kInputInterrupted) continue;
      if (b < 0) return ServiceResult::EndOfInput;
      out = console::KeyStroke{static_cast<uint8_t>(b), 0, 0};
      return ServiceResult::Done;
    }
    if (in.frontend != nullptr) {
      // No key is returned from this branch; after the wait the loop polls and looks in the buffer
      // again.
      in.frontend->WaitForInput(100);
      continue;
    }
    int b = in.host.ReadInputByte();
    if (b == kInputInterrupted) continue;
    if (b < 0) return ServiceResult::EndOfInput;
    // The host's newline becomes 13, the code of the Enter key. A byte stream carries no scan
    // code, so that is 0.
    out = console::KeyStroke{static_cast<uint8_t>(b == '\n' ? 13 : b), 0, 0};
    return ServiceResult::Done;
  }
}

// Polls first so that a key just typed counts, but does not wait and takes nothing from the
// buffer.
bool StrokeWaiting(Interpreter& in, console::KeyStroke& out) {
  console::KeyboardPoll(in, true);
  return PeekStroke(in.memory, out);
}

// Low byte first. The second offset wraps within the segment: a word at FFFFh takes its high byte
// from offset 0.
uint16_t ReadWordAt(const AddressSpace& m, uint16_t segment, uint16_t offset) {
  return static_cast<uint16_t>(m.Read(segment, offset) | (m.Read(segment, static_cast<uint16_t>(offset + 1)) << 8));
}

// The scan code goes high and the character low: Enter, 13 with scan code 1Ch, gives 1C0Dh.
uint16_t StrokeWord(const console::KeyStroke& k) { return static_cast<uint16_t>(k.ascii | (k.scan << 8)); }

ServiceResult Video(Interpreter& in, X86Registers& r) {
  AddressSpace& m = in.memory;
  switch (r.ah()) {
    case 0x00:
      VideoSetMode(m, r.al());
      break;
    case 0x01:
      VideoSetCursorShape(m, r.ch(), r.cl());
      break;
    case 0x02:
      VideoSetCursor(m, r.bh(), r.dh(), r.dl());
      break;
    case 0x03: {
      uint8_t row = 0, column = 0;
      VideoGetCursor(m, r.bh(), row, column);
      // Row 5 and column 10 give DX = 050Ah.
      r.dx = static_cast<uint16_t>((row << 8) | column);
      r.cx = ReadWordAt(m, kBiosDataSegment, bda::kCursorShape);
      break;
    }
    case 0x05:
      VideoShowPage(m, r.al());
      break;
    case 0x06:
      VideoScrollUp(m, r.al(), r.ch(), r.cl(), r.dh(), r.dl(), r.bh());
      break;
    case 0x07:
      VideoScrollDown(m, r.al(), r.ch(), r.cl(), r.dh(), r.dl(), r.bh());
      break;
    case 0x08:
      r.ax = VideoReadCharAttr(m, r.bh());
      break;
    case 0x09:
      VideoWriteCharAttr(m, r.bh(), r.al(), r.bl(), r.cx);
      break;
    case 0x0A: {
      // The character alone: each cell keeps its attribute (the colour
      // given in graphics modes).
      uint8_t attribute = VideoCurrentMode(m).graphics ? r.bl() : static_cast<uint8_t>(VideoReadCharAttr(m, r.bh()) >> 8);
      VideoWriteCharAttr(m, r.bh(), r.al(), attribute, r.cx);
      break;
    }
    case 0x0B:
      if (r.bh() == 0) {
        VideoSetBackground(m, r.bl());
      } else {
        VideoSetPalette(m, r.bl());
      }
      break;
    case 0x0C:
      VideoWritePixel(m, r.cx, r.dx, r.al());
      break;
    case 0x0D:
      r.set_al(VideoReadPixel(m, r.cx, r.dx));
      break;
    case 0x0E:  // teletype output at the cursor, through the console
      console::ConsolePutChar(in, r.al());
      break;
    case 0x0F:
      // Columns go in AH and the mode in AL: 80 columns in mode 3 give 5003h. The page replaces BH
      // alone, and BL is kept.
      r.ax = static_cast<uint16_t>((VideoColumns(m) << 8) | VideoGetMode(m));
      r.bx = static_cast<uint16_t>((r.bx & 0x00FF) | (m.Read(kBiosDataSegment, bda::kDisplayedPage) << 8));
      break;
    default:
      break;  // a function the adapter lacks does nothing
  }
  return ServiceResult::Done;
}

// Functions 10h to 12h, the calls for extended keyboards, act exactly as 00h to 02h.
ServiceResult Keyboard(Interpreter& in, X86Registers& r) {
  console::KeyStroke k;
  switch (r.ah()) {
    case 0x00:
    case 0x10: {
      ServiceResult result = WaitForStroke(in, k);
      // AX changes only when a key came; Break and the end of input are passed up to stop the
      // routine.
      if (result == ServiceResult::Done) r.ax = StrokeWord(k);
      return result;
    }
    case 0x01:
    case 0x11:
      // A clear zero flag says that a key is waiting, with a copy of it in AX; the key stays for
      // function 00h to take. Without one, AX is untouched.
      if (StrokeWaiting(in, k)) {
        r.ax = StrokeWord(k);
        r.set_flag(X86Registers::kZero, false);
      } else {
        r.set_flag(X86Registers::kZero, true);
      }
      return ServiceResult::Done;
    case 0x02:
    case 0x12:
      r.set_al(in.memory.Read(kBiosDataSegment, bda::kShiftState));
      return ServiceResult::Done;
    default:
      return ServiceResult::Done;
  }
}

// A DOS character read: the byte, with the scan code of an extended key
// handed out by the next read as DOS does.
ServiceResult DosReadChar(Interpreter& in, X86Registers& r, bool echo) {
  PcPortState& s = in.machine.ports;
  // An extended key takes two reads: F1 gives AL = 0 and leaves its scan code 3Bh here, and the
  // next call returns 3Bh without waiting. 0 means that nothing is pending.
  if (s.dos_pending_scan != 0) {
    r.set_al(s.dos_pending_scan);
    s.dos_pending_scan = 0;
    return ServiceResult::Done;
  }
  console::KeyStroke k;
  ServiceResult result = WaitForStroke(in, k);
  if (result != ServiceResult::Done) return result;
  r.set_al(k.ascii);
  if (k.ascii == 0) s.dos_pending_scan = k.scan;
  // Neither half of an extended key is echoed.
  if (echo && k.ascii != 0) console::ConsolePutChar(in, k.ascii);
  return ServiceResult::Done;
}

// A vector takes four bytes in segment 0 at its number times 4, offset before segment and low
// bytes first: the one for 21h starts at 84h.
void WriteVector(AddressSpace& m, uint8_t number, uint16_t segment, uint16_t offset) {
  uint16_t at = static_cast<uint16_t>(number * 4);
  m.Write(0, at, static_cast<uint8_t>(offset));
  m.Write(0, static_cast<uint16_t>(at + 1), static_cast<uint8_t>(offset >> 8));
  m.Write(0, static_cast<uint16_t>(at + 2), static_cast<uint8_t>(segment));
  m.Write(0, static_cast<uint16_t>(at + 3), static_cast<uint8_t>(segment >> 8));
}

ServiceResult Dos(Interpreter& in, X86Registers& r) {
  // Carry reports an error, so it starts clear and only the unknown function at the end sets it.
  r.set_flag(X86Registers::kCarry, false);
  switch (r.ah()) {
    case 0x00:
    case 0x4C:
      return ServiceResult::EndRoutine;
    case 0x01:
      return DosReadChar(in, r, true);
    case 0x07:
    case 0x08:
      return DosReadChar(in, r, false);
    case 0x02:
      console::ConsolePutChar(in, r.dl());
      return ServiceResult::Done;
    case 0x06:
      // FFh in DL asks for input, so this function cannot print the character FFh.
      if (r.dl() != 0xFF) {
        console::ConsolePutChar(in, r.dl());
        return ServiceResult::Done;
      } else {
        console::KeyStroke k;
        // The second half of an extended key counts as a waiting key too. Without this test a
        // routine would be told that no key is there while its scan code is still owed.
        if (in.machine.ports.dos_pending_scan == 0 && !StrokeWaiting(in, k)) {
          r.set_al(0);
          r.set_flag(X86Registers::kZero, true);
          return ServiceResult::Done;
        }
        r.set_flag(X86Registers::kZero, false);
        return DosReadChar(in, r, false);
      }
    case 0x09: {
      // The text ends at "$"; a routine that forgot it stops at the end of
      // the segment rather than running on.
      uint16_t at = r.dx;
      // The offset wraps from FFFFh to 0, so it cannot end the loop itself; n does, after 65536
      // characters, one full turn of the segment from DX.
      for (uint32_t n = 0; n < 0x10000; ++n, ++at) {
        uint8_t c = in.memory.Read(r.ds, at);
        if (c == '$') break;
        console::ConsolePutChar(in, c);
      }
      r.set_al('$');
      return ServiceResult::Done;
    }
    case 0x0B: {
      console::KeyStroke k;
      bool waiting = in.machine.ports.dos_pending_scan != 0 || StrokeWaiting(in, k);
      r.set_al(waiting ? 0xFF : 0x00);
      return ServiceResult::Done;
    }
    case 0x19:
      r.set_al(static_cast<uint8_t>(DosGetCurrentDrive()));
      return ServiceResult::Done;
    case 0x25:
      // The new vector matters only for interrupts that ServiceInterrupt leaves unhandled; the
      // numbers it serves are answered before the table is consulted.
      WriteVector(in.memory, r.al(), r.ds, r.dx);
      return ServiceResult::Done;
    case 0x2A: {
      DosDate d = DosGetDate();
      r.cx = d.year;
      // Month high and day low: 15 March gives 030Fh.
      r.dx = static_cast<uint16_t>((d.month << 8) | d.day);
      r.set_al(d.weekday);
      return ServiceResult::Done;
    }
    case 0x2C: {
      DosTime t = DosGetTime();
      r.cx = static_cast<uint16_t>((t.hour << 8) | t.minute);
      r.dx = static_cast<uint16_t>((t.second << 8) | t.hundredths);
      return ServiceResult::Done;
    }
    case 0x30:
      // The major version goes in AL and the minor in AH, so 3.0 is 0003h and not 0300h.
      r.ax = 0x0003;  // version 3.0
      r.bx = 0;
      r.cx = 0;
      return ServiceResult::Done;
    case 0x35: {
      uint16_t at = static_cast<uint16_t>(r.al() * 4);
      // Reads the layout WriteVector stores: the offset into BX, then the segment, two bytes on,
      // into ES.
      r.bx = ReadWordAt(in.memory, 0, at);
      r.es = ReadWordAt(in.memory, 0, static_cast<uint16_t>(at + 2));
      return ServiceResult::Done;
    }
    default:
      // A function this DOS does not offer to machine code: "invalid
      // function", as DOS reports it.
      r.ax = 0x0001;
      r.set_flag(X86Registers::kCarry, true);
      return ServiceResult::Done;
  }
}

}  // namespace

// Works on the caller's copy of the registers. The processor loads that copy back only on Done;
// with the other results, changes made to r are dropped.
ServiceResult ServiceInterrupt(Interpreter& in, uint8_t number, X86Registers& r) {
  switch (number) {
    case 0x05:
      io::PrintScreen(in);
      return ServiceResult::Done;
    case 0x10:
      return Video(in, r);
    case 0x11:
      r.ax = EquipmentList(in.memory);
      return ServiceResult::Done;
    case 0x16:
      return Keyboard(in, r);
    case 0x20:
      return ServiceResult::EndRoutine;
    case 0x21:
      return Dos(in, r);
    default:
      return ServiceResult::Unhandled;
  }
}

}  // namespace zz::platform
