// The board's control codes: the bytes of the built-in entries and the user
// code file Codes.NBX as the line reader delivers it.

#include "dialogs/control_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/editor.h"
#include "environment/file_helpers.h"
#include "platform/dos.h"
#include "support/temp_dir.h"

namespace canvaro::dialogs {
namespace {

using test::TempDir;
using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs AsPairs(const std::vector<core::UserCode>& codes) {
  Pairs pairs;
  for (const core::UserCode& c : codes) pairs.emplace_back(c.name, c.code);
  return pairs;
}

TEST(BuiltInCodesTest, BytesFollowTheBracket) {
  const std::pair<int, std::string> cases[] = {
      {1, "\x01"},
      {2, "\x02"},
      {5, "\x05"},
      {6, "\x07"},
      {7, "\x0C"},
      {8, "\x17"},
      {9,
       "\x06"
       "A"},
      {34,
       "\x06"
       "Z"},
      {35,
       "\x06"
       "0"},
      {36,
       "\x06"
       "8"},
      {37,
       "\x0B"
       "A"},
      {62,
       "\x0B"
       "Z"},
      {63,
       "\x0B"
       "1"},
      {64,
       "\x0B"
       "2"},
      {65,
       "\x0B"
       "3"},
  };
  for (const auto& [n, bytes] : cases) EXPECT_EQ(BuiltInCode(n), bytes) << kBuiltInLabels[n - 1];
}

TEST(BuiltInCodesTest, EntriesFallIntoThreeGroups) {
  // 1..8 a single control byte, 9..36 Ctrl-F and one character, 37..65
  // Ctrl-K and one character; never a lone Ctrl-F or Ctrl-K.
  for (int n = 1; n <= kBuiltInCodeCount; ++n) {
    const std::string code = BuiltInCode(n);
    if (n <= 8) {
      EXPECT_EQ(code.size(), 1u) << n;
      EXPECT_NE(code[0], '\x06') << n;
      EXPECT_NE(code[0], '\x0B') << n;
    } else {
      ASSERT_EQ(code.size(), 2u) << n;
      EXPECT_EQ(code[0], n <= 36 ? '\x06' : '\x0B') << n;
    }
  }
  EXPECT_EQ(BuiltInCode(0), "");
  EXPECT_EQ(BuiltInCode(66), "");
}

struct UserCodesFixture : ::testing::Test {
  TempDir dir;
  platform::Dos dos;

