// Loading screens through the whole editor on the headless backend: the
// start screen, the load command with its prompt and pick list, the loader's
// rules for LF, backquote and argument bytes, and bad input.

#include "commands/load.h"
#include "screenfiles/load.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/editor.h"
#include "edit_screen.h"
#include "screenfiles/interpreter.h"
#include "screenfiles/sauce.h"
#include "support/editor_harness.h"

namespace canvaro::screenfiles {
namespace {

using namespace std::string_literals;
using test::EditorHarness;
using test::EditorHarnessOptions;
namespace key = kit::key;

constexpr kit::KeyWord kAltL = 0x2600;
constexpr kit::KeyWord kCtrlY = 0x0019;  // clears the prompt's field

// A screen row as the kit last showed it (before the test's key queue ran
// out inside a dialog, which then closed).
std::string PresentedRow(const EditorHarness& h, int row) {
  std::string text;
  for (int col = 1; col <= kit::kScreenWidth; ++col) text.push_back(static_cast<char>(h.backend.PresentedCell(col, row).ch));
  return text;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A started editor whose edit area holds the harness pattern.
struct Loaded {
  explicit Loaded(EditorHarnessOptions options = {}) : h(std::move(options)) {
    EXPECT_FALSE(h.Start().has_value());
    h.backend.ResetBeeps();
  }
  void Load(const std::string& name) { commands::LoadScreenFile(h.editor, name); }
  std::string Row(int row) const {
    std::string text = h.EditRowText(row);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  EditorHarness h;
};

// ---- Start-up ----

TEST(OpenStartScreen, LoadsTheNamedFile) {
  EditorHarness h;
  WriteFile(h.PathOf("pic.ans"), "\x1b[1;31mHELLO\x1b[44m");
  h.dos.SetArgs({h.PathOf("pic.ans")});
  ASSERT_FALSE(h.Start().has_value());
  EXPECT_EQ(h.EditRowText(1, 1, 5), "HELLO");
  EXPECT_EQ(h.EditCell(1, 1).attr, 0x0C);
  EXPECT_EQ(h.editor.CurrentAttribute(), 0x1C);
  EXPECT_EQ(h.editor.CurrentFileName(), h.PathOf("pic.ans"));
  EXPECT_EQ(h.CursorCol(), 1);
  EXPECT_EQ(h.CursorRow(), 1);
}

// The start screen and the load command read SAUCE metadata the same way.
TEST(OpenStartScreen, AndTheLoadCommandKeepSauceOutOfThePicture) {
  SauceRecord record = NewSauceRecord("20260101");
  record.SetTitle("Start");
  record.SetIceColours(true);
  record.comments = {"a comment"};
  const std::string file = "HELLO" + record.Serialize();
  {
    EditorHarness h;
    WriteFile(h.PathOf("pic.ans"), file);
    h.dos.SetArgs({h.PathOf("pic.ans")});
    ASSERT_FALSE(h.Start().has_value());
    EXPECT_EQ(h.EditRowText(1, 1, 6), "HELLO ");
    ASSERT_TRUE(h.editor.Sauce().has_value());
    EXPECT_EQ(h.editor.Sauce()->Title(), "Start");
    EXPECT_TRUE(h.editor.IceColours());
  }
  Loaded t;
  WriteFile(t.h.PathOf("welcome.ans"), file);
  t.h.Key(kAltL);
  for (int i = 0; i < 5; ++i) t.h.Key(key::kBackspace);
  t.h.Type("welcome.ans\r");
  t.h.Run();
  EXPECT_EQ(t.Row(1), "HELLO");
  EXPECT_EQ(t.Row(2), "");
  ASSERT_TRUE(t.h.editor.Sauce().has_value());
  EXPECT_EQ(t.h.editor.Sauce()->comments.size(), 1u);
}

TEST(OpenStartScreen, FirstFileEndingInBlueBackgroundLeaves0x13) {
  EditorHarness h;
  WriteFile(h.PathOf("blue.ans"), "\x1b[44m");
  h.dos.SetArgs({h.PathOf("blue.ans")});
  ASSERT_FALSE(h.Start().has_value());
  EXPECT_EQ(h.editor.CurrentAttribute(), 0x13);
  // The next typed character takes it.
  h.TypeAndRun("x");
  EXPECT_EQ(h.EditCell(1, 1), (kit::Cell{'x', 0x13}));
}

TEST(OpenStartScreen, NamesAreFoundIgnoringCase) {
  EditorHarness h;
  WriteFile(h.PathOf("pic.ans"), "lower");
  h.dos.SetArgs({h.PathOf("PIC.ANS")});
  ASSERT_FALSE(h.Start().has_value());
  EXPECT_EQ(h.EditRowText(1, 1, 5), "lower");
  EXPECT_EQ(h.editor.CurrentFileName(), h.PathOf("PIC.ANS"));
}

TEST(OpenStartScreen, RelativeNameIsExpandedAndAMissingOneStays) {
  EditorHarness h;
  const std::string cwd = std::filesystem::current_path().string();
  h.dos.SetArgs({"no-such-pic"});
  ASSERT_FALSE(h.Start().has_value());
  EXPECT_EQ(h.editor.CurrentFileName(), cwd + "/no-such-pic");
  EXPECT_EQ(h.EditRowText(1), std::string(80, ' '));
  EXPECT_EQ(h.Beeps(), 0);
}

TEST(OpenStartScreen, AMaskOffersTheFinderAndEscLeavesTheNameEmpty) {
  EditorHarness h;
  WriteFile(h.PathOf("one.ans"), "ONE");
  h.dos.SetArgs({h.PathOf("*.ANS")});
  h.Key(key::kEsc);  // in the pick list
  ASSERT_FALSE(h.Start().has_value());
  EXPECT_EQ(h.editor.CurrentFileName(), "");
  EXPECT_EQ(h.EditRowText(1), std::string(80, ' '));
}

TEST(OpenStartScreen, AMaskOffersTheFinderAndEnterLoadsTheEntry) {
  EditorHarness h;
  WriteFile(h.PathOf("one.ans"), "ONE");
  h.dos.SetArgs({h.PathOf("*.ANS")});
  h.Key(key::kEnter);
  ASSERT_FALSE(h.Start().has_value());
  EXPECT_EQ(h.editor.CurrentFileName(), h.PathOf("one.ans"));
  EXPECT_EQ(h.EditRowText(1, 1, 3), "ONE");
}

// Without a parameter the finder gets the current directory and "*.A*".
TEST(OpenStartScreen, WithoutAParameterTheCurrentDirectoryIsOffered) {
  EditorHarnessOptions options;
  options.args = std::vector<std::string>{};
  EditorHarness h(std::move(options));
  WriteFile(h.PathOf("only.avt"), "\x16\x01\x1e" "AVT");
  WriteFile(h.PathOf("skip.txt"), "TXT");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(h.dir);
  h.Key(key::kEnter);  // the first entry: the only match
  const auto started = h.Start();
  std::filesystem::current_path(before);
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(h.editor.CurrentFileName(), h.PathOf("only.avt"));
  EXPECT_EQ(h.EditRowText(1, 1, 3), "AVT");
  EXPECT_EQ(h.EditCell(1, 1).attr, 0x1E);
}

// ---- The loader's byte rules ----

TEST(LoadScreenFile, LinesPastRow23GrowThePicture) {
  Loaded t;
  std::string file;
  for (int line = 1; line <= 30; ++line) file += "L" + std::to_string(line) + "\r\n";
  WriteFile(t.h.PathOf("long.asc"), file);
  t.Load(t.h.PathOf("long.asc"));
  EXPECT_EQ(t.h.editor.PictureRows(), 30);
  EXPECT_EQ(t.Row(1), "L1");
  EXPECT_EQ(t.Row(23), "L23");
  EXPECT_EQ(t.Row(30), "L30");
}

// A full row 23 goes on in row 24 with what follows, as every full row
// does; nothing scrolls.
TEST(LoadScreenFile, AFullRow23GoesOnInTheNextRow) {
  struct Case {
    const char* name;
    std::string after;  // after the 80 W of row 23
    std::string row1, row23, row24;
    int rows;
    std::string row25 = "";
  };
  const std::string w80(80, 'W');
  const Case cases[] = {
      {"the file ends", "", "L1", w80, "", 23},
      {"CR LF after the row that went on already", "\r\nEND", "L1", w80, "", 25, "END"},
      {"a cursor move", "\x1b[1;1HX", "X1", w80, "", 23},
      {"a character", "END", "L1", w80, "END", 24},
  };
  for (const Case& c : cases) {
    Loaded t;
    std::string file;
    for (int line = 1; line <= 22; ++line) file += "L" + std::to_string(line) + "\r\n";
    file += w80 + c.after;
    WriteFile(t.h.PathOf("wide.asc"), file);
    t.Load(t.h.PathOf("wide.asc"));
    EXPECT_EQ(t.Row(1), c.row1) << c.name;
    EXPECT_EQ(t.Row(23), c.row23) << c.name;
    EXPECT_EQ(t.Row(24), c.row24) << c.name;
    EXPECT_EQ(t.Row(25), c.row25) << c.name;
    EXPECT_EQ(t.h.editor.PictureRows(), c.rows) << c.name;
  }
}

// A file whose first line end is a bare LF is read with CR LF line ends;
// one whose first line end is CR LF, or that has no LF, as it stands.
TEST(LoadScreenFile, BareLineEndsAreDecidedAtTheFirstLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;  // from row 1
    const char* file = "lines.asc";
  };
  std::string lfOnly, padded;
  for (int line = 1; line <= 30; ++line) lfOnly += "L" + std::to_string(line) + "\n";
  // 170 empty colour changes fill the first block up to its last byte, a
  // CR; the LF opens the next block.
  for (int i = 0; i < 170; ++i) padded += "\x1b[m";
  padded += "A\r\nB\nC";
  const Case cases[] = {
      {"bare LFs are CR LF", "A\nB\nC", {"A", "B", "C"}},
      {"a CR LF first keeps later bare LFs as they are", "A\r\nB\nC", {"A", "B", " C"}},
      {"a bare LF first makes a later CR LF no different", "A\nB\r\nC", {"A", "B", "C"}},
      {"past row 23 the lines go on", lfOnly, {"L1", "L2"}},
      {"an LF that is an argument byte is no line end", "\x19x\nA\r\nB\nC", {"xxxxxxxxxxA", "B", " C"}, "lines.avt"},
      {"a CR and LF in two blocks are one CR LF", padded, {"A", "B", " C"}},
  };
  for (const Case& c : cases) {
    Loaded t;
    WriteFile(t.h.PathOf(c.file), c.bytes);
    t.Load(t.h.PathOf(c.file));
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(t.Row(static_cast<int>(i) + 1), c.rows[i]) << c.name << ", row " << i + 1;
  }
  Loaded t;
  WriteFile(t.h.PathOf("long.asc"), lfOnly);
  t.Load(t.h.PathOf("long.asc"));
  EXPECT_EQ(t.Row(23), "L23");
  EXPECT_EQ(t.Row(30), "L30");
}

// The SAUCE record at the end of a file, its comment block and the 0x1A
// before them are kept out of the picture and become the screen's record.
TEST(LoadScreenFile, SauceMetadataIsNotDrawn) {
  SauceRecord record = NewSauceRecord("20260101");
  record.SetTitle("Harbour at night");
  record.SetAuthor("Mara");
  record.comments = {"first comment", "second comment"};
  record.SetFileSize(13);
  const std::string sauce = record.Serialize();
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;  // from row 1; every later one is empty
    bool hasRecord;
    std::size_t comments;
  };
  // The file-size field decides nothing: a record after line ends changed
  // from CR LF to LF (23 bytes fewer than it says), one that says 0, and one
  // with comments that says more than the whole file.
  std::string crlf, lf;
  for (int line = 1; line <= 23; ++line) {
    crlf += "LINE " + std::to_string(line) + "\r\n";
    lf += "LINE " + std::to_string(line) + "\n";
  }
  SauceRecord converted = record;
  converted.comments.clear();
  converted.SetFileSize(static_cast<std::uint32_t>(crlf.size()));
  SauceRecord zero = record;
  zero.SetFileSize(0);
  SauceRecord lying = record;
  lying.SetFileSize(5000);
  std::vector<std::string> rows23;
  for (int line = 1; line <= 22; ++line) rows23.push_back("LINE " + std::to_string(line));
  rows23.push_back("LINE 23");
  const Case cases[] = {
      {"a record with two comment lines", "HELLO\r\nWORLD\r\n" + sauce, {"HELLO", "WORLD"}, true, 2},
      {"a comment count without its block: the record stands alone",
       "HELLO\r\nWORLD\r\n\x1a" + sauce.substr(sauce.size() - kSauceRecordSize), {"HELLO", "WORLD"}, true, 0},
      {"a lone last 0x1A", "HELLO\x1a", {"HELLO"}, false, 0},
      {"a 0x1A elsewhere is a character", "A\x1a" "B", {"A\x1a" "B"}, false, 0},
      {"a size 23 bytes too large after a line-end conversion", lf + converted.Serialize(), rows23, true, 0},
      {"a size of 0", "HI" + zero.Serialize(), {"HI"}, true, 2},
      {"comments and a size larger than the file", "HI" + lying.Serialize(), {"HI"}, true, 2},
  };
  for (const Case& c : cases) {
    Loaded t;
    WriteFile(t.h.PathOf("sauce.ans"), c.bytes);
    t.Load(t.h.PathOf("sauce.ans"));
    for (std::size_t i = 0; i < 23; ++i)
      EXPECT_EQ(t.Row(static_cast<int>(i) + 1), i < c.rows.size() ? c.rows[i] : "") << c.name << ", row " << i + 1;
    ASSERT_EQ(t.h.editor.Sauce().has_value(), c.hasRecord) << c.name;
    if (c.hasRecord) {
      EXPECT_EQ(t.h.editor.Sauce()->Title(), "Harbour at night");
      EXPECT_EQ(t.h.editor.Sauce()->Author(), "Mara");
      ASSERT_EQ(t.h.editor.Sauce()->comments.size(), c.comments);
      if (c.comments == 2) {
        EXPECT_EQ(t.h.editor.Sauce()->comments[1].substr(0, 14), "second comment");
      }
    }
  }

  // A load without a record leaves the screen without one.
  Loaded t;
  WriteFile(t.h.PathOf("with.ans"), "HELLO\r\nWORLD\r\n" + sauce);
  t.Load(t.h.PathOf("with.ans"));
  ASSERT_TRUE(t.h.editor.Sauce().has_value());
  WriteFile(t.h.PathOf("without.ans"), "HI");
  t.Load(t.h.PathOf("without.ans"));
  EXPECT_FALSE(t.h.editor.Sauce().has_value());
}

// Avatar codes act in a .AVT file (any case) only; in every other file
// 0x16 and 0x19, alone or after ESC, are characters, and ANSI sequences,
// the backquote and the record act in both.
TEST(LoadScreenFile, AvatarCodesActOnlyInAvatarFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string ansRow1;  // loaded as pic.ans (and as pic.asc, pic, pic.txt)
    std::string avtRow1;  // loaded as pic.avt (and as PIC.AVT, pic.Avt)
  };
  const Case cases[] = {
      {"0x19 on a menu's help row", "\x18\x19: move", "\x18\x19: move", "\x18" + std::string(32, ':') + "move"},
      {"0x19 before ESC [", "Go\x19\x1b[1mDown", "Go\x19" "Down", "Go" + std::string(91, '\x1b').substr(0, 78)},
      {"0x16 and what follows", "A\x16\x01\x1e" "B", "A\x16\x01\x1e" "B", "AB"},
      {"ESC 0x19", "\x1b\x19" "B\x03", "\x1b\x19" "B\x03", "\x1b" "BBB"},
      {"ESC 0x16", "\x1b\x16\x01\x1e" "C", "\x1b\x16\x01\x1e" "C", "\x1b" "C"},
      {"a sequence, the backquote and the record act in both", "\x1b[2CX`[1mY" + NewSauceRecord("20260101").Serialize(),
       "  XY", "  XY"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"pic.ans", "pic.asc", "pic", "pic.txt", "pic.avt.ans"}) {
      Loaded t;
      WriteFile(t.h.PathOf(name), c.bytes);
      t.Load(t.h.PathOf(name));
      EXPECT_EQ(test::Visible(t.Row(1)), test::Visible(c.ansRow1)) << c.name << " as " << name;
    }
    for (const char* name : {"pic.avt", "PIC.AVT", "pic.Avt", "pic.ans.avt"}) {
      Loaded t;
      WriteFile(t.h.PathOf(name), c.bytes);
      t.Load(t.h.PathOf(name));
      EXPECT_EQ(test::Visible(t.Row(1)), test::Visible(c.avtRow1)) << c.name << " as " << name;
    }
  }
  Loaded t;
  WriteFile(t.h.PathOf("attr.ans"), "\x1b[1;31mA\x19Z");
  t.Load(t.h.PathOf("attr.ans"));
  EXPECT_EQ(t.h.EditCell(2, 1), (kit::Cell{0x19, 0x0C}));  // stored in the attribute in force
}

