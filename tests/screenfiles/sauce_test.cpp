// The SAUCE record at a file's end: found, its comment block, the 0x1A
// before it, and the bytes written back.

#include "screenfiles/sauce.h"

#include <gtest/gtest.h>

#include <string>

#include "screenfiles/screen_file.h"
#include "writer_rows.h"

namespace canvaro::screenfiles {
namespace {

// The span only views the string's bytes, so the string must outlive it. Callers here pass named
// strings, not temporaries.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The size goes into the record's field as given, with no check against a real picture, so tests
// can build records that state a wrong size.
SauceRecord Record(std::uint32_t fileSize, std::vector<std::string> comments = {}) {
  SauceRecord record = NewSauceRecord("20261224");
  record.SetTitle("Welcome");
  record.SetFileSize(fileSize);
  record.comments = std::move(comments);
  return record;
}

TEST(Sauce, FoundWithItsCommentsAndEndOfFile) {
  const std::string picture = "\x1b[1;31mHello";
  // The picture is 12 bytes, 7 of escape sequence and 5 of text, which agrees with the size given.
  // Serialize puts a 0x1A first, then the comment block, then the record, and dataSize must leave
  // all three out.
  const std::string file = picture + Record(12, {"first line", "second"}).Serialize();
  const SauceTail tail = FindSauce(Bytes(file), file.size());
  ASSERT_TRUE(tail.record);
  EXPECT_EQ(tail.dataSize, picture.size());
  EXPECT_EQ(tail.record->Title(), "Welcome");
  ASSERT_EQ(tail.record->comments.size(), 2u);
  // Comment lines come back padded with spaces to 64 characters, so only the first 10 are
  // compared.
  EXPECT_EQ(tail.record->comments[0].substr(0, 10), "first line");
  EXPECT_EQ(tail.record->FontName(), "IBM VGA");
  EXPECT_EQ(tail.record->Date(), "20261224");
}

struct TailCase {
  const char* what;
  std::string file;
  std::uint64_t dataSize;
  bool record;
};

// What counts as picture is measured back from the file's end: the record, then a comment block if
// one is there, then one 0x1A. The size field inside the record has no say in it.
TEST(Sauce, WhatTheEndOfAFileHolds) {
  const std::string rec = Record(3).Serialize();  // 0x1A + record
  std::string noComnt = Record(3).Serialize();
  // The count of comment lines is byte 104 of the record, and the 1 skips the 0x1A that Serialize
  // puts before it.
  noComnt[1 + 104] = 2;  // says two comment lines, but no block is there
  // A 23-line picture whose CR LF line ends became LF after the record was
  // written: its size field is 23 bytes larger than the bytes before it.
  std::string crlf, lf;
  // A row takes 9 bytes with CR LF and 8 with LF, so the record states 207 bytes while 184 stand
  // before it.
  for (int line = 0; line < 23; ++line) {
    crlf += "\x1b[1mrow\r\n";
    lf += "\x1b[1mrow\n";
  }
  const std::string converted = lf + Record(static_cast<std::uint32_t>(crlf.size())).Serialize();
  const std::string lyingWithComments = "ab" + Record(99999, {"one", "two"}).Serialize();
  // In "0x1A inside stays" the literal is split because the hex escape would otherwise take in the
  // "b" and "c" as digits. In the last case one byte after the record moves it off the end, so the
  // whole file is picture: 3 + rec.size() + 1.
  const TailCase cases[] = {
      {"no record", "abc", 3, false},
      {"lone 0x1A at the end", "abc\x1a", 3, false},
      {"0x1A inside stays", "a\x1a" "bc", 4, false},
      {"record after 0x1A", "abc" + rec, 3, true},
      {"record without 0x1A", "abc" + rec.substr(1), 3, true},
      {"a size larger than the bytes before it", "a" + rec, 1, true},
      {"a size 23 bytes too large after a line-end conversion", converted, lf.size(), true},
      {"a size of 0", "abc" + Record(0).Serialize(), 3, true},
      {"a comment block and a size larger than the file", lyingWithComments, 2, true},
      {"comment count without a block", "abc" + noComnt, 3, true},
      {"a record alone", rec.substr(1), 0, true},
      {"SAUCE00 not in the last 128 bytes", "abc" + rec + "x", 4 + rec.size(), false},
  };
  for (const TailCase& c : cases) {
    const SauceTail tail = FindSauce(Bytes(c.file), c.file.size());
    EXPECT_EQ(tail.dataSize, c.dataSize) << c.what;
    EXPECT_EQ(tail.record.has_value(), c.record) << c.what;
  }
  const SauceTail withComments = FindSauce(Bytes(lyingWithComments), lyingWithComments.size());
  ASSERT_TRUE(withComments.record);
  ASSERT_EQ(withComments.record->comments.size(), 2u);
  EXPECT_EQ(withComments.record->comments[1].substr(0, 3), "two");
  EXPECT_EQ(withComments.record->FileSize(), 99999u);  // kept as read
}

TEST(Sauce, ReadThenWrittenKeepsEveryByte) {
  // The comparison takes in the 0x1A and the comment block as well as the record, since Serialize
  // writes them all.
  const std::string file = "x" + Record(1, {"a comment"}).Serialize();
  const SauceTail tail = FindSauce(Bytes(file), file.size());
  ASSERT_TRUE(tail.record);
  EXPECT_EQ("x" + tail.record->Serialize(), file);
}

// A record as another program wrote it: every field and flag bit in use.
SauceRecord ForeignRecord() {
  SauceRecord record = Record(9999, {"made elsewhere"});
  record.SetAuthor("author");
  record.SetGroup("group");
  record.SetFontName("IBM VGA50");
  record.SetDataType(6);
  record.SetFileType(3);
  // TInfo fields are numbered from 1. They get the distinct values 1001 to 1004, so a mix-up
  // between them would show.
  for (int n = 1; n <= 4; ++n) record.SetTInfo(n, static_cast<std::uint16_t>(1000 + n));
  record.SetFlags(0x1F);  // iCE, letter spacing and aspect ratio bits
  return record;
}

TEST(Sauce, UpdatedForThePictureWrittenAndOtherwiseAsRead) {
  const SauceRecord read = ForeignRecord();
  struct Case {
    SaucePicture picture;
    std::uint8_t flags;
  };
  // Only bit 0 of the flags follows the picture's iCE setting: 0x1F becomes 0x1E without it and
  // stays 0x1F with it. The other four bits are kept.
  const Case cases[] = {
      {{SauceFileType::Ansi, 1234, 80, 23, false}, 0x1E},
      {{SauceFileType::Avatar, 7, 12, 3, true}, 0x1F},
      {{SauceFileType::Ascii, 0, 1, 1, false}, 0x1E},
  };
  for (const Case& c : cases) {
    const SauceRecord saved = SauceForPicture(read, c.picture);
    EXPECT_EQ(saved.FileSize(), c.picture.fileSize);
    EXPECT_EQ(saved.DataType(), kSauceCharacterData);
    EXPECT_EQ(saved.FileType(), static_cast<std::uint8_t>(c.picture.fileType));
    EXPECT_EQ(saved.TInfo(1), c.picture.width);
    EXPECT_EQ(saved.TInfo(2), c.picture.height);
    EXPECT_EQ(saved.Flags(), c.flags);
    // Every other byte as it was read.
    SauceRecord back = saved;
    // The six values that follow the picture are put back first. The comparison then covers the
    // rest, such as the title, the font, the comments and TInfo 3 and 4.
    back.SetFileSize(read.FileSize());
    back.SetDataType(read.DataType());
    back.SetFileType(read.FileType());
    back.SetTInfo(1, read.TInfo(1));
    back.SetTInfo(2, read.TInfo(2));
    back.SetFlags(read.Flags());
    EXPECT_EQ(back, read);
  }
}

TEST(Sauce, WrittenOnceAfterThePictureOfTheFormsShownThroughATerminal) {
  using test_rows::Cells;
  // The longest row has 5 cells and there are 2 rows, which gives the TInfo values expected below.
  const CellRows rows = {Cells("Hello", 0x1E), Cells("x", 0x07)};
  const ScreenExtras extras{true, ForeignRecord()};
  struct Case {
    ScreenFormat format;
    std::optional<SauceFileType> type;
  };
  const Case cases[] = {
      {ScreenFormat::Text, SauceFileType::Ascii},   {ScreenFormat::Ansi, SauceFileType::Ansi},
      {ScreenFormat::Avatar, SauceFileType::Avatar}, {ScreenFormat::Source, std::nullopt},
      {ScreenFormat::Binary, std::nullopt},          {ScreenFormat::Utf8Ansi, std::nullopt},
  };
  for (const Case& c : cases) {
    // EncodeScreen gives the picture alone, as the measure for what EncodeScreenFile hands over in
    // pieces. Rows, start action and the flag must be the same in both calls, or the bytes would
    // differ before any record.
    const std::string picture = EncodeScreen(c.format, rows, StartAction::Home, EncodeOptions{true});
    std::string file;
    EncodeScreenFile(c.format, rows, StartAction::Home, extras, [&](std::string_view piece) { file += piece; });
    EXPECT_EQ(SauceFileTypeOf(c.format), c.type);
    if (!c.type) {
      EXPECT_EQ(file, picture) << "no record after a format that carries none";
      continue;
    }
    EXPECT_EQ(file.substr(0, picture.size()), picture);
    // Two failed searches would also be equal, so it takes the assertion on tail.record below to
    // show that there is a record at all.
    EXPECT_EQ(file.find("SAUCE00"), file.rfind("SAUCE00")) << "exactly one record";
    const SauceTail tail = FindSauce(Bytes(file), file.size());
    ASSERT_TRUE(tail.record);
    EXPECT_EQ(tail.dataSize, picture.size());
    // The 9999 of the record passed in is replaced by the picture's length, without the 0x1A, the
    // comments or the record itself.
    EXPECT_EQ(tail.record->FileSize(), picture.size());
    EXPECT_EQ(tail.record->FileType(), static_cast<std::uint8_t>(*c.type));
    EXPECT_EQ(tail.record->TInfo(1), 5);
    EXPECT_EQ(tail.record->TInfo(2), 2);
    EXPECT_TRUE(tail.record->IceColours());
    ASSERT_EQ(tail.record->comments.size(), 1u);
    // "made elsewhere" has 14 characters, so 50 spaces fill the line to 64.
    EXPECT_EQ(tail.record->comments[0], "made elsewhere" + std::string(64 - 14, ' '));
    EXPECT_EQ(tail.record->FontName(), "IBM VGA50");
  }
  // Without a record nothing follows the picture.
  std::string bare;
  EncodeScreenFile(ScreenFormat::Ansi, rows, StartAction::None, ScreenExtras{true, std::nullopt},
                   [&](std::string_view piece) { bare += piece; });
  EXPECT_EQ(bare, EncodeScreen(ScreenFormat::Ansi, rows, StartAction::None, EncodeOptions{true}));
}

}  // namespace
}  // namespace canvaro::screenfiles
