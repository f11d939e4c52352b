// Our PC's programmable interval timer (channel 0: the system tick; channel
// 2: the speaker's tone) and the speaker gate at port 61h, as the ports see
// them. The sound engine programs it through Out as OUT from a program does;
// the tick clock and the audio output read the divisors and the gate.
#pragma once

#include <cstdint>

namespace zz::platform {

class PortSpace;

constexpr uint32_t kTimerInputHz = 1228800;

class PcTimer {
 public:
  // Maps ports 40h-43h and 61h to this timer.
  void MapPorts(PortSpace& ports);

  void Out(uint16_t port, uint8_t value);
  uint8_t In(uint16_t port);

  // Divisors as counted: 0 stands for 65536.
  uint32_t Channel0Divisor() const { return channel_[0].divisor == 0 ? 65536u : channel_[0].divisor; }
  uint32_t Channel2Divisor() const { return channel_[2].divisor == 0 ? 65536u : channel_[2].divisor; }
  // Gate (bit 0) and speaker data (bit 1) both on: the tone reaches the cone.
  bool SpeakerSounding() const { return (port61_ & 3) == 3 && channel_[2].square_wave; }
  uint8_t Port61() const { return port61_; }
  // Bumped on every change of what the speaker does, so the audio output
  // sees a new tone (and fades) even when the divisor comes back the same.
  uint32_t ToneGeneration() const { return tone_generation_; }

 private:
  struct Channel {
    uint16_t divisor = 0;
    uint8_t access = 3;        // 1 low byte, 2 high byte, 3 low then high
    bool high_next = false;    // of a low-then-high pair
    bool square_wave = false;  // mode 3 (the only one the speaker is used in)
    uint8_t latch_low = 0;
  };
  Channel channel_[3];
  uint8_t port61_ = 0;
  uint32_t tone_generation_ = 0;
};

}  // namespace zz::platform