// An Avatar file that ends inside an Avatar command, or in insert mode,
// leaves the interpreter so; the next .AVT file continues it, a file of any
// other kind starts in plain text with insert mode off.
TEST(LoadScreenFile, AnOpenAvatarCommandEndsWhereAFileOfAnotherKindStarts) {
  struct Case {
    const char* name;
    std::string first;  // an .AVT file
    std::string next;
    std::string ansRow1, avtRow1;  // after the next file as .ANS and as .AVT
  };
  const Case cases[] = {
      {"0x16 alone", "\x16", "\x01\x1e" "ABC", "\x01\x1e" "ABC", "ABC"},
      {"inside a fill-area command", "\x16\x0c\x1e", "\x00\x05" "DEF"s, "\x00\x05" "DEF"s, "DEF"},
      {"inside a repeat", "\x19", "Q\x03" "R", "Q\x03" "R", "QQQR"},
      {"insert mode", "\x16\x09", "XY\x1b[1;1HZ", "ZY", "ZXY"},
  };
  for (const Case& c : cases) {
    for (const bool avatar : {false, true}) {
      Loaded t;
      WriteFile(t.h.PathOf("first.avt"), c.first);
      WriteFile(t.h.PathOf(avatar ? "next.avt" : "next.ans"), c.next);
      t.Load(t.h.PathOf("first.avt"));
      t.Load(t.h.PathOf(avatar ? "next.avt" : "next.ans"));
      EXPECT_EQ(test::Visible(t.Row(1)), test::Visible(avatar ? c.avtRow1 : c.ansRow1))
          << c.name << (avatar ? ", then .AVT" : ", then .ANS");
    }
  }
}

