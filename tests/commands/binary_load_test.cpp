// Binary screens load straight into cells, through the editor's loader and
// the converter alike: by a .BIN name (any case) or by a record saying
// binary text of 80 columns, with a whole number of 160-byte rows; any
// other file goes through the interpreter as before.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "commands/load.h"
#include "converter/convert.h"
#include "screenfiles/binary_screen.h"
#include "screenfiles/sauce.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

namespace canvaro::commands {
namespace {

using screenfiles::kBinaryColumns;

// Rows of cells that an interpreter would act on: a clear screen, ESC,
// a line feed, the end-of-file byte.
std::vector<kit::Cell> Cells(std::size_t rows) {
  std::vector<kit::Cell> cells(rows * kBinaryColumns);
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i] = kit::Cell{static_cast<std::uint8_t>("\x0C\x1B\x0A\x1A"[i % 4]), static_cast<std::uint8_t>(i % 251)};
  return cells;
}

std::string Raw(const std::vector<kit::Cell>& cells) {
  std::string bytes;
  for (const kit::Cell& c : cells) bytes += {static_cast<char>(c.ch), static_cast<char>(c.attr)};
  return bytes;
}

struct LoadCase {
  const char* name;
  const char* file;
  std::string bytes;
  std::size_t rows;  // rows loaded as cells; 0: interpreted instead
  bool ice;
};

TEST(BinaryLoad, ByNameOrByRecordEveryCellOfTheRowsThePictureHolds) {
  const std::vector<kit::Cell> thirty = Cells(30);
  const std::vector<kit::Cell> ten = Cells(10);
  const LoadCase cases[] = {
      {"a .BIN without a record", "pic.BIN", Raw(ten), 10, false},
      {"any case", "pic.bin", Raw(ten), 10, false},
      {"more rows than the picture holds", "tall.Bin", Raw(thirty), 30, false},
      {"a record under another name", "recovered.save", screenfiles::EncodeBinaryScreenFile(ten, true, std::nullopt),
       10, true},
      {"half a row is not binary", "odd.bin", Raw(ten).substr(1), 0, false},
      {"no record and another name", "pic.dat", Raw(ten), 0, false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::EditorHarness h;
    ASSERT_FALSE(h.Start().has_value());
    h.temp.Write(c.file, c.bytes);
    LoadScreenFile(h.editor, h.PathOf(c.file));
    if (c.rows == 0) {
      EXPECT_NE(h.EditCell(1, 1), Cells(1)[0]) << "interpreted: the clear screen acted";
      continue;
    }
    const std::vector<kit::Cell> want = Cells(c.rows);
    for (int row = 1; row <= core::kEditRows; ++row) {
      for (int col = 1; col <= core::kEditCols; ++col) {
        const std::size_t i = static_cast<std::size_t>((row - 1) * core::kEditCols + (col - 1));
        const kit::Cell expected = i < want.size() ? want[i] : kit::Cell{' ', 0x03};
        ASSERT_EQ(h.EditCell(col, row), expected) << "column " << col << ", row " << row;
      }
    }
    EXPECT_EQ(h.editor.IceColours(), c.ice);
    EXPECT_FALSE(h.editor.Sauce().has_value());
    EXPECT_EQ(h.editor.CurrentAttribute(), 0x03);
  }
}

TEST(BinaryLoad, TheRecordsFieldsBecomeTheScreensRecord) {
  screenfiles::SauceRecord record = screenfiles::NewSauceRecord("20251224");
  record.SetTitle("A title");
  record.SetAuthor("Someone");
  test::EditorHarness h;
  ASSERT_FALSE(h.Start().has_value());
  h.temp.Write("kept.xyz", screenfiles::EncodeBinaryScreenFile(Cells(23), false, record));
  LoadScreenFile(h.editor, h.PathOf("kept.xyz"));
  ASSERT_TRUE(h.editor.Sauce().has_value());
  EXPECT_EQ(h.editor.Sauce()->Title(), "A title");
  EXPECT_EQ(h.editor.Sauce()->Author(), "Someone");
  EXPECT_EQ(h.editor.Sauce()->Date(), "20251224");
}

// The converter loads a binary screen the same way and writes it in any
// form.
TEST(BinaryLoad, TheConverterReadsBinaryScreens) {
  test::TempDir dir;
  std::vector<kit::Cell> cells(23 * kBinaryColumns, kit::Cell{' ', 0x07});
  const std::string word = "Binary";
  for (std::size_t i = 0; i < word.size(); ++i) cells[i] = kit::Cell{static_cast<std::uint8_t>(word[i]), 0x1E};
  const std::string in = dir.Write("in.bin", Raw(cells));
  std::ostringstream out, err;
  ASSERT_EQ(converter::RunConvert({in, dir.Path("out.asc")}, out, err, {}), 0) << err.str();
  EXPECT_TRUE(test::ReadWholeFile(dir.Path("out.asc")).starts_with("Binary\r\n")) << test::ReadWholeFile(dir.Path("out.asc"));
}

// The converter offers no recovery file and leaves them as they are; named
// as an input, one is read as the binary screen it is.
TEST(BinaryLoad, TheConverterReadsARecoveryFileOnlyWhenNamed) {
  test::TempDir dir;
  const std::string pic = dir.Write("pic.ans", "from the file");
  std::vector<kit::Cell> cells(23 * kBinaryColumns, kit::Cell{' ', 0x07});
  const std::string word = "recovered";
  for (std::size_t i = 0; i < word.size(); ++i) cells[i] = kit::Cell{static_cast<std::uint8_t>(word[i]), 0x0F};
  const std::string recovery = dir.Write("pic.ans.save", screenfiles::EncodeBinaryScreenFile(cells, false, std::nullopt));
  const std::string kept = test::ReadWholeFile(recovery);
  std::ostringstream out, err;
  ASSERT_EQ(converter::RunConvert({pic, dir.Path("a.asc")}, out, err, {}), 0) << err.str();
  EXPECT_TRUE(test::ReadWholeFile(dir.Path("a.asc")).starts_with("from the file"));
  ASSERT_EQ(converter::RunConvert({recovery, dir.Path("b.asc")}, out, err, {}), 0) << err.str();
  EXPECT_TRUE(test::ReadWholeFile(dir.Path("b.asc")).starts_with("recovered\r\n"));
  EXPECT_EQ(test::ReadWholeFile(recovery), kept);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".lock")) << entry.path();
}

}  // namespace
}  // namespace canvaro::commands
