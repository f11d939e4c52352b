// The emulated PC's memory: one byte array addressed as real-mode
// segment:offset. Every access a BASIC program can cause (PEEK, POKE, BLOAD,
// the interpreter's own data segment) goes through here, so nothing a program
// supplies ever indexes host memory directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zz::platform {

// Fixed segments of the memory map. The interpreter's data segment sits well
// above the low DOS area and below video memory.
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kDataSegment = 0x1000;
constexpr uint16_t kColourVideoSegment = 0xB800;

class AddressSpace {
 public:
  // 1 MiB plus the 64 KiB less 16 bytes that segment FFFF can still reach, so
  // any 16-bit segment and 16-bit offset land inside the array.
  static constexpr size_t kSize = 0x10FFF0;

  AddressSpace();

  static constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
    return (uint32_t{segment} << 4) + offset;
  }
  uint8_t Read(uint16_t segment, uint16_t offset) const { return bytes_[Linear(segment, offset)]; }
  void Write(uint16_t segment, uint16_t offset, uint8_t value) {
    bytes_[Linear(segment, offset)] = value;
  }
  // The 64 KiB that offsets 0..FFFF of a segment reach; always whole.
  uint8_t* Window(uint16_t segment) { return bytes_.get() + Linear(segment, 0); }
  const uint8_t* Window(uint16_t segment) const { return bytes_.get() + Linear(segment, 0); }

 private:
  struct Free {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
};

}  // namespace zz::platform