TEST(ReadingForName, AvatarOnlyForTheExtensionAvtInAnyCase) {
  struct Case {
    const char* name;
    ScreenReading reading;
  };
  const Case cases[] = {
      {"pic.avt", ScreenReading::Avatar},   {"/s/PIC.AVT", ScreenReading::Avatar},
      {"x.Avt", ScreenReading::Avatar},     {"x.ans.avt", ScreenReading::Avatar},
      {"x.avt.ans", ScreenReading::Ansi},   {"x.ans", ScreenReading::Ansi},
      {"x.asc", ScreenReading::Ansi},       {"x", ScreenReading::Ansi},
      {"/dir.avt/x", ScreenReading::Ansi},  {"x.avtx", ScreenReading::Ansi},
      {"x.av", ScreenReading::Ansi},        {"", ScreenReading::Ansi},
      {"avt", ScreenReading::Ansi},         {"/a/.avt", ScreenReading::Avatar},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadingForName(c.name), c.reading) << c.name;
}
// Each load sets the iCE flag from its file: the record's flag, then any
// ESC [?33h or ESC [?33l; off with neither.
TEST(LoadScreenFile, EachLoadSetsTheIceFlagFromItsFile) {
  SauceRecord ice = NewSauceRecord("20260101");
  ice.SetIceColours(true);
  SauceRecord plain = NewSauceRecord("20260101");
  struct Case {
    const char* name;
    std::string bytes;
    bool ice;
  };
  const Case cases[] = {
      {"a record with the flag", "\x1b[0;5;44mICE" + ice.Serialize(), true},
      {"neither", "PLAIN", false},
      {"ESC [?33h", "\x1b[?33hICE", true},
      {"a record without the flag, then ESC [?33h", "\x1b[?33hICE" + plain.Serialize(), true},
      {"a record with the flag, then ESC [?33l", "\x1b[?33lPLAIN" + ice.Serialize(), false},
      {"ESC [?33h, then ESC [?33l", "\x1b[?33hPLAIN\x1b[?33l", false},
  };
  Loaded t;  // one editor: the flag of one load does not carry into the next
  for (const Case& c : cases) {
    WriteFile(t.h.PathOf("ice.ans"), c.bytes);
    t.Load(t.h.PathOf("ice.ans"));
    EXPECT_EQ(t.h.editor.IceColours(), c.ice) << c.name;
    EXPECT_EQ(t.h.kit.IceColours(), c.ice) << c.name;
    EXPECT_EQ(t.h.kit.ScreenCell(78, 2).ch, c.ice ? 'i' : ' ') << c.name;
    EXPECT_NE(t.Row(1).find(c.ice ? "ICE" : "PLAIN"), std::string::npos) << c.name;
  }
}

