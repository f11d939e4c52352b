#include "platform/address_space.h"

#include <cstdlib>
#include <new>

namespace zz::platform {

// Zeroed by the allocator: a block this large comes as fresh zero pages, so
// the megabyte no program touches costs neither a clearing pass nor faults.
AddressSpace::AddressSpace() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
  if (!bytes_) throw std::bad_alloc();
}

void AddressSpace::Free::operator()(uint8_t* p) const { std::free(p); }

}  // namespace zz::platform
