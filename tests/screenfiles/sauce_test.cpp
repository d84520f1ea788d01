// The SAUCE record at a file's end: found, its comment block, the 0x1A
// before it, and the bytes written back.

#include "screenfiles/sauce.h"

#include <gtest/gtest.h>

#include <string>

namespace canvaro::screenfiles {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

SauceRecord Record(std::uint32_t fileSize, std::vector<std::string> comments = {}) {
  SauceRecord record = NewSauceRecord("20261224");
  record.SetTitle("Welcome");
  record.SetFileSize(fileSize);
  record.comments = std::move(comments);
  return record;
}

TEST(Sauce, FoundWithItsCommentsAndEndOfFile) {
  const std::string picture = "\x1b[1;31mHello";
  const std::string file = picture + Record(12, {"first line", "second"}).Serialize();
  const SauceTail tail = FindSauce(Bytes(file), file.size());
  ASSERT_TRUE(tail.record);
  EXPECT_EQ(tail.dataSize, picture.size());
  EXPECT_EQ(tail.record->Title(), "Welcome");
  ASSERT_EQ(tail.record->comments.size(), 2u);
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

TEST(Sauce, WhatTheEndOfAFileHolds) {
  const std::string rec = Record(3).Serialize();  // 0x1A + record
  std::string noComnt = Record(3).Serialize();
  noComnt[1 + 104] = 2;  // says two comment lines, but no block is there
  const TailCase cases[] = {
      {"no record", "abc", 3, false},
      {"lone 0x1A at the end", "abc\x1a", 3, false},
      {"0x1A inside stays", "a\x1a" "bc", 4, false},
      {"record after 0x1A", "abc" + rec, 3, true},
      {"record without 0x1A", "abc" + rec.substr(1), 3, true},
      {"file size too large: data", "a" + rec, 1 + rec.size(), false},
      {"comment count without a block", "abc" + noComnt, 3, true},
  };
  for (const TailCase& c : cases) {
    const SauceTail tail = FindSauce(Bytes(c.file), c.file.size());
    EXPECT_EQ(tail.dataSize, c.dataSize) << c.what;
    EXPECT_EQ(tail.record.has_value(), c.record) << c.what;
  }
}

TEST(Sauce, ReadThenWrittenKeepsEveryByte) {
  const std::string file = "x" + Record(1, {"a comment"}).Serialize();
  const SauceTail tail = FindSauce(Bytes(file), file.size());
  ASSERT_TRUE(tail.record);
  EXPECT_EQ("x" + tail.record->Serialize(), file);
}

}  // namespace
}  // namespace canvaro::screenfiles
