// The emulated PC's input/output ports. Each device of our PC (timer and
// speaker, keyboard controller, display adapter, serial controllers) maps
// its port range with a reader and a writer when it starts; INP, OUT, WAIT
// and machine code reach the devices only through here. A port nobody
// maps reads FFh and ignores writes, as an empty bus does.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace zz::platform {

class PortSpace {
 public:
  using Reader = std::function<uint8_t(uint16_t port)>;
  using Writer = std::function<void(uint16_t port, uint8_t value)>;

  // A later mapping of an overlapping range takes precedence.
  void Map(uint16_t first, uint16_t last, Reader reader, Writer writer);
  void Unmap(uint16_t first, uint16_t last);

  uint8_t In(uint16_t port) const;
  void Out(uint16_t port, uint8_t value);

 private:
  struct Range {
    uint16_t first, last;
    Reader reader;
    Writer writer;
  };
  const Range* Find(uint16_t port) const;
  std::vector<Range> ranges_;
};

}  // namespace zz::platform
