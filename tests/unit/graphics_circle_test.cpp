// CIRCLE: radius and aspect, arcs and pie slices, and its errors.
#include <algorithm>

#include "graphics_fixture.h"

namespace zz::testing {
namespace {

// Runs CIRCLE statements in the graphics modes and reads the result back from video memory. Full
// circles are judged by the box around their lit pixels, which BoundsOf takes from the set that
// Lit returns, and arcs by single pixels at known angles. Mode clears the screen, so calling it
// between statements keeps one drawing out of the next check.
struct Bounds {
  // The sides start inside out, so the first pixel sets all four. An empty screen keeps left above
  // right and fails the comparisons.
  int left = 9999, top = 9999, right = -1, bottom = -1;
};

Bounds BoundsOf(const std::set<std::pair<int, int>>& lit) {
  Bounds b;
  for (auto [x, y] : lit) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  }
  return b;
}

// The radius applies to the longer axis: aspect 2 halves the width to 25, and 0.5 halves the
// height. The default heights 42 and 21 fit 5/6 and 5/12 of 50, rounded.
TEST_F(GraphicsFixture, CircleRadiiFollowTheAspect) {
  struct Case {
    int mode;
    const char* statement;
    int half_width, half_height;
  } cases[] = {
      {1, "CIRCLE (160,100),50", 50, 42},
      {1, "CIRCLE (160,100),50,,,,2", 25, 50},
      {2, "CIRCLE (160,100),50,,,,1", 50, 50},
      {2, "CIRCLE (160,100),50", 50, 21},
      {3, "CIRCLE (160,100),50", 50, 42},
      {1, "CIRCLE (160,100),50,,,,0.5", 50, 25},
  };
  for (const Case& c : cases) {
    Mode(c.mode);
    Run(c.statement);
    Bounds b = BoundsOf(Lit());
    EXPECT_EQ(b.left, 160 - c.half_width) << c.statement;
    EXPECT_EQ(b.right, 160 + c.half_width) << c.statement;
    EXPECT_EQ(b.top, 100 - c.half_height) << c.statement;
    EXPECT_EQ(b.bottom, 100 + c.half_height) << c.statement;
    // The last point ends up at the centre, not on the rim.
    EXPECT_EQ(Show("POINT(0);POINT(1)"), "160  100") << c.statement;
  }
}

TEST_F(GraphicsFixture, CircleOfRadiusZeroPlotsItsCentreEightTimes) {
  Mode(1);
  Run("CIRCLE (160,100),0,2");
  EXPECT_EQ(Lit(), (std::set<std::pair<int, int>>{{160, 100}}));
  Mode(1);
  // Colour 6 is above mode 1's range and draws colour 2 by exclusive-or, so eight plots cancel
  // out.
  Run("CIRCLE (160,100),0,6");
  EXPECT_TRUE(Lit().empty());
}

TEST_F(GraphicsFixture, CircleIsSymmetricAndClosed) {
  Mode(2);
  Run("CIRCLE (100,100),30,,,,1");
  auto lit = Lit();
  for (auto [x, y] : lit) {
    // The third mirror image swaps the axes, which holds only because aspect 1 makes both radii
    // equal.
    EXPECT_TRUE(lit.count({200 - x, y}) && lit.count({x, 200 - y}) && lit.count({100 + (y - 100), 100 + (x - 100)}))
        << x << "," << y;
  }
  // Every column of the circle holds a pixel above and below the centre.
  for (int x = 70; x <= 130; ++x) {
    bool above = false, below = false;
    for (int y = 0; y < 200; ++y) (y < 100 ? above : below) |= Pixel(x, y) != 0;
    EXPECT_TRUE(above && below) << x;
  }
}

TEST_F(GraphicsFixture, ArcsAndPieSlices) {
  Mode(2);
  // The minus signs only ask for radius lines; the arc runs from 0.5 to 2.
  Run("CIRCLE (160,100),50,,-0.5,-2,1");
  EXPECT_EQ(Pixel(160, 100), 1);  // the radius lines meet at the centre
  EXPECT_EQ(Pixel(160, 50), 1);   // pi/2 lies on the arc
  EXPECT_EQ(Pixel(210, 100), 0);  // angle 0 does not
  EXPECT_EQ(Pixel(110, 100), 0);  // nor pi
  // Along the radius at 0.5: a point halfway out.
  EXPECT_EQ(Pixel(160 + 22, 100 - 12), 1);
  Mode(2);
  // A start beyond the end makes the arc run on through pi and 0, leaving out pi/2.
  Run("CIRCLE (160,100),50,,2,0.5,1");
  EXPECT_EQ(Pixel(210, 100), 1);
  EXPECT_EQ(Pixel(110, 100), 1);
  EXPECT_EQ(Pixel(160, 50), 0);
  EXPECT_EQ(Pixel(160, 100), 0);
  Mode(2);
  Run("CIRCLE (160,100),50,,0,3.1415926,1");
  EXPECT_EQ(Pixel(160, 50), 1);
  EXPECT_EQ(Pixel(160, 150), 0);
}

TEST_F(GraphicsFixture, CircleErrors) {
  Mode(1);
  EXPECT_EQ(Error("CIRCLE (160,100),50,,,7"), "Illegal function call");
  EXPECT_EQ(Error("CIRCLE (160,100),50,,,-7"), "Illegal function call");
  // This is 2 pi in single precision, the largest angle accepted.
  EXPECT_EQ(Error("CIRCLE (160,100),50,,,6.2831855"), "");
  EXPECT_EQ(Error("CIRCLE (160,100),-1"), "Illegal function call");
  EXPECT_EQ(Error("CIRCLE (160,100),40000"), "Overflow");
  EXPECT_EQ(Error("CIRCLE (160,100)"), "Syntax error");
  EXPECT_EQ(Error("CIRCLE (160,100),10,1,,,-1E10"), "Overflow");
  // A huge circle far outside draws nothing and ends.
  Mode(1);
  // Centre and radius lie at the ends of the 16-bit range; Run checks just that the statement
  // finishes without an error.
  Run("CIRCLE (-32768,32767),32767");
  Run("CIRCLE (32767,32767),32767,3,,,0");
  Mode(0);
  EXPECT_EQ(Error("CIRCLE (1,1),5"), "Illegal function call");
}

}  // namespace
}  // namespace zz::testing
