#include "platform/utf8_host_io.h"

#include "console/cp437.h"

namespace zz::platform {

std::string Cp437TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x7F) {
      out.push_back(c);
    } else {
      out += console::Cp437Glyph(b);
    }
  }
  return out;
}

int Utf8HostIo::NextRaw() {
  if (!ahead_.empty()) {
    int b = ahead_.front();
    ahead_.pop_front();
    return b;
  }
  return inner_.ReadInputByte();
}

int Utf8HostIo::ReadInputByte() {
  if (inner_.InputIsTerminal()) return inner_.ReadInputByte();
  int lead = NextRaw();
  if (lead < 0x80) return lead;  // ASCII, the end, or an interrupt
  int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
  if (extra == 0) return lead;  // not a lead byte: taken as it is
  std::string sequence(1, static_cast<char>(lead));
  for (int k = 0; k < extra; ++k) {
    int b = NextRaw();
    if (b == kInputInterrupted) {
      // The interrupt is taken first; the sequence is read again after it.
      for (size_t i = sequence.size(); i-- > 0;) ahead_.push_front(static_cast<uint8_t>(sequence[i]));
      return kInputInterrupted;
    }
    if (b < 0 || (b & 0xC0) != 0x80) {
      // Not UTF-8 after all: the lead byte as it is, the rest read again.
      if (b >= 0) ahead_.push_front(b);
      for (size_t i = sequence.size(); i-- > 1;) ahead_.push_front(static_cast<uint8_t>(sequence[i]));
      return lead;
    }
    sequence.push_back(static_cast<char>(b));
  }
  std::string byte = console::Utf8ToCp437(sequence);
  return byte.size() == 1 ? static_cast<uint8_t>(byte[0]) : '?';
}

void Utf8HostIo::WriteOutput(const uint8_t* bytes, size_t size) {
  if (inner_.OutputIsTerminal()) {
    inner_.WriteOutput(bytes, size);
    return;
  }
  converted_ = Cp437TextToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), size));
  inner_.WriteOutput(reinterpret_cast<const uint8_t*>(converted_.data()), converted_.size());
}

}  // namespace zz::platform
