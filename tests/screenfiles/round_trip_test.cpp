// Screens saved and loaded again: a picture is saved whole, every row of
// it, as .ANS, .AVT and .ASC with each start action, and each file is
// loaded into a fresh editor, as the first screen loaded. It must come back
// cell for cell as it was shown: a space only by its background (its
// foreground never shows; under iCE colours bit 7 is part of the
// background), plain text by its characters only. Whatever is in column 80
// and in the last row. It comes back with as many rows when the file has a
// record; without one, blank rows at the bottom may go.
//
// The only pictures that cannot come back are those holding cells that
// the format cannot carry, which the save counts (CellsActingAsCodes): in
// every format the bell, backspace, line feed and carriage return; in ANSI
// and plain text also tab, form feed, the backquote and an ESC before "[".
// 0x16, 0x19, 0x1A (also in the very last cell), and in Avatar files TAB,
// FF, ESC and the backquote, come back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
using Grid = std::vector<std::vector<kit::Cell>>;  // [row 0..][col 0..79]

constexpr int kRows = core::kEditRows, kCols = core::kEditCols;

// Every row of the picture.
Grid EditArea(const EditorHarness& h) {
  const int rows = h.editor.PictureRows();
  Grid g(static_cast<std::size_t>(rows), std::vector<kit::Cell>(kCols));
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= kCols; ++col) g[row - 1][col - 1] = h.EditCell(col, row);
  return g;
}

// Bytes no format carries as cells, and those only an Avatar file carries.
bool ActsEverywhere(std::uint8_t ch) { return ch == 0x07 || ch == 0x08 || ch == 0x0A || ch == 0x0D; }
bool ActsOutsideAvatar(std::uint8_t ch) { return ActsEverywhere(ch) || ch == 0x09 || ch == 0x0C || ch == '`'; }

std::uint8_t ShownByASpace(bool ice) { return ice ? 0xF0 : 0x70; }

bool Same(ScreenFormat format, bool ice, kit::Cell expected, kit::Cell actual) {
  if (format == ScreenFormat::Text) return expected.ch == actual.ch;
  if (expected.ch == ' ') {
    const std::uint8_t shown = ShownByASpace(ice);
    return actual.ch == ' ' && (actual.attr & shown) == (expected.attr & shown);
  }
  return expected == actual;
}

