// Points, lines, boxes, viewports and world windows drawn into video
// memory, checked pixel by pixel against the adapter's layout.
#include "graphics_fixture.h"

namespace zz::testing {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// STEP(0,0) adds nothing to the last point, so the plotted pixel shows where Mode left it: half of
// 320 by 200.
TEST_F(GraphicsFixture, LastPointStartsAtTheScreenCentre) {
  Mode(1);
  Run("PSET STEP(0,0)");
  EXPECT_EQ(Lit(), (Pixels{{160, 100}}));
  EXPECT_EQ(Show("POINT(0);POINT(1)"), "160  100");
}

// Rows 0 to 3 touch each of the four banks of mode 3 and both banks of the other modes twice.
// Without a colour PSET uses the foreground, which is 3 in mode 1 and 1 elsewhere.
TEST_F(GraphicsFixture, PixelsLandInTheirBanksInEveryMode) {
  for (int mode : {1, 2, 3}) {
    Mode(mode);
    Run("PSET (0,0):PSET (1,1):PSET (5,2):PSET (7,3),1");
    EXPECT_EQ(Lit(), (Pixels{{0, 0}, {1, 1}, {5, 2}, {7, 3}})) << "mode " << mode;
    EXPECT_EQ(Pixel(7, 3), 1);
    EXPECT_EQ(Show("POINT(5,2);POINT(6,2)"), mode == 1 ? "3  0" : "1  0");
  }
}

TEST_F(GraphicsFixture, ColoursAboveTheRangeDrawWithExclusiveOr) {
  Mode(1);
  // 255 keeps its low two bits, 3, and 1 exclusive-or 3 gives 2.
  Run("PSET (5,5),1:PSET (5,5),255");
  EXPECT_EQ(Pixel(5, 5), 2);
  Run("PRESET (5,5)");
  EXPECT_EQ(Pixel(5, 5), 0);
  EXPECT_EQ(Error("PSET (5,5),256"), "Illegal function call");
}

// The first pattern gives the same pixels from either end, because the line has 11 of them. The
// second settles the direction: its single set bit belongs to the first pixel traced, and that is
// (3,0).
TEST_F(GraphicsFixture, StyledLineIsTracedFromItsEndPoint) {
  Mode(2);
  Run("LINE (0,0)-(10,0),,,&HAAAA");
  EXPECT_EQ(Lit(), (Pixels{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}}));
  Mode(2);
  Run("LINE (0,0)-(3,0),,,&H8000");
  EXPECT_EQ(Lit(), (Pixels{{3, 0}}));
}

