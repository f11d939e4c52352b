// Code page 437 as the screen shows it, for a host terminal that speaks
// UTF-8: every byte has a glyph (the control codes show their pictures).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zz::console {

// The UTF-8 text of the glyph of one CP437 byte.
std::string_view Cp437Glyph(uint8_t c);

// UTF-8 text typed at a terminal or written in a key script, as CP437 bytes.
// A character CP437 lacks becomes '?'; bytes that are not valid UTF-8 are
// taken as they are.
std::string Utf8ToCp437(std::string_view text);

}  // namespace zz::console