// A tune plays with the picture drawn so far on the terminal; a key press
// during it ends every tune of the load, and the rest still loads.
TEST(LoadScreenFile, TunesPlayOverThePictureSoFarAndAKeyEndsThem) {
  using Kind = platform::RecordingSpeaker::Event::Kind;
  const std::string file = "BEFORE\x1b[MC\x0e" "AFTER\x1b[MD\x0e" "END";
  {
    Loaded t;
    WriteFile(t.h.PathOf("tune.ans"), file);
    const int presents = t.h.backend.Presents();
    t.Load(t.h.PathOf("tune.ans"));
    EXPECT_EQ(t.h.backend.Presents(), presents + 2);
    EXPECT_EQ(t.Row(1), "BEFOREAFTEREND");
    int tones = 0;
    for (const auto& e : t.h.speaker.events) tones += e.kind == Kind::ToneOn;
    EXPECT_EQ(tones, 2);
  }
  {
    Loaded t;
    WriteFile(t.h.PathOf("tune.ans"), file);
    t.h.backend.PushText("q");
    t.h.speaker.events.clear();
    t.Load(t.h.PathOf("tune.ans"));
    EXPECT_EQ(t.h.backend.Pending(), 0u);  // the key was taken
    // The picture shown when the first tune began: the text before it.
    const std::string shown = PresentedRow(t.h, 3);
    EXPECT_EQ(shown.substr(0, 7), "BEFORE ");
    EXPECT_EQ(t.Row(1), "BEFOREAFTEREND");
    ASSERT_FALSE(t.h.speaker.events.empty());
    EXPECT_EQ(t.h.speaker.events.front().kind, Kind::ToneOn);
    int tones = 0;
    for (const auto& e : t.h.speaker.events) tones += e.kind == Kind::ToneOn;
    EXPECT_EQ(tones, 1);
  }
}

