// Screens saved and loaded again: a picture in the edit area is saved whole
// as .ANS, .AVT and .ASC with each start action, and each file is loaded
// into a fresh editor, as the first screen loaded. It must come back cell
// for cell as it was shown: a space only by its background (its foreground
// never shows; under iCE colours bit 7 is part of the background), plain
// text by its characters only. Whatever is in column 80 and in row 23.
//
// The only pictures that cannot come back are those holding bytes the
// loader acts on (the bell, backspace, tab, line feed, form feed, carriage
// return, the Avatar codes, ESC and the backquote) and a file whose very
// last byte is an end-of-file byte 0x1A.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "commands/area_file.h"
#include "commands/load.h"
#include "core/editor.h"
#include "corpus_files.h"
#include "kit/window.h"
#include "screenfiles/load.h"
#include "screenfiles/screen_file.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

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

bool LoaderActsOn(std::uint8_t ch) {
  return (ch >= 0x07 && ch <= 0x0A) || ch == 0x0C || ch == 0x0D || ch == 0x16 || ch == 0x19 || ch == 0x1B ||
         ch == '`';
}

bool HoldsBytesTheLoaderActsOn(const Grid& g) {
  for (const auto& row : g)
    for (const kit::Cell c : row)
      if (LoaderActsOn(c.ch)) return true;
  return false;
}

std::uint8_t ShownByASpace(bool ice) { return ice ? 0xF0 : 0x70; }

bool Same(ScreenFormat format, bool ice, kit::Cell expected, kit::Cell actual) {
  if (format == ScreenFormat::Text) return expected.ch == actual.ch;
  if (expected.ch == ' ') {
    const std::uint8_t shown = ShownByASpace(ice);
    return actual.ch == ' ' && (actual.attr & shown) == (expected.attr & shown);
  }
  return expected == actual;
}

std::string FirstDifference(ScreenFormat format, bool ice, const Grid& expected, const Grid& actual) {
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      if (!Same(format, ice, expected[row][col], actual[row][col])) {
        char text[96];
        std::snprintf(text, sizeof text, "column %d, row %d: expected %02X/%02X, got %02X/%02X", col + 1, row + 1,
                      expected[row][col].ch, expected[row][col].attr, actual[row][col].ch, actual[row][col].attr);
        return text;
      }
    }
  }
  return "";
}

struct Format {
  ScreenFormat format;
  const char* name;
};
constexpr Format kFormats[] = {
    {ScreenFormat::Ansi, "PIC.ANS"}, {ScreenFormat::Avatar, "PIC.AVT"}, {ScreenFormat::Text, "PIC.ASC"}};
constexpr StartAction kStarts[] = {StartAction::None, StartAction::Home, StartAction::ClearScreen};

// Saves the picture of `first` in every format and start action and loads
// each file into a fresh editor. Returns how many round trips were made.
int ExpectRoundTrips(EditorHarness& first, const std::string& what) {
  const Grid picture = EditArea(first);
  const bool ice = first.editor.IceColours();
  int made = 0;
  for (const Format& f : kFormats) {
    for (const StartAction start : kStarts) {
      const std::string saved = first.PathOf(f.name);
      EXPECT_TRUE(commands::WriteWindowArea(first.kit, first.dos, first.editor.EditWindow(), saved, f.format,
                                  core::Area{1, 1, kCols, kRows}, start, commands::EditorScreenExtras(first.editor))
                      .ok());
      const std::string bytes = test::ReadWholeFile(saved);
      if (!bytes.empty() && bytes.back() == '\x1a') continue;  // the loader drops a last 0x1A
      EditorHarness second;
      EXPECT_FALSE(second.Start());
      commands::LoadScreenFile(second.editor, saved);
      EXPECT_EQ(FirstDifference(f.format, ice, picture, EditArea(second)), "")
          << what << " as " << f.name << " with start " << static_cast<int>(start);
      ++made;
    }
  }
  return made;
}

