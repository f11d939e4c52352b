// The displayed page written to a file when the interpreter ends
// (--dump-screen): its pixels as a PNG image, or its characters as UTF-8
// text, read from video memory and the BIOS data area alone.
#pragma once

#include <string>
#include <vector>

#include "platform/address_space.h"

namespace zz::platform {

// The rows of the displayed page as UTF-8 text: one line per row, trailing
// blanks removed, each ended by LF.
std::string ScreenDumpText(const AddressSpace& m);

// The displayed page's pixels at the mode's resolution, three bytes (red,
// green, blue) a pixel, row by row.
struct ScreenImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};
ScreenImage ScreenDumpImage(const AddressSpace& m);

// To a name ending in ".png" the image, to any other the text. Returns an
// empty string, or what went wrong.
std::string WriteScreenDump(const AddressSpace& m, const std::string& path);

}  // namespace zz::platform
