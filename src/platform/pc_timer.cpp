#include "platform/pc_timer.h"

#include "platform/io_ports.h"

namespace zz::platform {

void PcTimer::MapPorts(PortSpace& ports) {
  ports.Map(0x40, 0x43, [this](uint16_t p) { return In(p); }, [this](uint16_t p, uint8_t v) { Out(p, v); });
  ports.Map(0x61, 0x61, [this](uint16_t p) { return In(p); }, [this](uint16_t p, uint8_t v) { Out(p, v); });
}

void PcTimer::Out(uint16_t port, uint8_t value) {
  if (port == 0x61) {
    if ((port61_ & 3) != (value & 3)) ++tone_generation_;
    port61_ = value;
    return;
  }
  if (port == 0x43) {
    unsigned select = value >> 6;
    if (select == 3) return;  // read-back commands change nothing we model
    Channel& c = channel_[select];
    unsigned access = (value >> 4) & 3;
    if (access == 0) return;  // a latch command
    c.access = static_cast<uint8_t>(access);
    c.high_next = false;
    c.square_wave = ((value >> 1) & 3) == 3;
    if (select == 2) ++tone_generation_;
    return;
  }
  if (port < 0x40 || port > 0x42) return;
  Channel& c = channel_[port - 0x40];
  switch (c.access) {
    case 1: c.divisor = value; break;
    case 2: c.divisor = static_cast<uint16_t>(value << 8); break;
    default:
      if (!c.high_next) {
        c.latch_low = value;
        c.high_next = true;
        return;
      }
      c.high_next = false;
      c.divisor = static_cast<uint16_t>(c.latch_low | (value << 8));
      break;
  }
  if (port == 0x42) ++tone_generation_;
}

uint8_t PcTimer::In(uint16_t port) {
  if (port == 0x61) return port61_;
  if (port < 0x40 || port > 0x42) return 0xFF;
  // A counter's current count is not modelled; it reads as its divisor's
  // low byte, which is enough for programs that only look for change.
  return static_cast<uint8_t>(channel_[port - 0x40].divisor);
}

}  // namespace zz::platform