TEST(LoadScreenFile, ABackquoteActsAsEsc) {
  Loaded t;
  WriteFile(t.h.PathOf("bq.ans"), "`[1mA");
  t.Load(t.h.PathOf("bq.ans"));
  EXPECT_EQ(t.h.EditCell(1, 1), (kit::Cell{'A', 0x0B}));
}

// Argument bytes of repeats and Avatar codes go to the interpreter as they
// are, on row 23 too.
TEST(LoadScreenFile, ArgumentBytesAreNotLineFeedsOrBackquotes) {
  struct Case {
    const char* name;
    std::string bytes;  // written on row 23
    std::string row23;
    std::uint8_t attr;  // of the first cell of row 23
  };
  const Case cases[] = {
      {"attribute 0x0A, repeat count 0x0C", "\x16\x01\x0a\x19" "B\x0c", std::string(12, 'B'), 0x0A},
      {"repeat count of ten", "\x19" "C\x0a", std::string(10, 'C'), 0x03},
      {"attribute 0x60", "\x16\x01\x60" "D", "D", 0x60},
      {"repeated backquote", "\x19`\x03", "```", 0x03},
      {"goto with row 10, column 10", "\x16\x08\x0a\x0a" "E\x16\x08\x17\x01" "F", "F", 0x03},
  };
  for (const Case& c : cases) {
    Loaded t;
    WriteFile(t.h.PathOf("arg.avt"), "TOP" + std::string(22, '\n') + "\r" + c.bytes);
    t.Load(t.h.PathOf("arg.avt"));
    EXPECT_EQ(t.Row(1), "TOP") << c.name;
    EXPECT_EQ(t.Row(23).substr(0, c.row23.size()), c.row23) << c.name;
    EXPECT_EQ(int{t.h.EditCell(1, 23).attr}, int{c.attr}) << c.name;
  }
}

// On row 23, 0x16 followed by 0x0A is the Avatar scroll-up command, not a
// line feed to drop: the whole window scrolls up one row.
TEST(LoadScreenFile, AnAvatarCommandByte0x0AOnRow23ScrollsTheWindow) {
  Loaded t;
  WriteFile(t.h.PathOf("scroll.avt"), "TOP" + std::string(22, '\n') + "\rROW23\x16\x0a\x01\x01\x01\x17\x50G");
  t.Load(t.h.PathOf("scroll.avt"));
  EXPECT_EQ(t.Row(1), "");  // TOP scrolled away
  EXPECT_EQ(t.Row(22), "ROW23");
  EXPECT_EQ(t.Row(23), "     G");  // the cursor stayed in column 6
}