  Pairs Load(const std::string& bytes) {
    dir.Write("Codes.NBX", bytes);
    return AsPairs(LoadUserCodes(dos, dir.Path("Codes.NBX")));
  }
};

// n pairs "Name k" / "\x06" + letter, each line ended by CR.
std::string NumberedPairs(int n) {
  std::string bytes;
  for (int k = 1; k <= n; ++k) {
    bytes += "Name " + std::to_string(k) + "\r";
    bytes += std::string("\x06") + static_cast<char>('A' + k % 26) + "\r";
  }
  return bytes;
}

TEST_F(UserCodesFixture, FileContents) {
  struct Case {
    const char* name;
    std::string bytes;
    Pairs codes;
  };
  const std::string name40(40, 'n');
  const std::string code40(40, 'c');
  const Case cases[] = {
      {"empty file", "", {}},
      {"one pair",
       "Sysop\r\x0B"
       "A\r",
       {{"Sysop",
         "\x0B"
         "A"}}},
      {"CR LF endings", "One\r\n1\r\nTwo\r\n2\r\n", {{"One", "1"}, {"Two", "2"}}},
      {"no CR after the last code", "One\r1\rTwo\r2", {{"One", "1"}, {"Two", "2"}}},
      {"an odd last name line is dropped", "One\r1\rTwo\r", {{"One", "1"}}},
      {"an odd name without CR is dropped", "One\r1\rTwo", {{"One", "1"}}},
      {"an empty code line still counts", "Empty\r\rNext\rx\r", {{"Empty", ""}, {"Next", "x"}}},
      {"empty name and code", "\r\r", {{"", ""}}},
      {"names cut to 30, codes to 25",
       name40 + "\r" + code40 + "\r",
       {{name40.substr(0, 30), code40.substr(0, 25)}}},
      // The line reader skips LF wherever it stands: a file with LF endings
      // only is one long line, a name without a code.
      {"LF-only endings", "One\n1\nTwo\n2\n", {}},
      {"Ctrl-Z skipped",
       "On\x1A"
       "e\r1\r\x1A",
       {{"One", "1"}}},
      // A line stops after 255 bytes and the rest is the next line.
      {"long name line", std::string(300, 'a') + "\rcode\r", {{std::string(30, 'a'), std::string(25, 'a')}}},
      {"control bytes kept as read",
       "Clear\r\x0C\rBell\r\x07\x07\r",
       {{"Clear", "\x0C"}, {"Bell", "\x07\x07"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.bytes), c.codes) << c.name;
}

TEST_F(UserCodesFixture, AtMostTwoHundredPairs) {
  const std::pair<int, std::size_t> cases[] = {{0, 0},     {1, 1},     {199, 199},
                                               {200, 200}, {201, 200}, {250, 200}};
  for (auto [pairs, loaded] : cases) {
    const Pairs codes = Load(NumberedPairs(pairs));
    ASSERT_EQ(codes.size(), loaded) << pairs << " pairs";
    if (loaded > 0) {
      EXPECT_EQ(codes.front().first, "Name 1") << pairs << " pairs";
      EXPECT_EQ(codes.back().first, "Name " + std::to_string(loaded)) << pairs << " pairs";
      EXPECT_EQ(codes.back().second, std::string("\x06") + static_cast<char>('A' + loaded % 26));
    }
  }
}

TEST_F(UserCodesFixture, BinaryGarbageLoadsWhatTheLineReaderGives) {
  // Every byte value, many times over, in a fixed scramble.
  std::string bytes;
  unsigned v = 12345;
  for (int i = 0; i < 20000; ++i) {
    v = v * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>((v >> 16) & 0xFF));
  }
  dir.Write("Codes.NBX", bytes);

  // The same file read line by line: pairs of lines, while a code line was
  // read, at most 200.
  Pairs expected;
  environment::LineReader reader(dos);
  ASSERT_TRUE(reader.Open(dir.Path("Codes.NBX")));
  for (;;) {
    const std::string name = reader.ReadLine();
    const std::string code = reader.ReadLine();
    if (!reader.LineWasRead() || expected.size() == 200) break;
    expected.emplace_back(name.substr(0, 30), code.substr(0, 25));
  }
  reader.Close();

  const Pairs loaded = AsPairs(LoadUserCodes(dos, dir.Path("Codes.NBX")));
  EXPECT_EQ(loaded, expected);
  EXPECT_FALSE(loaded.empty());
  for (const auto& [name, code] : loaded) {
    EXPECT_LE(name.size(), 30u);
    EXPECT_LE(code.size(), 25u);
    EXPECT_EQ(name.find('\r'), std::string::npos);
    EXPECT_EQ(code.find('\n'), std::string::npos);
  }
}

TEST_F(UserCodesFixture, MissingOrNotAFileGivesNoCodes) {
  EXPECT_TRUE(LoadUserCodes(dos, dir.Path("Codes.NBX")).empty());
  dir.MakeDir("Codes.NBX");
  EXPECT_TRUE(LoadUserCodes(dos, dir.Path("Codes.NBX")).empty());
}

TEST_F(UserCodesFixture, NamedFileIsFoundIgnoringCaseInTheCurrentDirectory) {
  dir.Write("codes.nbx", "Node\r\x0BW\r");
  test::CurrentDirectoryGuard current(dir.path());
  EXPECT_EQ(AsPairs(LoadUserCodes(dos)), (Pairs{{"Node", "\x0BW"}}));
}

}  // namespace
}  // namespace canvaro::dialogs
