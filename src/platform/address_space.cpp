#include "platform/address_space.h"

namespace zz::platform {

AddressSpace::AddressSpace() : bytes_(new uint8_t[kSize]()) {}

}  // namespace zz::platform
