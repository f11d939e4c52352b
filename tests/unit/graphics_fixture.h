// An interpreter put straight into a graphics mode (the mode's addressing
// set as the mode set leaves it), with helpers that read pixels from video
// memory by the adapter's banked layout and run direct statements.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core_fixture.h"
#include "core/statement_loop.h"
#include "core/subsystem_hooks.h"
#include "screen/graphics.h"

namespace zz::testing {

class GraphicsFixture : public CoreFixture {
 protected:
  void SetUp() override {
    host = std::make_unique<platform::MemoryHostIo>("", true, false);
    in = std::make_unique<Interpreter>(*host);
    core::Startup(*in, {});
  }

  void Mode(int mode) {
    screen::ScreenState& s = in->screen;
    s.mode = static_cast<uint8_t>(mode);
    if (mode == 0) {
      s.bits_per_pixel = s.banks = 0;
      s.bank_wrap = s.max_x = s.max_y = 0;
      screen::GraphicsReset(*in);
      return;
    }
    s.bits_per_pixel = mode == 1 ? 2 : 1;
    s.banks = mode == 3 ? 4 : 2;
    s.bank_wrap = mode == 3 ? 0x8000 : 0x4000;
    s.max_x = mode == 1 ? 319 : 639;
    s.max_y = mode == 3 ? 399 : 199;
    s.graphics_foreground = mode == 1 ? 3 : 1;
    s.graphics_background = 0;
    uint8_t* v = in->memory.Window(0xB800);
    std::fill(v, v + 0x8000, 0);
    screen::GraphicsReset(*in);
  }

  // The pixel's colour as the adapter shows it.
  int Pixel(int x, int y) const {
    const screen::ScreenState& s = in->screen;
    const uint8_t* v = in->memory.Window(0xB800);
    int bit = x * s.bits_per_pixel;
    uint8_t b = v[(y % s.banks) * 0x2000 + (y / s.banks) * 80 + bit / 8];
    return (b >> (8 - s.bits_per_pixel - bit % 8)) & ((1 << s.bits_per_pixel) - 1);
  }

  // Every lit pixel of the screen.
  std::set<std::pair<int, int>> Lit() const {
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y <= in->screen.max_y; ++y)
      for (int x = 0; x <= in->screen.max_x; ++x)
        if (Pixel(x, y) != 0) lit.insert({x, y});
    return lit;
  }

  void Run(const std::string& line) { ASSERT_EQ(Enter(line), 0) << line; }
  // The message of the error a line of statements raises ("" when none),
  // run without the error routine, whose message would land on the
  // graphics screen.
  std::string Error(const std::string& line) {
    core::Crunch(*in, line);
    uint16_t stack = in->exec.stack_pointer;
    in->exec.text_pointer = core::layout::kCrunchBuffer;
    try {
      for (uint8_t c = in->CurrentChar(); c != 0;) {
        core::DispatchStatement(*in, c);
        c = in->CurrentChar();
        if (c == ':') {
          c = in->NextChar();
        } else if (c != 0) {
          throw BasicError(ErrorCode::SyntaxError);
        }
      }
    } catch (const BasicError& e) {
      in->exec.stack_pointer = stack;
      core::ClearTempStrings(*in);
      switch (e.code()) {
        case 2: return "Syntax error";
        case 5: return "Illegal function call";
        case 6: return "Overflow";
        case 7: return "Out of memory";
        case 9: return "Subscript out of range";
        case 13: return "Type mismatch";
        default: return "error " + std::to_string(e.code());
      }
    }
    return "";
  }

  // The text PRINT draws onto a graphics screen is taken away again, so
  // that pixel checks see only what the statements under test drew.
  std::string Show(const std::string& expression) {
    size_t before = host->output().size();
    std::vector<uint8_t> video(in->memory.Window(0xB800), in->memory.Window(0xB800) + 0x8000);
    Run("PRINT " + expression);
    std::copy(video.begin(), video.end(), in->memory.Window(0xB800));
    std::string out = host->output().substr(before);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(out.begin());
    return out;
  }
};

}  // namespace zz::testing