TEST(LoadScreenFile, PatternBytesAreWrittenByTheConsole) {
  Loaded t;
  // A pattern of LF and backquote: the LF is written by the console and
  // goes down a row; the backquote is a character.
  WriteFile(t.h.PathOf("pat.avt"), "TOP" + std::string(22, '\n') + "\r\x16\x19\x01\x0a`\x02");
  t.Load(t.h.PathOf("pat.avt"));
  EXPECT_EQ(t.Row(1), "TOP");
  EXPECT_EQ(t.Row(23), "");
  EXPECT_EQ(t.Row(24), "`");
  EXPECT_EQ(t.Row(25), " `");
  EXPECT_EQ(t.h.editor.PictureRows(), 25);
}

TEST(LoadScreenFile, AnUnfinishedSequenceCarriesIntoTheNextLoad) {
  Loaded t;
  WriteFile(t.h.PathOf("a.ans"), "\x1b[1;3");
  WriteFile(t.h.PathOf("b.ans"), "4mX");
  t.Load(t.h.PathOf("a.ans"));
  t.Load(t.h.PathOf("b.ans"));
  EXPECT_EQ(t.h.EditCell(1, 1), (kit::Cell{'X', 0x09}));
  EXPECT_EQ(t.h.editor.CurrentAttribute(), 0x09);
}

TEST(LoadScreenFile, AnEmptyFileClearsInAttribute3) {
  Loaded t;
  t.h.FillPattern();
  WriteFile(t.h.PathOf("empty.ans"), "");
  t.Load(t.h.PathOf("empty.ans"));
  EXPECT_EQ(t.h.EditCell(1, 1), (kit::Cell{' ', 0x03}));
  EXPECT_EQ(t.h.EditCell(80, 23), (kit::Cell{' ', 0x03}));
  EXPECT_EQ(t.h.editor.CurrentAttribute(), 0x03);
  EXPECT_EQ(t.h.Beeps(), 0);
}

// ---- Bad names ----

TEST(LoadScreenFile, EmptyNameDeviceDirectoryFifoOrMissingFileBeepsThreeTimes) {
  Loaded t;
  const std::string fifo = t.h.PathOf("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(t.h.PathOf("dir.ans"));
  const std::string names[] = {"", "/dev/null", "/dev/zero", fifo, t.h.PathOf("dir.ans"), t.h.PathOf("gone.ans")};
  for (const std::string& name : names) {
    t.h.FillPattern();
    const auto before = t.h.ScreenCells();
    t.h.backend.ResetBeeps();
    t.h.editor.SetCurrentFileName("kept");
    t.Load(name);  // never blocks, the FIFO included
    EXPECT_EQ(t.h.Beeps(), 3) << "'" << name << "'";
    EXPECT_EQ(t.h.ScreenCells(), before) << "'" << name << "'";
    EXPECT_EQ(t.h.editor.CurrentFileName(), "kept");
  }
}

// A DOS whose open, read or close of chosen names fails the way DOS would.
class FailingDos : public platform::Dos {
 public:
  std::string failOpen, failRead, failClose;
  int Open(const std::string& name, std::uint8_t mode, platform::Handle& out) override {
    if (!failOpen.empty() && name.ends_with(failOpen)) return platform::dos_error::kAccessDenied;
    const int err = platform::Dos::Open(name, mode, out);
    if (err == 0 && !failRead.empty() && name.ends_with(failRead)) readFailing_ = out;
    if (err == 0 && !failClose.empty() && name.ends_with(failClose)) closeFailing_ = out;
    return err;
  }
  // The first block arrives, then the read fails (the look at the file's
  // last bytes for a record comes first and succeeds).
  int Read(platform::Handle h, void* buffer, std::size_t count, std::size_t& got) override {
    if (h == readFailing_ && lseek(h, 0, SEEK_CUR) >= static_cast<off_t>(screenfiles::kLoadBlockSize)) {
      got = 0;
      return platform::dos_error::kWriteFault;
    }
    return platform::Dos::Read(h, buffer, count, got);
  }
  int Close(platform::Handle h) override {
    const int err = platform::Dos::Close(h);
    if (h == closeFailing_) return platform::dos_error::kInvalidHandle;
    return err;
  }

 private:
  platform::Handle readFailing_ = platform::kNoHandle;
  platform::Handle closeFailing_ = platform::kNoHandle;
};

EditorHarnessOptions WithDos(std::unique_ptr<FailingDos> dos) {
  EditorHarnessOptions options;
  options.dos = std::move(dos);
  return options;
}

// What a load that cannot finish must leave as it was.
struct ScreenBefore {
  explicit ScreenBefore(const EditorHarness& h)
      : edit(EditArea(h)), rows(h.editor.PictureRows()), viewTop(h.editor.ViewTop()), cursorCol(h.CursorCol()),
        cursorRow(h.CursorRow()),
        attr(h.editor.CurrentAttribute()), sauce(h.editor.Sauce()), ice(h.editor.IceColours()),
        name(h.editor.CurrentFileName()) {}
  static std::vector<kit::Cell> EditArea(const EditorHarness& h) {
    std::vector<kit::Cell> cells;
    for (int row = 1; row <= h.editor.PictureRows(); ++row)
      for (int col = 1; col <= core::kEditCols; ++col) cells.push_back(h.EditCell(col, row));
    return cells;
  }
  void ExpectSame(const EditorHarness& h) const {
    EXPECT_TRUE(EditArea(h) == edit) << "the picture of before";
    EXPECT_EQ(h.editor.PictureRows(), rows);
    EXPECT_EQ(h.editor.ViewTop(), viewTop);
    EXPECT_EQ(h.CursorCol(), cursorCol);
    EXPECT_EQ(h.CursorRow(), cursorRow);
    EXPECT_EQ(h.editor.CurrentAttribute(), attr);
    EXPECT_EQ(h.editor.Sauce(), sauce);
    EXPECT_EQ(h.editor.IceColours(), ice);
    EXPECT_EQ(h.editor.CurrentFileName(), name);
  }
  std::vector<kit::Cell> edit;
  int rows, viewTop;
  int cursorCol, cursorRow;
  std::uint8_t attr;
  std::optional<SauceRecord> sauce;
  bool ice;
  std::string name;
};

// A picture of 100 rows, the view on rows 40..62, with a record, iCE
// colours on, a current attribute and a name of its own.
void SetUpWork(EditorHarness& h) {
  h.editor.SetPictureRows(100);
  h.FillPattern();
  h.editor.EditWindow().SetViewTop(40);
  h.SetCursor(12, 47);
  h.editor.SetCurrentAttribute(0x1E);
  SauceRecord record;
  record.SetTitle("Work");
  h.editor.SetSauce(record);
  h.editor.SetIceColours(true);
  h.editor.SetCurrentFileName("/work/kept.ans");
}

// A file that cannot be opened, or one whose read fails half-way (the first
// block arrives, then the read fails), changes nothing: the picture of
// before stays or comes back, with everything else of the screen; three
// beeps, and the title row says why.
TEST(LoadScreenFile, AFileThatCannotBeOpenedOrReadChangesNothing) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"open", "lock.ans", "\x1b[44mNEVER\x1b[?33l", " lock.ans not loaded: access denied"},
      // The first 512-byte block is 510 letters and CR LF; the rest never comes.
      {"read", "broken.ans", "\x1b[?33l\x1b[41m" + std::string(500, 'a') + "\r\nLOST", " broken.ans not loaded: write fault"},
  };
  auto dos = std::make_unique<FailingDos>();
  dos->failOpen = "lock.ans";
  dos->failRead = "broken.ans";
  Loaded t(WithDos(std::move(dos)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(t.h.PathOf(c.file), c.bytes);
    SetUpWork(t.h);
    const ScreenBefore before(t.h);
    t.h.backend.ResetBeeps();
    EXPECT_EQ(commands::LoadScreenFile(t.h.editor, t.h.PathOf(c.file)).outcome, commands::LoadOutcome::NotRead);
    before.ExpectSame(t.h);
    EXPECT_EQ(t.h.Beeps(), 3);
    EXPECT_EQ(t.h.ScreenRowText(1, 44, 78).substr(0, std::string(c.message).size()), c.message);
  }
}

