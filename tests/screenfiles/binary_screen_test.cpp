// The binary screen file: every cell comes back exactly (the bytes the
// interpreter would act on included), with the height, the iCE flag and
// the record's fields; bytes that are no whole number of rows are not one.

#include "screenfiles/binary_screen.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace canvaro::screenfiles {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every character and attribute value appears, the last cell's attribute
// is 0x1A (the end-of-file byte) and the first cell is a 0x0C (a clear
// screen to a terminal).
std::vector<kit::Cell> Picture(std::size_t rows) {
  std::vector<kit::Cell> cells(rows * kBinaryColumns);
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i] = kit::Cell{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13 + 5)};
  cells.front() = kit::Cell{0x0C, 0x1B};
  cells.back() = kit::Cell{'z', kEndOfFile};
  return cells;
}

TEST(BinaryScreen, EveryCellHeightAndFlagComeBack) {
  for (const std::size_t rows : {std::size_t{1}, std::size_t{23}, std::size_t{24}, kMaxBinaryRows}) {
    for (const bool ice : {false, true}) {
      SCOPED_TRACE(std::to_string(rows) + (ice ? " rows, iCE" : " rows"));
      const std::vector<kit::Cell> cells = Picture(rows);
      const std::string file = EncodeBinaryScreenFile(cells, ice, std::nullopt);
      EXPECT_EQ(file.size(), rows * kBinaryRowBytes + 1 + kSauceRecordSize);
      const std::optional<BinaryScreen> back = ReadBinaryScreen(Bytes(file), false);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(back->Rows(), rows);
      EXPECT_EQ(back->cells, cells);
      EXPECT_EQ(back->iceColours, ice);
      EXPECT_FALSE(back->sauce.has_value()) << "a picture without a record gets none back";
    }
  }
}

// The record says binary text of 80 columns; the picture's own fields and
// comment lines go with it and come back.
TEST(BinaryScreen, ThePicturesRecordComesBack) {
  SauceRecord record = NewSauceRecord("20260131");
  record.SetTitle("Title");
  record.SetAuthor("Author");
  record.SetGroup("Group");
  record.comments = {std::string("first line").append(54, ' '), std::string("second").append(58, ' ')};
  const std::string file = EncodeBinaryScreenFile(Picture(23), false, record);
  const std::optional<BinaryScreen> back = ReadBinaryScreen(Bytes(file), false);
  ASSERT_TRUE(back.has_value() && back->sauce.has_value());
  EXPECT_EQ(back->sauce->DataType(), kSauceBinaryText);
  EXPECT_EQ(back->sauce->FileType(), kSauceBinaryWidth80);
  EXPECT_EQ(back->sauce->FileSize(), 23 * kBinaryRowBytes);
  EXPECT_EQ(back->sauce->Title(), "Title");
  EXPECT_EQ(back->sauce->Author(), "Author");
  EXPECT_EQ(back->sauce->Group(), "Group");
  EXPECT_EQ(back->sauce->Date(), "20260131");
  EXPECT_EQ(back->sauce->comments, record.comments);
}

struct BinaryCase {
  const char* name;
  std::string bytes;
  bool byName;
  bool binary;
  std::size_t rows;
};

TEST(BinaryScreen, OnlyWholeRowsAndTheRightRecordMakeOne) {
  const std::string row(kBinaryRowBytes, 'x');
  const std::string withRecord = EncodeBinaryScreenFile(Picture(2), false, std::nullopt);
  SauceRecord ansi = NewSauceRecord("20260101");
  ansi.SetFileType(1);
  const std::string ansiRecord = row + '\x1A' + ansi.Serialize().substr(1);
  SauceRecord wide = NewSauceRecord("20260101");
  wide.SetDataType(kSauceBinaryText);
  wide.SetFileType(80);  // 160 columns
  const BinaryCase cases[] = {
      {"rows and the record", withRecord, false, true, 2},
      {"by name without a record", row + row, true, true, 2},
      {"a name alone is not enough for half a row", row + "abc", true, false, 0},
      {"no record and not by name", row + row, false, false, 0},
      {"another data type's record", ansiRecord, false, false, 0},
      {"another width", row + wide.Serialize(), false, false, 0},
      {"a last 0x1A that completes a row is a cell", row.substr(1) + '\x1A', true, true, 1},
      {"an empty .BIN is an empty picture", "", true, true, 0},
      {"more than 999 rows", std::string((kMaxBinaryRows + 1) * kBinaryRowBytes, ' '), true, false, 0},
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<BinaryScreen> screen = ReadBinaryScreen(Bytes(c.bytes), c.byName);
    ASSERT_EQ(screen.has_value(), c.binary);
    if (screen) {
      EXPECT_EQ(screen->Rows(), c.rows);
    }
  }
}

}  // namespace
}  // namespace canvaro::screenfiles