// Rows one picture has beyond the other compare as blank ones.
std::string FirstDifference(ScreenFormat format, bool ice, const Grid& expected, const Grid& actual) {
  const std::vector<kit::Cell> blankRow(kCols, kit::Cell{' ', 0x03});
  const std::size_t rows = std::max(expected.size(), actual.size());
  for (std::size_t r = 0; r < rows; ++r) {
    const std::vector<kit::Cell>& wanted = r < expected.size() ? expected[r] : blankRow;
    const std::vector<kit::Cell>& got = r < actual.size() ? actual[r] : blankRow;
    const int row = static_cast<int>(r);
    for (int col = 0; col < kCols; ++col) {
      if (!Same(format, ice, wanted[col], got[col])) {
        char text[96];
        std::snprintf(text, sizeof text, "column %d, row %d: expected %02X/%02X, got %02X/%02X", col + 1, row + 1,
                      wanted[col].ch, wanted[col].attr, got[col].ch, got[col].attr);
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
// each file into a fresh editor. A file the save counts cells acting as
// codes in cannot come back and is not compared. Returns how many round
// trips were made.
int ExpectRoundTrips(EditorHarness& first, const std::string& what) {
  const Grid picture = EditArea(first);
  const bool ice = first.editor.IceColours();
  int made = 0;
  for (const Format& f : kFormats) {
    for (const StartAction start : kStarts) {
      const std::string saved = first.PathOf(f.name);
      const ScreenFileResult result =
          commands::WriteWindowArea(first.kit, first.dos, first.editor.EditWindow(), saved, f.format,
                                    first.editor.WholePicture(), start, commands::EditorScreenExtras(first.editor));
      EXPECT_TRUE(result.ok());
      if (result.codeCells > 0) continue;
      EditorHarness second;
      EXPECT_FALSE(second.Start());
      commands::LoadScreenFile(second.editor, saved);
      EXPECT_EQ(FirstDifference(f.format, ice, picture, EditArea(second)), "")
          << what << " as " << f.name << " with start " << static_cast<int>(start);
      if (first.editor.Sauce()) {
        EXPECT_EQ(second.editor.PictureRows(), first.editor.PictureRows())
            << what << " as " << f.name << " with its record";
      }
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

// Rows 1..22 run through the 256 characters in many colours, a "." in place
// of those that act; row 23 is blank.
std::function<kit::Cell(int, int)> EveryCharacterBut(bool (*acts)(std::uint8_t)) {
  return [acts](int col, int row) {
    if (row == kRows) return Blank(col, row);
    const int n = ((row - 1) * kCols + col - 1) % 256;
    const auto ch = static_cast<std::uint8_t>(acts(static_cast<std::uint8_t>(n)) ? '.' : n);
    return kit::Cell{ch, static_cast<std::uint8_t>(0x10 + n % 0x6F)};
  };
}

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
    {"every character every format carries: 0x16, 0x19, ESC and 0x1A included", EveryCharacterBut(ActsOutsideAvatar)},
    {"0x1A in the last cell of a file without a record",
     [](int col, int row) {
       if (row == kRows && col == kCols) return kit::Cell{0x1A, 0x1E};
       return kit::Cell{static_cast<std::uint8_t>(row == kRows ? 'z' : ' '), 0x1E};
     }},
    {"0x19, 0x16 and ESC before text, a repeat count of 26 at the end",
     [](int col, int row) {
       if (row == kRows) return kit::Cell{static_cast<std::uint8_t>(col <= 54 ? 'a' : 'b'), 0x07};
       const char* text = "Go\x19" "Down \x16\x01\x1e" "x \x1b\x19 \x1b\x16 \x1bX \x1b\x1b";
       const std::size_t at = static_cast<std::size_t>(col - 1);
       return at < std::strlen(text) ? kit::Cell{static_cast<std::uint8_t>(text[at]), 0x2E} : Blank(col, row);
     }},
};

// Pictures only an Avatar file carries: the save as .ANS and .ASC counts the
// cells that act as codes there.
const Fixture kAvatarOnlyFixtures[] = {
    {"every character but BEL, BS, LF and CR", EveryCharacterBut(ActsEverywhere)},
    {"TAB, FF, the backquote and ESC [ alone and in runs",
     [](int col, int row) {
       const char* text = "\t \x0c `[ \x1b[1m \t\t\t\x0c\x0c\x0c```";
       const std::size_t at = static_cast<std::size_t>(col - 1);
       return row == 1 && at < std::strlen(text) ? kit::Cell{static_cast<std::uint8_t>(text[at]), 0x1F} : Blank(col, row);
     }},
};

void PutFixture(EditorHarness& h, const Fixture& f, int rows = kRows) {
  h.editor.SetPictureRows(rows);
  for (int row = 1; row <= rows; ++row)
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
  for (const Fixture& f : kAvatarOnlyFixtures) {
    EditorHarness first;
    ASSERT_FALSE(first.Start());
    PutFixture(first, f);
    EXPECT_EQ(ExpectRoundTrips(first, f.name), 3) << f.name << ": as .AVT only";
  }
}

// Saves the whole picture of `first` as .BIN and loads it into a fresh
// editor: every cell comes back exactly, with the rows. (The .BIN form is
// the bare cells, with no record: the iCE flag is not part of it.)
void ExpectBinaryRoundTrip(EditorHarness& first, const std::string& what) {
  const std::string saved = first.PathOf("PIC.BIN");
  ASSERT_TRUE(commands::WriteWindowArea(first.kit, first.dos, first.editor.EditWindow(), saved, ScreenFormat::Binary,
                                        first.editor.WholePicture(), StartAction::None,
                                        commands::EditorScreenExtras(first.editor))
                  .ok());
  EditorHarness second;
  ASSERT_FALSE(second.Start());
  commands::LoadScreenFile(second.editor, saved);
  ASSERT_EQ(second.editor.PictureRows(), first.editor.PictureRows()) << what << " as PIC.BIN";
  for (int row = 1; row <= first.editor.PictureRows(); ++row)
    for (int col = 1; col <= kCols; ++col)
      ASSERT_EQ(second.EditCell(col, row), first.EditCell(col, row))
          << what << " as PIC.BIN, column " << col << " row " << row;
}

// Every screen comes back whole in every format: none read through the
// interpreter holds a cell that a format cannot carry once loaded. A binary
// screen holds any byte in any cell: what it holds that a format cannot
// carry, the save counts. Each comes back exactly from a .BIN.
TEST(RoundTrip, CorpusScreensComeBack) {
  const std::vector<std::string> files = test::AllScreens();
  int made = 0;
  for (const std::string& file : files) {
    EditorHarness first;
    ASSERT_FALSE(first.Start());
    commands::LoadScreenFile(first.editor, file);
    const int trips = ExpectRoundTrips(first, file);
    if (!test::ReadAsBinaryScreen(file)) {
      EXPECT_EQ(trips, 9) << file;
    }
    ExpectBinaryRoundTrip(first, file);
    made += trips;
  }
  EXPECT_GT(made, 0);
}

// Pictures taller than a screen: a bulletin of 150 rows, coloured lines of
// any length with full-width ones among them and a full last row; and one
// of 999, the tallest, every row different, blank rows at its bottom.
const Fixture kTallFixtures[] = {
    {"a bulletin of 150 rows",
     [](int col, int row) {
       const int length = row % 9 == 0 || row == 150 ? kCols : (row * 7) % 70;
       if (col > length) return kit::Cell{' ', static_cast<std::uint8_t>(row % 11 == 0 ? 0x10 : 0x07)};
       return kit::Cell{static_cast<std::uint8_t>('0' + (col * 3 + row) % 43), static_cast<std::uint8_t>(1 + row % 15)};
     }},
    {"999 rows",
     [](int col, int row) {
       if (row > 990 || col > 1 + row % 79) return Blank(col, row);
       return kit::Cell{static_cast<std::uint8_t>('A' + (col + row) % 26), static_cast<std::uint8_t>(0x10 * (row % 8) + 9)};
     }},
};

TEST(RoundTrip, TallPicturesComeBack) {
  const int rows[] = {150, 999};
  for (std::size_t i = 0; i < std::size(kTallFixtures); ++i) {
    for (const bool withRecord : {false, true}) {
      EditorHarness first;
      ASSERT_FALSE(first.Start());
      PutFixture(first, kTallFixtures[i], rows[i]);
      if (withRecord) first.editor.SetSauce(NewSauceRecord("20261231"));
      EXPECT_EQ(ExpectRoundTrips(first, kTallFixtures[i].name), 9) << kTallFixtures[i].name;
    }
  }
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
