// The .ANS files Canvaro writes show the same picture in another ANSI tool:
// ansilove renders Canvaro's .ANS of a loaded screen and the binary dump of
// the same cells, and the two pictures must agree pixel for pixel. Skipped
// when ansilove is not installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commands/area_file.h"
#include "commands/load.h"
#include "core/editor.h"
#include "corpus_files.h"
#include "png_pixels.h"
#include "screenfiles/load.h"
#include "screenfiles/screen_file.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

namespace canvaro::screenfiles {
namespace {

using test::EditorHarness;
using test::Pixels;

bool HaveAnsilove() { return std::system("command -v ansilove >/dev/null 2>&1") == 0; }

// ansilove's picture of a file; a binary file is read as 80 columns. A
// picture in iCE colours is drawn with them (SGR 5 a bright background).
std::optional<Pixels> Render(const std::string& file, const std::string& png, bool ice) {
  const bool binary = file.size() > 4 && file.substr(file.size() - 4) == ".BIN";
  const std::string command = "ansilove -q " + std::string(ice ? "-i " : "") + (binary ? "-c 80 " : "") + "-o '" + png +
                              "' '" + file + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return test::ReadPng(png);
}

// The first text cell (column, row from 1; 8 x 16 pixels each) where the
// pictures differ, rows past a picture's end counting as black; empty when
// they agree.
std::string FirstDifference(const Pixels& a, const Pixels& b, int rows) {
  if (a.width != b.width) return "widths " + std::to_string(a.width) + " and " + std::to_string(b.width);
  for (int y = 0; y < rows * 16; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t pa = y < a.height ? a.At(x, y) : 0;
      const std::uint32_t pb = y < b.height ? b.At(x, y) : 0;
      if (pa != pb) return "cell " + std::to_string(x / 8 + 1) + "," + std::to_string(y / 16 + 1);
    }
  }
  return "";
}

// Whether the picture holds more than one colour (a blank or unreadable
// render would agree with anything).
bool HasDetail(const Pixels& p) {
  for (std::uint32_t c : p.rgb)
    if (c != p.rgb.front()) return true;
  return false;
}

// Whether rows 1..rows of the picture look like more than one cell: a
// screen may begin with blank rows.
bool CellsDiffer(const EditorHarness& h, int rows) {
  // A blank shows only its background.
  const auto shown = [](kit::Cell c) {
    const bool blank = c.ch == ' ' || c.ch == 0x00 || c.ch == 0xFF;
    return blank ? kit::Cell{' ', static_cast<std::uint8_t>(c.attr & 0x70)} : c;
  };
  const kit::Cell first = shown(h.EditCell(1, 1));
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= 80; ++col)
      if (shown(h.EditCell(col, row)) != first) return true;
  return false;
}

// The rows compared: row 23 holds every line the file had below it (and,
// in most scene files, the SAUCE record after 0x1A, where ansilove stops).
constexpr int kMaxRows = 22;

// The rows from the top that ansilove can show as the cells are: they end
// before a row with a control byte the renderer acts on, or with a
// character in column 80, which makes an 80-column renderer wrap before the
// line end that follows it (the writer leaves out only a space there).
int ComparableRows(const EditorHarness& h, std::string& why) {
  for (int row = 1; row <= kMaxRows; ++row) {
    if (h.EditCell(80, row).ch != ' ') {
      why = "row " + std::to_string(row) + " fills column 80";
      return row - 1;
    }
    for (int col = 1; col <= 80; ++col) {
      const std::uint8_t ch = h.EditCell(col, row).ch;
      if (ch == 0x1A || ch == 0x1B || ch == 0x0A || ch == 0x0D || ch == 0x09 || ch == 0x08) {
        why = "control byte at " + std::to_string(col) + "," + std::to_string(row);
        return row - 1;
      }
    }
  }
  return kMaxRows;
}

TEST(Ansilove, SavedAnsShowsTheCellsOfTheEditArea) {
  if (!HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed";
  int compared = 0;
  for (const std::string& file : test::AllScreens()) {
    EditorHarness h;
    ASSERT_FALSE(h.Start());
    commands::LoadScreenFile(h.editor, file);
    std::string why;
    const int rows = ComparableRows(h, why);
    if (rows < kMaxRows) std::printf("%s: rows 1..%d compared (%s)\n", file.c_str(), rows, why.c_str());
    if (rows == 0) continue;
    // The board clears the screen in attribute 3 first, as the interpreter
    // starts; ansilove starts in attribute 7 otherwise.
    const core::Area area{1, 1, 80, rows};
    ASSERT_TRUE(commands::WriteWindowArea(h.kit, h.dos, h.editor.EditWindow(), h.PathOf("PIC.ANS"), ScreenFormat::Ansi, area,
                                StartAction::ClearScreen).ok());
    ASSERT_TRUE(commands::WriteWindowArea(h.kit, h.dos, h.editor.EditWindow(), h.PathOf("PIC.BIN"), ScreenFormat::Binary, area,
                                StartAction::None).ok());
    // ansilove draws the top bit of a binary cell's attribute as a bright
    // background always, and a blinking cell of an ANSI file steady: a
    // picture without iCE colours is compared as it shows, steady.
    const bool ice = h.editor.IceColours();
    if (!ice) {
      std::string bytes = test::ReadWholeFile(h.PathOf("PIC.BIN"));
      for (std::size_t i = 1; i < bytes.size(); i += 2) bytes[i] = static_cast<char>(bytes[i] & 0x7F);
      std::ofstream(h.PathOf("PIC.BIN"), std::ios::binary | std::ios::trunc) << bytes;
    }
    const auto ans = Render(h.PathOf("PIC.ANS"), h.PathOf("ans.png"), ice);
    const auto bin = Render(h.PathOf("PIC.BIN"), h.PathOf("bin.png"), ice);
    ASSERT_TRUE(ans && bin) << file << ": ansilove gave no picture";
    // A blank render agrees with anything: the picture of cells that are
    // not all alike must show more than one colour.
    if (CellsDiffer(h, rows)) {
      ASSERT_TRUE(HasDetail(*ans)) << file;
    }
    EXPECT_EQ(FirstDifference(*ans, *bin, rows), "") << file;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

// Where the original draws only downwards and sets its colours itself, it
// looks in ansilove as it does after Canvaro loaded it and saved every row
// of it.
TEST(Ansilove, OriginalAndSavedScreenLookAlike) {
  if (!HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed";
  CANVARO_SKIP_WITHOUT_CORPUS();
  const std::string original = test::CorpusFile("icy/Members01.ans");
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  commands::LoadScreenFile(h.editor, original);
  const int rows = h.editor.PictureRows();
  ASSERT_GT(rows, core::kEditRows);
  ASSERT_TRUE(commands::WriteWindowArea(h.kit, h.dos, h.editor.EditWindow(), h.PathOf("PIC.ANS"), ScreenFormat::Ansi,
                              h.editor.WholePicture(), StartAction::ClearScreen).ok());
  const auto saved = Render(h.PathOf("PIC.ANS"), h.PathOf("saved.png"), h.editor.IceColours());
  const auto first = Render(original, h.PathOf("original.png"), h.editor.IceColours());
  ASSERT_TRUE(saved && first);
  ASSERT_TRUE(HasDetail(*saved));
  EXPECT_EQ(FirstDifference(*saved, *first, rows), "");
}

}  // namespace
}  // namespace canvaro::screenfiles
