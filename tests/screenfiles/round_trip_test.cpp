// Real screens saved and loaded again: every corpus file is loaded, the
// whole edit area is saved as .ANS and as .AVT, and each result is loaded
// into a fresh editor. The cells must come back as the writer's rules and
// the loader's line discipline say:
// - a space shows only its background, so the writers give it no colour
//   change of its own: it comes back with the background it had and the
//   foreground in force (a trailing space on black is not written at all
//   and stays as the load cleared it, in attribute 3);
// - the ANSI writer leaves out a space in column 80;
// - a row written up to column 80 makes the console wrap to the next row
//   before its CR LF, so the rows after it come one row lower (and on row
//   23 the picture scrolls up); an LF on row 23 is dropped.
// Nothing else may change.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/editor.h"
#include "corpus_files.h"
#include "screenfiles/load.h"
#include "screenfiles/screen_file.h"
#include "support/editor_harness.h"

namespace canvaro::screenfiles {
namespace {

using test::EditorHarness;
using Grid = std::vector<std::vector<kit::Cell>>;  // [row 0..22][col 0..79]

constexpr int kRows = core::kEditRows, kCols = core::kEditCols;

Grid EditArea(const EditorHarness& h) {
  Grid g(kRows, std::vector<kit::Cell>(kCols));
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) g[row - 1][col - 1] = h.EditCell(col, row);
  return g;
}

bool BlackSpace(kit::Cell c) { return c.ch == ' ' && (c.attr & 0x70) == 0; }

// The cells of a row that a writer puts in the file, from column 1.
std::vector<kit::Cell> Written(std::vector<kit::Cell> row, ScreenFormat format) {
  if (format == ScreenFormat::Ansi && row.size() == 80 && row[79].ch == ' ') row.pop_back();
  while (!row.empty() && BlackSpace(row.back())) row.pop_back();
  return row;
}

// Where loading the written rows puts them.
Grid Reloaded(const Grid& picture, ScreenFormat format) {
  Grid g(kRows, std::vector<kit::Cell>(kCols, kit::Cell{' ', 0x03}));
  int y = 0;
  for (const auto& row : picture) {
    const std::vector<kit::Cell> cells = Written(row, format);
    for (std::size_t k = 0; k < cells.size(); ++k) {
      g[y][k] = cells[k];
      if (k + 1 == static_cast<std::size_t>(kCols)) {
        if (y + 1 < kRows) {
          ++y;
        } else {
          g.erase(g.begin());
          g.push_back(std::vector<kit::Cell>(kCols, kit::Cell{' ', cells[k].attr}));
        }
      }
    }
    if (y + 1 < kRows) ++y;  // the LF of the line end; dropped on row 23
  }
  return g;
}

bool Same(kit::Cell expected, kit::Cell actual) {
  if (expected.ch == ' ') return actual.ch == ' ' && (actual.attr & 0x70) == (expected.attr & 0x70);
  return expected == actual;
}

std::string FirstDifference(const Grid& expected, const Grid& actual) {
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      if (!Same(expected[row][col], actual[row][col])) {
        char text[96];
        std::snprintf(text, sizeof text, "column %d, row %d: expected %02X/%02X, got %02X/%02X", col + 1, row + 1,
                      expected[row][col].ch, expected[row][col].attr, actual[row][col].ch, actual[row][col].attr);
        return text;
      }
    }
  }
  return "";
}

TEST(RoundTrip, CorpusScreensComeBack) {
  const std::vector<std::string> files = test::AllScreens();
  ASSERT_FALSE(files.empty());

  for (const std::string& file : files) {
    EditorHarness first;
    ASSERT_FALSE(first.Start());
    LoadScreenFile(first.editor, file);
    const Grid picture = EditArea(first);
    for (const ScreenFormat format : {ScreenFormat::Ansi, ScreenFormat::Avatar}) {
      const std::string saved = first.PathOf(format == ScreenFormat::Ansi ? "PIC.ANS" : "PIC.AVT");
      ASSERT_TRUE(WriteWindowArea(first.kit, first.dos, first.editor.EditWindow(), saved, format,
                                  core::Area{1, 1, kCols, kRows}, StartAction::None).ok());
      EditorHarness second;
      ASSERT_FALSE(second.Start());
      LoadScreenFile(second.editor, saved);
      EXPECT_EQ(FirstDifference(Reloaded(picture, format), EditArea(second)), "") << file << " as " << saved;
    }
  }
}

}  // namespace
}  // namespace canvaro::screenfiles
