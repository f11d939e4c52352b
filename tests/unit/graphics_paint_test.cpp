// PAINT: filling up to a border, tiles and backgrounds, the queue's
// memory, and its errors.
#include "graphics_fixture.h"

namespace zz::testing {
namespace {

TEST_F(GraphicsFixture, PaintStopsAtTheBorder) {
  Mode(1);
  Run("LINE (10,10)-(50,40),2,B");
  Run("PAINT (20,20),1,2");
  for (int y = 11; y <= 39; ++y)
    for (int x = 11; x <= 49; ++x) ASSERT_EQ(Pixel(x, y), 1) << x << "," << y;
  EXPECT_EQ(Pixel(10, 10), 2);
  EXPECT_EQ(Pixel(9, 20), 0);
  EXPECT_EQ(Pixel(51, 20), 0);
  EXPECT_EQ(Show("POINT(0);POINT(1)"), "20  20");
}

TEST_F(GraphicsFixture, PaintFollowsConcaveShapes) {
  Mode(2);
  // A U shape: the fill must go down one arm and up the other.
  Run("LINE (10,10)-(60,60),1,B:LINE (30,10)-(40,50),1,B");
  Run("PAINT (15,15),1");
  EXPECT_EQ(Pixel(50, 15), 1);
  EXPECT_EQ(Pixel(35, 55), 1);
  EXPECT_EQ(Pixel(35, 30), 0);  // inside the inner box
  EXPECT_EQ(Pixel(5, 5), 0);
}

TEST_F(GraphicsFixture, PaintOnABorderPixelPaintsNothing) {
  Mode(2);
  Run("PSET (5,5)");
  Run("PAINT (5,5),0,1");
  EXPECT_EQ(Lit().size(), 1u);
}

TEST_F(GraphicsFixture, PaintFillsTheViewportOnly) {
  Mode(2);
  Run("VIEW SCREEN (100,50)-(200,150)");
  Run("PAINT (150,100),1");
  EXPECT_EQ(Lit().size(), 101u * 101u);
  EXPECT_EQ(Pixel(99, 100), 0);
  EXPECT_EQ(Pixel(201, 100), 0);
  Run("PAINT (10,10),0");
  EXPECT_EQ(Lit().size(), 101u * 101u);
}

TEST_F(GraphicsFixture, TileStripesAlignToTheByte) {
  Mode(2);
  Run("PAINT (7,3),CHR$(&HAA)");
  for (int x = 0; x < 16; ++x) EXPECT_EQ(Pixel(x, 3), x % 2 == 0 ? 1 : 0) << x;
  Mode(1);
  Run("PAINT (7,3),CHR$(&H1B)+CHR$(&HE4)");
  EXPECT_EQ(Pixel(1, 0), 1);
  EXPECT_EQ(Pixel(3, 0), 3);
  EXPECT_EQ(Pixel(0, 1), 3);
  EXPECT_EQ(Pixel(2, 1), 1);
}

TEST_F(GraphicsFixture, TileWithBackgroundRowsCrossesThem) {
  Mode(2);
  // Rows equal to the background ("\0") must not stop the fill.
  Run("PAINT (5,5),CHR$(&HFF)+CHR$(0)+CHR$(&HFF),1,CHR$(0)");
  EXPECT_EQ(Pixel(3, 0), 1);
  EXPECT_EQ(Pixel(3, 1), 0);
  EXPECT_EQ(Pixel(3, 198), 1);
}

TEST_F(GraphicsFixture, PaintErrors) {
  Mode(2);
  EXPECT_EQ(Error("PAINT (5,5),CHR$(0)"), "Illegal function call");
  EXPECT_EQ(Error("PAINT (5,5),\"\""), "Illegal function call");
  EXPECT_EQ(Error("PAINT (5,5),STRING$(65,1)"), "Illegal function call");
  EXPECT_EQ(Error("PAINT (5,5),CHR$(1),1,2"), "Illegal function call");
  EXPECT_EQ(Error("PAINT (5,5),CHR$(1),1,\"\""), "Illegal function call");
  EXPECT_EQ(Error("PAINT (5,5),CHR$(1)+CHR$(1),1,CHR$(1)"), "Illegal function call");
  EXPECT_EQ(Error("PAINT (5,5),256"), "Illegal function call");
  EXPECT_EQ(Error("PAINT (5,5),1,256"), "Illegal function call");
  // The fourth argument is read only in tile mode: the fill happens first.
  EXPECT_EQ(Error("PAINT (5,5),1,1,\"a\""), "Syntax error");
  EXPECT_EQ(Pixel(300, 100), 1);
  Mode(0);
  EXPECT_EQ(Error("PAINT (5,5)"), "Illegal function call");
}

TEST_F(GraphicsFixture, PaintOnACheckerboardPaintsOnePixel) {
  Mode(3);
  // Single border pixels in a checkerboard: no free pixel touches another.
  for (int y = 0; y < 400; y += 2) {
    Run("LINE (0," + std::to_string(y) + ")-(639," + std::to_string(y) + "),1,,&H5555");
    Run("LINE (0," + std::to_string(y + 1) + ")-(639," + std::to_string(y + 1) + "),1,,&HAAAA");
  }
  EXPECT_EQ(Pixel(1, 0), 0);
  Run("PAINT (1,0),1");
  EXPECT_EQ(Pixel(1, 0), 1);
  EXPECT_EQ(Pixel(3, 0), 0);
  EXPECT_EQ(Pixel(2, 1), 0);
}

TEST_F(GraphicsFixture, PaintQueueLivesInFreeMemory) {
  Mode(1);
  // 20 bytes free: room for one span only, and a comb needs many.
  Run("DIM A%(30000),B%(825)");
  EXPECT_EQ(Show("FRE(0)"), "20");
  for (int x = 2; x < 320; x += 4) Run("LINE (" + std::to_string(x) + ",1)-(" + std::to_string(x) + ",199),3");
  EXPECT_EQ(Error("PAINT (0,100),1,3"), "Out of memory");
  // What was painted before the queue filled stays painted.
  EXPECT_EQ(Pixel(0, 100), 1);
  EXPECT_EQ(Pixel(300, 150), 0);
  Run("ERASE B%:DIM B%(828)");
  EXPECT_EQ(Show("FRE(0)"), "14");
  EXPECT_EQ(Error("PAINT (0,100),2,3"), "Out of memory");
  EXPECT_EQ(Pixel(0, 100), 1);
  // With the memory back the comb fills whole.
  Run("ERASE A%,B%");
  Mode(1);
  for (int x = 2; x < 320; x += 4) Run("LINE (" + std::to_string(x) + ",1)-(" + std::to_string(x) + ",199),3");
  Run("PAINT (0,100),2,3");
  for (int x = 0; x < 319; ++x) ASSERT_EQ(Pixel(x, 150), x % 4 == 2 ? 3 : 2) << x;
  // The last column is reached only along the top row, from a run that
  // ended at the screen's edge: the overhang turned downward leaves out
  // its last pixel, so the fill does not enter it.
  EXPECT_EQ(Pixel(319, 0), 2);
  EXPECT_EQ(Pixel(319, 150), 0);
}

TEST_F(GraphicsFixture, TileWithTwoBackgroundRowsEndsAroundText) {
  Mode(2);
  // A message on the screen gives the fill many small borders; two
  // background rows of the tile then pass spans to each other.
  Enter("CIRCLE (58,26992),-1");
  std::string tile = "CHR$(1)+CHR$(0)+CHR$(228)+CHR$(208)+CHR$(214)+CHR$(164)+CHR$(134)+CHR$(22)+CHR$(153)";
  tile += "+CHR$(37)+CHR$(16)+CHR$(207)+CHR$(188)+CHR$(99)+CHR$(13)+CHR$(0)+CHR$(0)";
  Run("PAINT (0,100)," + tile + ",,");
  // Rows 100 and 101 are tile rows 15 and 16, the background rows.
  EXPECT_EQ(Pixel(7, 100), 0);
  EXPECT_EQ(Pixel(7, 102), 1);  // tile row 0: 01h
  EXPECT_EQ(Pixel(6, 102), 0);
  EXPECT_EQ(Pixel(2, 105), 0);  // tile row 3: D0h = 11010000
  EXPECT_EQ(Pixel(3, 105), 1);
  EXPECT_EQ(Pixel(3, 190), 1);  // the fill went on below
}

}  // namespace
}  // namespace zz::testing
