// Byte images of numeric values, low byte first.
#include "numeric/number.h"

namespace zz::num {

void StoreImage(const Number& n, uint8_t* out) {
  uint64_t bits = n.type == ValueType::Integer  ? uint16_t(n.i)
                  : n.type == ValueType::Single ? n.s.bits
                                                : n.d.bits;
  for (size_t k = 0; k < ImageSize(n.type); ++k) out[k] = uint8_t(bits >> (8 * k));
}

// Callers must not pass String: it would read three bytes and come back as a Double through the
// default case.
Number LoadImage(ValueType t, const uint8_t* in) {
  uint64_t bits = 0;
  // Each byte is widened to 64 bits before the shift, because a double's last byte moves up by 56.
  for (size_t k = 0; k < ImageSize(t); ++k) bits |= uint64_t(in[k]) << (8 * k);
  switch (t) {
    case ValueType::Integer:
      return Number(int16_t(uint16_t(bits)));
    case ValueType::Single:
      return Number(Single{uint32_t(bits)});
    default:
      return Number(Double{bits});
  }
}

}  // namespace zz::num
