// The area fill of PAINT and of DRAW's P command: spans queued in the free
// memory between the arrays and string space, painted with a colour or a
// tile pattern up to a border colour.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::screen {

// Makes room for the queue (compacting string space when it is short);
// "Out of memory" when fewer than 18 bytes are free.
void PaintQueueSetup(Interpreter& in);
// Fills in colour mode from the absolute pixel (x, y), which lies inside
// the viewport.
void PaintFillColour(Interpreter& in, int x, int y, uint8_t paint, uint8_t border);

}  // namespace zz::screen