// A long name loses its middle so that the message fits its 35 columns.
TEST(LoadScreenFile, TheMessageOfALongNameFits) {
  auto dos = std::make_unique<FailingDos>();
  dos->failOpen = ".ans";
  Loaded t(WithDos(std::move(dos)));
  const std::string name = "a-very-long-name-for-a-screen.ans";
  WriteFile(t.h.PathOf(name), "X");
  t.Load(t.h.PathOf(name));
  EXPECT_EQ(t.h.ScreenRowText(1, 44, 78), "a-v...ans not loaded: access denied");
}

TEST(LoadScreenFile, ACloseErrorAfterTheWholeFileBeepsOnce) {
  auto dos = std::make_unique<FailingDos>();
  dos->failClose = "sticky.ans";
  Loaded t(WithDos(std::move(dos)));
  WriteFile(t.h.PathOf("sticky.ans"), "PIC\r\n");
  EXPECT_EQ(commands::LoadScreenFile(t.h.editor, t.h.PathOf("sticky.ans")).outcome, commands::LoadOutcome::Loaded);
  EXPECT_EQ(t.Row(1), "PIC");
  EXPECT_EQ(t.Row(2), "");
  EXPECT_EQ(t.h.Beeps(), 1);
}

// A 1 GB file streams through 512-byte blocks.
TEST(LoadScreenFile, AGigabyteFileStreamsInBoundedMemory) {
  Loaded t;
  const std::string big = t.h.PathOf("big.bin");
  {
    const int fd = open(big.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, std::int64_t{1} << 30), 0);  // sparse: 2^30 zero bytes
    close(fd);
  }
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  t.Load(big);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // Zero bytes are characters: every cell of the tallest picture holds one,
  // and the rest are dropped, as the title row says.
  EXPECT_EQ(t.h.editor.PictureRows(), 999);
  EXPECT_EQ(t.h.EditCell(1, 1), (kit::Cell{0x00, 0x03}));
  EXPECT_EQ(t.h.EditCell(80, 999), (kit::Cell{0x00, 0x03}));
  EXPECT_EQ(t.h.ScreenRowText(1, 45, 74), "Only the first 999 rows loaded");
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // kilobytes
  std::filesystem::remove(big);
}

// ---- The load command ----

