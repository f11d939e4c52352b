/*
 * Starts and ends an interpreter and supplies the slow part of the character fetch. Run performs
 * start-up, then stays in direct mode until an ExitInterpreter brings the exit status. For a
 * numeric constant in the text, FetchSlow has DecodeConstant fill exec.constant and parks the text
 * pointer on a fixed marker address; advancing from there meets the resume marker, which leads
 * back to the text after the constant.
 */
#include "core/interpreter.h"

#include "core/direct_mode.h"
#include "core/startup.h"
#include "sound_events/sound_engine.h"

namespace zz {

// The class declares memory before data, so the address space is already built when its window is
// taken here.
Interpreter::Interpreter(platform::HostIo& host_io, HostSetup host_setup)
    : data(memory.Window(platform::kDataSegment)), host(host_io), setup(std::move(host_setup)) {
  host.SetInterruptFlag(&event_flag);
}

Interpreter::~Interpreter() {
  sound_events::ShutdownSound(*this);
  // The host must let go of event_flag before this object and the flag in it are gone.
  host.SetInterruptFlag(nullptr);
}

int Interpreter::Run(std::string_view command_tail) {
  std::vector<std::string> tail;
  size_t i = 0;
  while (i < command_tail.size()) {
    while (i < command_tail.size() && command_tail[i] == ' ') ++i;
    size_t start = i;
    while (i < command_tail.size() && command_tail[i] != ' ') ++i;
    if (i > start) tail.emplace_back(command_tail.substr(start, i - start));
  }
  return Run(tail);
}

int Interpreter::Run(const std::vector<std::string>& tail) {
  try {
    bool prompt = core::Startup(*this, tail);
    core::DirectMode(*this, prompt);
  } catch (const ExitInterpreter& exit) {
    // Only ExitInterpreter ends up here; other exceptions pass on to the caller without this
    // clean-up.
    screen::ScreenTerm(*this);
    host.Flush();
    return exit.status;
  }
}

// With the bytes 1C 2C 01 at 2000h, value gets 2Ch and 01h, which Word() reads as 300, and after
// becomes 2003h.
void Interpreter::DecodeConstant(uint16_t p) {
  ConstantCache& k = exec.constant;
  uint8_t t = data[p];
  k.token = t;
  k.position = p;
  auto at = [this, p](int offset) { return data[static_cast<uint16_t>(p + offset)]; };
  switch (t) {
    case token::kOctal:
    case token::kHex:
    case token::kLinePointer:
    case token::kLineNumber:
    case token::kInteger:
      k.type = 2;
      k.value[0] = at(1);
      k.value[1] = at(2);
      k.after = static_cast<uint16_t>(p + 3);
      return;
    case token::kByteInteger:
      k.type = 2;
      k.value[0] = at(1);
      k.value[1] = 0;
      k.after = static_cast<uint16_t>(p + 2);
      return;
    case token::kSingle:
      k.type = 4;
      for (int i = 0; i < 4; ++i) k.value[i] = at(1 + i);
      k.after = static_cast<uint16_t>(p + 5);
      return;
    case token::kDouble:
      k.type = 8;
      for (int i = 0; i < 8; ++i) k.value[i] = at(1 + i);
      k.after = static_cast<uint16_t>(p + 9);
      return;
    default:  // 0x11..0x1B: 0..10
      k.type = 2;
      // Token 15h, for example, gives 15h - 11h = 4.
      k.value[0] = static_cast<uint8_t>(t - token::kSmallIntegerBase);
      k.value[1] = 0;
      k.after = static_cast<uint16_t>(p + 1);
      return;
  }
}

uint8_t Interpreter::FetchSlow(uint16_t p) {
  // Blanks are by far the commonest reason to be here.
  while (data[p] == ' ') p = static_cast<uint16_t>(p + 1);
  if (data[p] > ' ') [[likely]] {
    exec.text_pointer = p;
    return data[p];
  }
  // A constant that ends where the resume marker lies (text run in the
  // fixed area) would send the fetch back to the marker for ever: resume
  // once, after that the byte is an ordinary character.
  bool resumed = false;
  for (;;) {
    uint8_t c = data[p];
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
        p = static_cast<uint16_t>(p + 1);
        continue;
      case token::kResumeMarker:
        // The byte 10h means "resume" only at this one address; anywhere else it is returned like
        // an ordinary character.
        if (p == core::layout::kConstantMarker + 1 && !resumed) {
          resumed = true;
          p = exec.constant.after;
          continue;
        }
        break;
      case token::kCachedMarker:
        // Looking at the same constant again returns the cached token without decoding, so
        // exec.constant keeps its position and value.
        if (p == core::layout::kConstantMarker) {
          exec.text_pointer = p;
          return exec.constant.token;
        }
        break;
      case token::kOctal: case token::kHex: case token::kLinePointer: case token::kLineNumber:
      case token::kByteInteger: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15:
      case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A: case 0x1B: case token::kInteger:
      case token::kSingle: case token::kDouble:
        DecodeConstant(p);
        // From now on the real place in the text is known only through exec.constant, until an
        // advance resumes at its after address.
        exec.text_pointer = core::layout::kConstantMarker;
        return c;
      default:
        break;
    }
    exec.text_pointer = p;
    return c;
  }
}

}  // namespace zz
