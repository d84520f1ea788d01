// Areas of a picture taller than one screen: marking over the whole
// picture (the view following the cursor past either edge, A for all of
// it), copy and move dragged across the view's edge, clear and frame on
// rows out of view, and which saves count as saving the picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_test_support.h"
#include "areas/mark_area.h"
#include "core/editor.h"
#include "support/editor_harness.h"

namespace canvaro::areas {
namespace {

using canvaro::test::EditorHarness;
using test::CommandOnArea;
using test::EditCells;
namespace key = kit::key;
using kit::Cell;
using kit::KeyWord;

constexpr KeyWord E = key::kEnter, D = key::kDown, R = key::kRight;

struct TallAreas : ::testing::Test {
  EditorHarness h;
  void SetUp() override {
    ASSERT_FALSE(h.Start());
    h.editor.SetPictureRows(100);
    h.FillPattern();
  }
  void Queue(const std::vector<KeyWord>& keys) {
    for (KeyWord k : keys) h.Key(k);
  }
};

TEST_F(TallAreas, AAtTheFirstCornerTakesTheWholePicture) {
  for (KeyWord a : {KeyWord{'A'}, KeyWord{'a'}}) {
    h.SetCursor(30, 50);
    h.Key(a);
    const std::optional<core::Area> area = MarkArea(h.editor);
    ASSERT_TRUE(area);
    EXPECT_EQ(*area, (core::Area{1, 1, 80, 100}));
  }
  // A is a plain character again afterwards.
  h.SetCursor(1, 1);
  h.TypeAndRun("A");
  EXPECT_EQ(h.EditCell(1, 1).ch, 'A');
}

TEST_F(TallAreas, TheSecondCornerLeavesTheViewAndTheViewFollows) {
  const std::vector<Cell> before = EditCells(h);
  h.SetCursor(5, 20);
  h.Key(E);
  for (int i = 0; i < 15; ++i) h.Key(D);
  h.Keys({R, R, E});
  const std::optional<core::Area> area = MarkArea(h.editor);
  ASSERT_TRUE(area);
  EXPECT_EQ(*area, (core::Area{5, 20, 7, 35}));
  EXPECT_EQ(h.editor.ViewTop(), 13);
  EXPECT_EQ(EditCells(h), before) << "no highlight is left";
  // Ctrl-PgDn at the second corner goes to the last row, PgUp does nothing.
  h.SetCursor(1, 90);
  h.Keys({E, key::kCtrlPgDn, key::kPgUp, E});
  const std::optional<core::Area> toEnd = MarkArea(h.editor);
  ASSERT_TRUE(toEnd);
  EXPECT_EQ(*toEnd, (core::Area{1, 90, 1, 100}));
}

TEST_F(TallAreas, ACopyDraggedAcrossTheViewsEdgeLandsInThePicture) {
  const std::vector<Cell> before = EditCells(h);
  const core::Area source{1, 2, 10, 3};
  CommandOnArea(h, key::Alt('C'), source);
  for (int i = 0; i < 40; ++i) h.Key(D);
  h.Key(E);
  h.Run();
  EXPECT_EQ(h.editor.ViewTop(), 20);  // the ghost's corner on row 42 at the view's bottom
  for (int row = 0; row < 2; ++row)
    for (int col = 1; col <= 10; ++col)
      ASSERT_EQ(h.EditCell(col, 42 + row), before[static_cast<std::size_t>((1 + row) * 80 + col - 1)]);
  EXPECT_EQ(h.EditCell(11, 42), before[41 * 80 + 10]);
  EXPECT_EQ(h.editor.LastArea(), (core::Area{1, 42, 10, 43}));
}

TEST_F(TallAreas, AMoveToTheLastRowLosesTheRowsBelowThePicture) {
  const std::vector<Cell> before = EditCells(h);
  const core::Area source{1, 50, 4, 52};
  CommandOnArea(h, key::Alt('M'), source);
  h.Keys({key::kCtrlPgDn, E});
  h.Run();
  EXPECT_EQ(h.EditCell(1, 100), before[49 * 80]);
  EXPECT_EQ(h.EditCell(4, 100), before[49 * 80 + 3]);
  EXPECT_EQ(h.EditCell(1, 50), (Cell{' ', h.editor.CurrentAttribute()}));
  EXPECT_EQ(h.editor.PictureRows(), 100);
  EXPECT_EQ(h.editor.LastArea(), (core::Area{1, 100, 4, 100}));
  // Esc after a drag over the whole picture puts every cell back.
  const std::vector<Cell> dropped = EditCells(h);
  CommandOnArea(h, key::Alt('M'), core::Area{1, 1, 80, 5});
  h.Keys({key::kCtrlPgDn, key::kPgUp, key::kEsc});
  h.Run();
  EXPECT_EQ(EditCells(h), dropped);
}

TEST_F(TallAreas, ClearAndFrameWorkOnRowsOutOfView) {
  h.SetCursor(1, 1);
  h.Run();
  // Marked with A: the whole picture, then framed.
  h.Keys({key::Alt('E'), 'A'});
  h.Run();
  EXPECT_EQ(h.EditCell(1, 1).ch, 0xDA);
  EXPECT_EQ(h.EditCell(80, 100).ch, 0xD9);
  EXPECT_EQ(h.EditCell(1, 60).ch, 0xB3);
  EXPECT_EQ(h.editor.ViewTop(), 1);
  CommandOnArea(h, key::Alt('Z'), core::Area{2, 30, 79, 70});
  h.Key('y');
  h.Run();
  EXPECT_EQ(h.EditRowText(70, 2, 79), std::string(78, ' '));
  EXPECT_EQ(h.EditCell(1, 70).ch, 0xB3);
}

}  // namespace
}  // namespace canvaro::areas
