// The screen modes: their fixed tables (BIOS mode, widths, default colour
// pairs, pixel addressing), the text attribute computation and the full
// mode set that SCREEN and WIDTH end with. Used by the video driver's
// statements and start-up.
#pragma once

#include <cstdint>

namespace zz {
class Interpreter;
}

namespace zz::screen {

// The BIOS's number of a stored BIOS mode (8 stands for 40h) and back.
uint8_t ToBiosMode(uint8_t stored);
uint8_t FromBiosMode(uint8_t bios);
// Text columns of a stored BIOS mode.
uint8_t PhysicalWidthOf(uint8_t stored_bios_mode);
// The colour pairs a screen mode starts with.
void ResetColourPairs(Interpreter& in);
// Text attribute and fill attribute from the text pair.
void ApplyTextAttribute(Interpreter& in);
// After a change of mode, burst or width.
void FullModeSet(Interpreter& in);

}  // namespace zz::screen