// Fixtures of my own: pictures put straight into the edit window.
struct Fixture {
  const char* name;
  std::function<kit::Cell(int col, int row)> cell;
  bool ice = false;
};

kit::Cell Blank(int, int) { return {' ', 0x07}; }

const Fixture kFixtures[] = {
    {"text up to column 80 on every row but the last",
     [](int col, int row) {
       if (row == kRows) return Blank(col, row);
       return kit::Cell{static_cast<std::uint8_t>('A' + (col + row) % 26), static_cast<std::uint8_t>(row)};
     }},
    {"a coloured space in column 80 of rows 1..22, a black one on the others",
     [](int col, int row) {
       if (col == kCols) return kit::Cell{' ', static_cast<std::uint8_t>(row < kRows ? 0x4F : 0x0F)};
       return kit::Cell{'#', 0x1E};
     }},
    {"leading cells in attribute 0 and blinking spaces",
     [](int col, int row) {
       if (col <= 5) return kit::Cell{'x', 0x00};
       if (col <= 10) return kit::Cell{' ', 0x8C};
       if (col == 11 && row % 2 == 0) return kit::Cell{0xB1, 0xF1};
       return Blank(col, row);
     }},
    {"every character the loader leaves alone, 0x1A inside the file included",
     [](int col, int row) {
       if (row == kRows) return Blank(col, row);
       const int n = ((row - 1) * kCols + col - 1) % 256;
       const auto ch = static_cast<std::uint8_t>(LoaderActsOn(static_cast<std::uint8_t>(n)) ? '.' : n);
       return kit::Cell{ch, static_cast<std::uint8_t>(0x10 + n % 0x6F)};
     }},
};

void PutFixture(EditorHarness& h, const Fixture& f) {
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) h.editor.EditWindow().SetCellAt(col, row, f.cell(col, row));
  h.editor.SetIceColours(f.ice);
}

TEST(RoundTrip, OwnPicturesComeBack) {
  for (const Fixture& f : kFixtures) {
    EditorHarness first;
    ASSERT_FALSE(first.Start());
    PutFixture(first, f);
    EXPECT_EQ(ExpectRoundTrips(first, f.name), 9) << f.name;
  }
}

TEST(RoundTrip, CorpusScreensComeBack) {
  const std::vector<std::string> files = test::AllScreens();
  int made = 0;
  for (const std::string& file : files) {
    EditorHarness first;
    ASSERT_FALSE(first.Start());
    commands::LoadScreenFile(first.editor, file);
    if (HoldsBytesTheLoaderActsOn(EditArea(first))) continue;
    made += ExpectRoundTrips(first, file);
  }
  EXPECT_GT(made, 0);
}

// A full last row, which the loader holds at (80, 23), and a SAUCE record
// and ESC [?33h, which it keeps out of the picture.
const Fixture kFixturesForTheHeldWrap[] = {
    {"a full last row", [](int col, int) { return kit::Cell{static_cast<std::uint8_t>('0' + col % 10), 0x2E}; }},
    {"a coloured space in column 80 of row 23",
     [](int col, int row) { return col == kCols && row == kRows ? kit::Cell{' ', 0x30} : Blank(col, row); }},
    {"iCE colours: bright backgrounds on spaces",
     [](int col, int row) { return kit::Cell{' ', static_cast<std::uint8_t>(col % 2 ? 0x80 + 0x10 * (row % 8) : 0x07)}; },
     true},
};

TEST(RoundTrip, FullLastRowsRecordsAndIceColoursComeBack) {
  for (const Fixture& f : kFixturesForTheHeldWrap) {
    EditorHarness first;
    ASSERT_FALSE(first.Start());
    PutFixture(first, f);
    SauceRecord record = NewSauceRecord("20261224");
    record.comments = {"one", "two"};
    first.editor.SetSauce(record);
    EXPECT_EQ(ExpectRoundTrips(first, f.name), 9) << f.name;
  }
}

}  // namespace
}  // namespace canvaro::screenfiles