// At x = 1 and x = 3 the exact row is halfway, 0.5 and 1.5, and the pixel goes to the larger row.
// The same line mirrored must break its ties the same way.
TEST_F(GraphicsFixture, LinesStepByTheErrorTerm) {
  Mode(2);
  Run("LINE (0,0)-(4,2)");
  EXPECT_EQ(Lit(), (Pixels{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
  Mode(2);
  Run("LINE (4,0)-(0,2)");
  EXPECT_EQ(Lit(), (Pixels{{4, 0}, {3, 1}, {2, 1}, {1, 2}, {0, 2}}));
  Mode(2);
  Run("LINE (2,5)-(2,1)");
  EXPECT_EQ(Lit().size(), 5u);
  EXPECT_EQ(Show("POINT(0);POINT(1)"), "2  1");
}

// An 11 by 11 outline has 40 pixels. Colour 7 draws 3 by exclusive-or, so the four corners, drawn
// twice, cancel and 36 stay lit.
TEST_F(GraphicsFixture, BoxOutlineDrawsCornersTwice) {
  Mode(1);
  Run("LINE (10,10)-(20,20),3,B");
  EXPECT_EQ(Lit().size(), 40u);
  Mode(1);
  Run("LINE (10,10)-(20,20),7,B");
  EXPECT_EQ(Lit().size(), 36u);
  EXPECT_EQ(Pixel(10, 10), 0);
  EXPECT_EQ(Pixel(20, 20), 0);
  EXPECT_EQ(Pixel(15, 10), 3);
}

TEST_F(GraphicsFixture, FilledBoxIsClampedOrSkipped) {
  Mode(2);
  Run("LINE (-10,-10)-(-5,-5),,BF");
  EXPECT_TRUE(Lit().empty());
  // Clamping to 639 and 199 leaves a 3 by 3 corner of the box.
  Run("LINE (637,197)-(700,300),,BF");
  EXPECT_EQ(Lit(), (Pixels{{637, 197}, {638, 197}, {639, 197}, {637, 198}, {638, 198}, {639, 198},
                           {637, 199}, {638, 199}, {639, 199}}));
  Mode(2);
  // The row starts and ends inside a byte: 5 pixels, two whole bytes and 7 pixels make 28. Pixels
  // 2 and 31 share the end bytes and must stay dark.
  Run("LINE (3,0)-(30,0),,BF");
  EXPECT_EQ(Lit().size(), 28u);
  EXPECT_EQ(Pixel(2, 0), 0);
  EXPECT_EQ(Pixel(31, 0), 0);
  EXPECT_EQ(Error("LINE (0,0)-(5,5),,BF,&HFF"), "Syntax error");
}

TEST_F(GraphicsFixture, LineIsClippedToTheViewport) {
  Mode(2);
  Run("VIEW SCREEN (10,10)-(20,20)");
  Run("LINE (0,15)-(30,15)");
  Pixels want;
  for (int x = 10; x <= 20; ++x) want.insert({x, 15});
  EXPECT_EQ(Lit(), want);
  Mode(2);
  Run("VIEW SCREEN (10,10)-(20,20)");
  Run("LINE (0,0)-(30,30)");
  want.clear();
  for (int i = 10; i <= 20; ++i) want.insert({i, i});
  EXPECT_EQ(Lit(), want);
  Mode(2);
  // The distance of 65535 on each axis does not fit a signed 16-bit number, yet the line must
  // still follow the diagonal.
  Run("LINE (-32768,-32768)-(32767,32767)");
  EXPECT_EQ(Pixel(0, 0), 1);
  EXPECT_EQ(Pixel(199, 199), 1);
  Mode(2);
  Run("VIEW SCREEN (10,10)-(20,20)");
  // The rows cross the viewport but the columns stop at 5, left of it, so nothing may be drawn.
  Run("LINE (0,0)-(5,30)");
  EXPECT_TRUE(Lit().empty());
}

// Plain VIEW makes coordinates relative to its corner, for plotting and for POINT alike. VIEW
// SCREEN keeps screen coordinates and only clips, so (0,0) falls outside.
TEST_F(GraphicsFixture, ViewportMovesTheOrigin) {
  Mode(1);
  Run("VIEW (10,10)-(100,100)");
  Run("PSET (0,0)");
  EXPECT_EQ(Lit(), (Pixels{{10, 10}}));
  Run("PSET (5,5)");
  EXPECT_EQ(Show("POINT(0)"), "5");
  Mode(1);
  Run("VIEW SCREEN (10,10)-(100,100)");
  Run("PSET (0,0)");
  EXPECT_TRUE(Lit().empty());
  Run("PSET (10,10)");
  EXPECT_EQ(Lit(), (Pixels{{10, 10}}));
  Mode(1);
  // Corners may come in either order. The last point moves to the middle of the viewport, (100 -
  // 10) / 2 = 45 from its corner.
  Run("VIEW (100,100)-(10,10)");
  EXPECT_EQ(Show("POINT(0);POINT(1)"), "45  45");
}

TEST_F(GraphicsFixture, ViewRefusesBadCorners) {
  Mode(1);
  EXPECT_EQ(Error("VIEW (0,0)-(320,10)"), "Illegal function call");
  EXPECT_EQ(Error("VIEW (-1,0)-(20,10)"), "Illegal function call");
  // A viewport needs some extent on both axes, so equal columns are refused.
  EXPECT_EQ(Error("VIEW (5,0)-(5,10)"), "Illegal function call");
  EXPECT_EQ(Error("VIEW (0,0)(5,10)"), "Syntax error");
  // With (0,0) as the omitted corner, the middle is 2.5, rounded up to 3.
  Run("VIEW -(5,5)");
  EXPECT_EQ(Show("POINT(0);POINT(1)"), "3  3");
}

// The frame lies one pixel outside the viewport, so 9 filled pixels and 16 around them make 25.
TEST_F(GraphicsFixture, ViewFillsAndFramesTheViewport) {
  Mode(2);
  Run("VIEW (10,10)-(12,12),1,1");
  // 3x3 filled, and a 5x5 frame around it.
  EXPECT_EQ(Lit().size(), 25u);
  EXPECT_EQ(Pixel(9, 9), 1);
  EXPECT_EQ(Pixel(13, 13), 1);
  Mode(2);
  Run("VIEW (0,0)-(5,5),,1");
  // The frame's left and top sides fall off the screen.
  EXPECT_EQ(Lit().size(), 13u);
  EXPECT_EQ(Pixel(0, 0), 0);
}

// WINDOW turns the y axis upward, so world 0 is row 199; WINDOW SCREEN leaves it pointing down.
// PMAP functions 0 and 1 go from world to pixel, 2 and 3 back.
TEST_F(GraphicsFixture, WindowMapsWorldCoordinates) {
  // The pixels are checked before anything is printed: printed text lands
  // on the graphics screen too.
  Mode(2);
  Run("WINDOW (0,0)-(100,100)");
  Run("PSET (0,0)");
  EXPECT_EQ(Lit(), (Pixels{{0, 199}}));
  EXPECT_EQ(Show("POINT(2);POINT(3)"), "0  0");
  Run("PSET STEP(50,50)");
  // The middle of the window maps to 319.5 and 99.5, and both are rounded up.
  EXPECT_EQ(Pixel(320, 100), 1);
  EXPECT_EQ(Show("PMAP(0,1)"), "199");
  EXPECT_EQ(Show("PMAP(100,0)"), "639");
  EXPECT_EQ(Show("PMAP(639,2)"), "100");
  EXPECT_EQ(Show("PMAP(199,3)"), "0");
  Run("WINDOW SCREEN (0,0)-(100,100)");
  EXPECT_EQ(Show("PMAP(0,1)"), "0");
  EXPECT_EQ(Error("WINDOW (0,0)-(0,100)"), "Illegal function call");
  EXPECT_EQ(Error("PRINT PMAP(1,4)"), "Illegal function call");
}

// Points far off the screen are merely not drawn as long as the pixel coordinate fits 16 bits. In
// the unit window x = 100 would be pixel 63900, which does not fit.
TEST_F(GraphicsFixture, WorldCoordinatesThatOverflowAreRefused) {
  Mode(2);
  Run("PSET (32767,-32768)");
  EXPECT_TRUE(Lit().empty());
  Run("WINDOW (0,0)-(1,1)");
  EXPECT_EQ(Error("PSET (100,0)"), "Overflow");
  EXPECT_EQ(Error("PSET (0,1E30)"), "Overflow");
  EXPECT_EQ(Error("PSET (32768,0)"), "Overflow");
  // WINDOW without corners ends the mapping, but 32768 is still one too large for a pixel
  // coordinate.
  Run("WINDOW");
  EXPECT_EQ(Error("PSET (32768,0)"), "Overflow");
}

// Reading a pixel, on or off the screen, must not move the last point; column 400 is past 319 and
// gives -1.
TEST_F(GraphicsFixture, PointOutsideTheViewportLeavesTheLastPoint) {
  Mode(1);
  Run("PSET (7,8)");
  EXPECT_EQ(Show("POINT(400,5)"), "-1");
  EXPECT_EQ(Show("POINT(0);POINT(1)"), "7  8");
  EXPECT_EQ(Show("POINT(7,8)"), "3");
  EXPECT_EQ(Error("PRINT POINT(4)"), "Illegal function call");
}

// Mode is not called here, so the interpreter is still in text mode as started.
TEST_F(GraphicsFixture, TextModeRefusesGraphics) {
  EXPECT_EQ(Error("PSET (1,1)"), "Illegal function call");
  EXPECT_EQ(Error("LINE (1,1)-(2,2)"), "Illegal function call");
  EXPECT_EQ(Error("VIEW (1,1)-(2,2)"), "Illegal function call");
  EXPECT_EQ(Error("WINDOW (1,1)-(2,2)"), "Illegal function call");
  EXPECT_EQ(Error("PRINT POINT(1,1)"), "Illegal function call");
}

// PSET in colour 0 sets the last point without lighting it, so pixel (5,5) comes from the line.
TEST_F(GraphicsFixture, LineStartsFromTheLastPoint) {
  Mode(2);
  Run("PSET (5,5),0:LINE -(8,5)");
  EXPECT_EQ(Lit(), (Pixels{{5, 5}, {6, 5}, {7, 5}, {8, 5}}));
  // The first STEP counts from the last point (8,5), the second from the line's own start (8,6),
  // ending at (10,6).
  Run("LINE STEP(0,1)-STEP(2,0)");
  EXPECT_EQ(Pixel(8, 6), 1);
  EXPECT_EQ(Pixel(10, 6), 1);
}

}  // namespace
}  // namespace zz::testing
