// The graphics-mode cursor: drawn by exclusive-or into its cell, blinking
// with its kind's period in timer ticks, and taken away cleanly in either
// phase of the blink.
#include "graphics_fixture.h"
#include "screen/text_cursor.h"

namespace zz::testing {
namespace {

class GraphicsCursor : public GraphicsFixture {
 protected:
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) screen::GraphicsCursorTick(*in);
  }
};

TEST_F(GraphicsCursor, BlinksWithItsPeriodStartingShown) {
  Run("SCREEN 2");
  Mode(2);
  screen::ShowEditingCursor(*in);  // overwrite cursor: period 6 in mode 2
  std::set<std::pair<int, int>> shown = Lit();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(screen::GraphicsCursorBlinking(*in));
  Ticks(5);
  EXPECT_EQ(Lit(), shown);
  Ticks(1);
  EXPECT_TRUE(Lit().empty());
  Ticks(6);
  EXPECT_EQ(Lit(), shown);
  // Taken away while shown, and while hidden: the cell is clear both ways
  // and no later tick brings it back.
  screen::RemoveGraphicsCursor(*in);
  EXPECT_TRUE(Lit().empty());
  EXPECT_FALSE(screen::GraphicsCursorBlinking(*in));
  screen::ShowEditingCursor(*in);
  Ticks(6);
  ASSERT_TRUE(Lit().empty());
  screen::RemoveGraphicsCursor(*in);
  Ticks(12);
  EXPECT_TRUE(Lit().empty());
}

TEST_F(GraphicsCursor, PeriodOneIsSteadyAndTheEndShowsABlinkingOne) {
  Run("SCREEN 2");
  Mode(2);
  Run("LOCATE ,,1");
  screen::ShowProgramCursor(*in);
  std::set<std::pair<int, int>> shown = Lit();
  ASSERT_FALSE(shown.empty());
  EXPECT_FALSE(screen::GraphicsCursorBlinking(*in));
  Ticks(40);
  EXPECT_EQ(Lit(), shown);
  screen::RemoveGraphicsCursor(*in);
  // A blinking cursor caught in its hidden phase is shown for the end.
  Run("LOCATE ,,5");
  screen::ShowProgramCursor(*in);
  Ticks(5);
  ASSERT_TRUE(Lit().empty());
  screen::SteadyGraphicsCursor(*in);
  EXPECT_EQ(Lit(), shown);
  Ticks(20);
  EXPECT_EQ(Lit(), shown);
}

}  // namespace
}  // namespace zz::testing