TEST(LoadScreenCommand, TypedNameIsLoadedAndBecomesTheCurrentFileName) {
  Loaded t;
  WriteFile(t.h.PathOf("welcome.ans"), "HI");
  t.h.editor.SetCurrentFileName(t.h.PathOf("old.ans"));
  t.h.Key(kAltL);
  // The prompt offers "<dir>/*.A??": take the mask off and type a name;
  // typed letters stay as typed, and the name is found ignoring case.
  for (int i = 0; i < 5; ++i) t.h.Key(key::kBackspace);
  t.h.Type("Welcome.Ans\r");
  t.h.Run();
  EXPECT_EQ(t.Row(1), "HI");
  EXPECT_EQ(t.h.editor.CurrentFileName(), t.h.PathOf("Welcome.Ans"));
}

TEST(LoadScreenCommand, PromptOffersTheDirectoryOfTheCurrentFile) {
  Loaded t;
  t.h.editor.SetCurrentFileName("/scr/WELCOME.ANS");
  t.h.Key(kAltL);
  t.h.Run();  // the keys run out in the prompt
  EXPECT_EQ(PresentedRow(t.h, 1).substr(0, 20), "FileName: /scr/*.A??");
  EXPECT_EQ(commands::DefaultLoadMask("/scr/WELCOME.ANS"), "/scr/*.A??");
  EXPECT_EQ(commands::DefaultLoadMask("/"), "/*.A??");
  EXPECT_EQ(commands::DefaultLoadMask("/work/*.A*"), "/work/*.A??");
  EXPECT_EQ(commands::DefaultLoadMask(""), "*.A??");
}

TEST(LoadScreenCommand, EscAtThePromptDoesNothing) {
  Loaded t;
  t.h.FillPattern();
  const auto before = t.h.ScreenCells();
  t.h.Keys({kAltL, key::kEsc});
  t.h.Run();
  EXPECT_EQ(t.h.ScreenCells(), before);
}

TEST(LoadScreenCommand, AMissingNameDoesNothingAtAll) {
  Loaded t;
  t.h.FillPattern();
  t.h.editor.SetCurrentFileName("kept");
  const auto before = t.h.ScreenCells();
  t.h.Keys({kAltL, kCtrlY});
  t.h.Type(t.h.PathOf("nothing.ans") + "\r");
  t.h.Run();
  EXPECT_EQ(t.h.ScreenCells(), before);
  EXPECT_EQ(t.h.editor.CurrentFileName(), "kept");
  EXPECT_EQ(t.h.Beeps(), 0);
}

TEST(LoadScreenCommand, AMaskOpensThePickListAndEnterLoads) {
  Loaded t;
  WriteFile(t.h.PathOf("a.ans"), "FIRST");
  WriteFile(t.h.PathOf("b.avt"), "SECOND");
  WriteFile(t.h.PathOf("c.txt"), "NOT OFFERED");
  t.h.editor.SetCurrentFileName(t.h.PathOf("x.ans"));
  t.h.Keys({kAltL, key::kEnter});  // the default mask <dir>/*.A??
  t.h.Run();                       // the keys run out in the pick list
  // The list's first row is screen row 6, inside its frame; the wait box
  // is gone.
  const std::string firstRow = PresentedRow(t.h, 6);
  EXPECT_NE(firstRow.find("a.ans"), std::string::npos) << firstRow;
  EXPECT_NE(firstRow.find("b.avt"), std::string::npos) << firstRow;
  EXPECT_EQ(firstRow.find("c.txt"), std::string::npos) << firstRow;
  EXPECT_EQ(PresentedRow(t.h, 5).find("Please Wait"), std::string::npos);
  EXPECT_EQ(t.Row(1), "");
  t.h.Keys({kAltL, key::kEnter, key::kRight, key::kEnter});
  t.h.Run();
  EXPECT_EQ(t.Row(1), "SECOND");
  EXPECT_EQ(t.h.editor.CurrentFileName(), t.h.PathOf("b.avt"));
}

TEST(LoadScreenCommand, EscInThePickListLoadsNothingAndKeepsTheName) {
  Loaded t;
  WriteFile(t.h.PathOf("a.ans"), "FIRST");
  t.h.FillPattern();
  t.h.editor.SetCurrentFileName(t.h.PathOf("x.ans"));
  const auto before = t.h.ScreenCells();
  t.h.Keys({kAltL, key::kEnter, key::kEsc});
  t.h.Run();
  EXPECT_EQ(t.h.ScreenCells(), before);
  EXPECT_EQ(t.h.editor.CurrentFileName(), t.h.PathOf("x.ans"));
}

TEST(FindScreenFile, AListThatCannotBeCreatedBeepsThreeTimes) {
  Loaded t;
  t.h.kit.FailCreationAfter(0);
  EXPECT_EQ(commands::FindScreenFile(t.h.editor, t.h.PathOf("*.*")), "");
  EXPECT_EQ(t.h.Beeps(), 3);
}

TEST(HasWildcard, StarOrQuestionMarkAnywhere) {
  EXPECT_TRUE(HasWildcard("*.ANS"));
  EXPECT_TRUE(HasWildcard("/a/b?c"));
  EXPECT_TRUE(HasWildcard("/x*/y"));
  EXPECT_FALSE(HasWildcard("/a/b.ans"));
  EXPECT_FALSE(HasWildcard(""));
}

}  // namespace
}  // namespace canvaro::screenfiles
