/*
 * Sends each port access to one mapped range, chosen by searching from the newest mapping back.
 */
#include "platform/io_ports.h"

#include <algorithm>

namespace zz::platform {

void PortSpace::Map(uint16_t first, uint16_t last, Reader reader, Writer writer) {
  ranges_.push_back(Range{first, last, std::move(reader), std::move(writer)});
}

void PortSpace::Unmap(uint16_t first, uint16_t last) {
  // Both bounds must equal those given to Map; each range with that exact pair goes, and
  // overlapping ones stay.
  std::erase_if(ranges_, [&](const Range& r) { return r.first == first && r.last == last; });
}

const PortSpace::Range* PortSpace::Find(uint16_t port) const {
  for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it) {
    if (port >= it->first && port <= it->last) return &*it;
  }
  return nullptr;
}

uint8_t PortSpace::In(uint16_t port) const {
  const Range* r = Find(port);
  // A covering range with an empty reader also gives 0xFF, and still hides older mappings beneath
  // it.
  return r && r->reader ? r->reader(port) : 0xFF;
}

void PortSpace::Out(uint16_t port, uint8_t value) {
  const Range* r = Find(port);
  if (r && r->writer) r->writer(port, value);
}

}  // namespace zz::platform
