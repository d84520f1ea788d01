// The converter run in-process: what it hands the picture renderer (the
// area's cells as a binary screen, blinking cleared, the area's width as
// the row length), and what becomes of the output when there is no
// renderer or the renderer fails (a message, exit 1, no file, an old file
// left as it was).

#include "converter/convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "screenfiles/sauce.h"
#include "support/convert_run.h"
#include "support/temp_dir.h"

namespace canvaro::screenfiles {
namespace {

using test::ConvertRun;
using test::ReadWholeFile;
using test::RunWith;
using test::TempDir;


std::set<std::string> EntriesOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// A renderer that keeps what it was handed and answers with a fixed picture.
struct Recorder {
  std::string screen;
  int columns = 0;
  converter::PngRenderer Renderer() {
    return [this](std::string_view s, int c) {
      screen = s;
      columns = c;
      return converter::PngPicture{"picture of " + std::to_string(s.size()) + " bytes", ""};
    };
  }
};

TEST(RunConvert, RendererGetsTheAreaAsABinaryScreenWithoutBlinking) {
  TempDir dir;
  // Row 1: "A" in bright white on red, blinking; "B" in cyan on black.
  // Row 2: a space in cyan on blue. The rest is blank in the colour the
  // interpreter starts with, cyan on black.
  dir.Write("IN.ANS", "\x1b[5;1;37;41mA\x1b[0m\x1b[36mB\r\n\x1b[44m ");
  struct Case {
    const char* area;
    std::string screen;
    int columns;
  };
  const std::vector<Case> cases = {
      {"1,1,2,1", std::string("A\x4F" "B\x03", 4), 2},
      {"1,2,1,2", std::string(" \x13", 2), 1},
      {"2,1,3,2", std::string("B\x03 \x03 \x03 \x03", 8), 2},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    const ConvertRun run = RunWith({"--area", c.area, dir.Path("IN.ANS"), dir.Path("OUT.png")}, {"9.9", recorder.Renderer()});
    ASSERT_EQ(run.status, 0) << c.area << ": " << run.err;
    EXPECT_EQ(recorder.screen, c.screen) << c.area;
    EXPECT_EQ(recorder.columns, c.columns) << c.area;
    EXPECT_EQ(ReadWholeFile(dir.Path("OUT.png")), "picture of " + std::to_string(c.screen.size()) + " bytes")
        << c.area;
  }
}

// The converter loads as the editor does: the input's SAUCE metadata is
// not part of the picture.
TEST(RunConvert, TheInputsSauceMetadataIsNotDrawn) {
  TempDir dir;
  SauceRecord record = NewSauceRecord("20260101");
  record.comments = {"first", "second"};
  dir.Write("IN.ANS", "HI\r\n" + record.Serialize());
  const ConvertRun run = RunWith({dir.Path("IN.ANS"), dir.Path("OUT.BIN")}, {"9.9", {}});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string cells = ReadWholeFile(dir.Path("OUT.BIN"));
  std::string chars;
  for (std::size_t i = 0; i < cells.size(); i += 2) chars.push_back(cells[i]);
  ASSERT_EQ(chars.size(), 80u * 23u);
  EXPECT_EQ(chars.substr(0, 2), "HI");
  EXPECT_EQ(chars.find_first_not_of(' ', 2), std::string::npos);
}

TEST(RunConvert, PictureThatCannotBeDrawnLeavesNoFile) {
  TempDir dir;
  const std::string input = dir.Write("IN.ANS", "hello");
  dir.Write("OLD.PNG", "old picture");
  const converter::PngRenderer failing = [](std::string_view, int) { return converter::PngPicture{"", "out of colours"}; };
  struct Case {
    const char* name;
    converter::PngRenderer renderer;
    const char* output;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no renderer", {}, "NEW.PNG", "PNG output is not available"},
      {"no renderer, old file", {}, "OLD.PNG", "PNG output is not available"},
      {"renderer fails", failing, "NEW.PNG", "cannot draw"},
      {"renderer fails, old file", failing, "OLD.PNG", "out of colours"},
  };
  for (const Case& c : cases) {
    const ConvertRun run = RunWith({input, dir.Path(c.output)}, {"9.9", c.renderer});
    EXPECT_EQ(run.status, converter::kConvertFailure) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(EntriesOf(dir.path()), (std::set<std::string>{"IN.ANS", "OLD.PNG"})) << c.name;
    EXPECT_EQ(ReadWholeFile(dir.Path("OLD.PNG")), "old picture") << c.name;
  }
  // Without a renderer every other output is still written.
  EXPECT_EQ(RunWith({input, dir.Path("NEW.ANS")}, {"9.9", {}}).status, 0);
}

TEST(RunConvert, VersionHelpAndOutputFiles) {
  const ConvertRun version = RunWith({"--version"}, {"9.9", {}});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "canvaro-convert 9.9\n");
  const ConvertRun help = RunWith({"--help"}, {"9.9", {}});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find(".PNG"), std::string::npos) << help.out;
  EXPECT_EQ(RunWith({"only-one"}, {"9.9", {}}).status, converter::kConvertUsage);

  struct Case {
    const char* output;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {"d/PIC", {"d/PIC.ASC", "d/PIC.ANS", "d/PIC.AVT"}},
      {"d/pic.png", {"d/pic.png"}},
      {"PIC.BIN", {"PIC.BIN"}},
      {"d/pic.Utf8Ans", {"d/pic.Utf8Ans"}},
      {"-", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(converter::ConvertOutputFiles(c.output), c.files) << c.output;
}

TEST(RunConvert, TheUtf8FormToAFileOrToStandardOutput) {
  TempDir dir;
  const std::string input = dir.Write("IN.ANS", "\x1b[1;31mHi\xB0\r\n\x1b[44m ");
  // Bright red "Hi" and a light shade, then a space on blue (in the
  // bright red still in force); every row ends with a reset and a line end.
  const std::string hi = "\x1b[1;31mHi\u2591\x1b[0m\r\n";
  const std::string space = "\x1b[1;31;44m \x1b[0m\r\n";
  struct Case {
    std::vector<std::string> args;  // before the input
    const char* output;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {{"--area", "1,1,3,2"}, "-", hi + space},
      {{"--area=1,2,1,2", "--start", "clear"}, "-", "\x1b[0;36;40m\x1b[2J" + space},
      {{"--area", "1,1,3,1", "--no-sauce"}, "-", hi},
      {{"--area", "1,1,3,1"}, "OUT.utf8ans", hi},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(input);
    args.push_back(std::string(c.output) == "-" ? "-" : dir.Path(c.output));
    const ConvertRun run = RunWith(args, {"9.9", {}});
    ASSERT_EQ(run.status, 0) << c.output << ": " << run.err;
    if (std::string(c.output) == "-") {
      EXPECT_EQ(run.out, c.bytes);
      EXPECT_EQ(EntriesOf(dir.path()), (std::set<std::string>{"IN.ANS"})) << "standard output is not a file";
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(ReadWholeFile(dir.Path(c.output)), c.bytes);
      std::filesystem::remove(dir.Path(c.output));
    }
  }
}

TEST(RunConvert, TheInputsRecordIsWrittenBackUnlessLeftOut) {
  TempDir dir;
  SauceRecord record = NewSauceRecord("19970101");
  record.SetTitle("Kept");
  record.comments = {"a comment"};
  record.SetFileSize(2);
  const std::string input = dir.Write("IN.ANS", "Hi" + record.Serialize());
  ASSERT_EQ(RunWith({"--area", "1,1,2,1", input, dir.Path("OUT.ANS")}, {"9.9", {}}).status, 0);
  const std::string kept = ReadWholeFile(dir.Path("OUT.ANS"));
  const SauceTail tail = FindSauce({reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size()}, kept.size());
  ASSERT_TRUE(tail.record);
  EXPECT_EQ(kept.substr(0, tail.dataSize), "Hi\r\n");
  EXPECT_EQ(tail.record->Title(), "Kept");
  EXPECT_EQ(tail.record->TInfo(1), 2);
  EXPECT_EQ(tail.record->comments.size(), 1u);

  ASSERT_EQ(RunWith({"--no-sauce", "--area", "1,1,2,1", input, dir.Path("BARE.ANS")}, {"9.9", {}}).status, 0);
  EXPECT_EQ(ReadWholeFile(dir.Path("BARE.ANS")), "Hi\r\n");
  // The UTF-8 form never carries one.
  const ConvertRun out = RunWith({"--area", "1,1,2,1", input, "-"}, {"9.9", {}});
  EXPECT_EQ(out.out, "\x1b[36mHi\x1b[0m\r\n");
}

// Each input is read as its name says, Avatar codes only in a .AVT file;
// --avatar and --ansi read every input one way.
TEST(RunConvert, EachInputIsReadAsItsNameSaysUnlessAnOptionSays) {
  TempDir dir;
  const std::string avatarBytes = "\x16\x01\x1e" "A\x19" "B\x03";
  dir.Write("pic.avt", avatarBytes);
  dir.Write("pic.ans", avatarBytes);
  dir.Write("pic.bbs", avatarBytes);
  const std::string asAvatar = std::string("A\x1e" "B\x1e" "B\x1e" "B\x1e", 8);
  const std::string asAnsi = std::string("\x16\x03\x01\x03\x1e\x03" "A\x03\x19\x03" "B\x03\x03\x03", 14);
  struct Case {
    std::vector<std::string> options;
    const char* input;
    std::string cells;  // of the first cells of row 1, as character and attribute
  };
  const std::vector<Case> cases = {
      {{}, "pic.avt", asAvatar},
      {{}, "pic.ans", asAnsi},
      {{}, "pic.bbs", asAnsi},
      {{"--avatar"}, "pic.ans", asAvatar},
      {{"--avatar"}, "pic.bbs", asAvatar},
      {{"--ansi"}, "pic.avt", asAnsi},
      {{"--ansi", "--ansi"}, "pic.avt", asAnsi},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(dir.Path(c.input));
    args.push_back(dir.Path("OUT.BIN"));
    const ConvertRun run = RunWith(args, {"9.9", {}});
    ASSERT_EQ(run.status, 0) << c.input << ": " << run.err;
    EXPECT_EQ(ReadWholeFile(dir.Path("OUT.BIN")).substr(0, c.cells.size()), c.cells) << c.input;
  }
  // Every input of a run is read the same way: the second is read as
  // Avatar although its name does not say so.
  const ConvertRun both = RunWith({"--avatar", dir.Path("pic.ans"), dir.Path("pic.bbs"), dir.Path("OUT.BIN")}, {"9.9", {}});
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(ReadWholeFile(dir.Path("OUT.BIN")).substr(0, asAvatar.size()), asAvatar);

  const ConvertRun clash = RunWith({"--avatar", "--ansi", dir.Path("pic.ans"), dir.Path("OUT.BIN")}, {"9.9", {}});
  EXPECT_EQ(clash.status, converter::kConvertUsage);
  EXPECT_NE(clash.err.find("--avatar and --ansi exclude each other"), std::string::npos) << clash.err;
  const ConvertRun help = RunWith({"--help"}, {"9.9", {}});
  EXPECT_NE(help.out.find("--avatar"), std::string::npos);
  EXPECT_NE(help.out.find("--ansi"), std::string::npos);
}

// Cells a written format cannot carry are written as they are, and a note
// on standard error counts them; the run still succeeds.
TEST(RunConvert, CellsActingAsCodesAreCountedOnStandardError) {
  TempDir dir;
  // A form feed cell (a repeat of one), which only an Avatar file carries.
  const std::string input = dir.Write("IN.AVT", "A\x19\x0c\x01");
  const ConvertRun run = RunWith({"--area", "1,1,3,1", input, dir.Path("OUT")}, {"9.9", {}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "canvaro-convert: " + dir.Path("OUT.ASC") + ": 1 cell acts as code\n" + "canvaro-convert: " +
                         dir.Path("OUT.ANS") + ": 1 cell acts as code\n");
}

TEST(RunConvert, AnIceScreenStaysIce) {
  TempDir dir;
  SauceRecord record = NewSauceRecord("19970101");
  record.SetIceColours(true);
  record.SetFileSize(3);
  // A bright blue background behind "A", in both ways a file can say so.
  const std::string picture = "\x1b[5;44mA";
  struct Case {
    const char* name;
    std::string file;
    std::string ansi;  // the ANSI file written, without its record
  };
  const std::vector<Case> cases = {
      {"ESC [?33h in the file", "\x1b[?33h" + picture, "\x1b[?33h\x1b[5;44mA\r\n"},
      {"the record's flag", picture + record.Serialize(), "\x1b[?33h\x1b[5;44mA\r\n"},
  };
  for (const Case& c : cases) {
    const std::string input = dir.Write("IN.ANS", c.file);
    ASSERT_EQ(RunWith({"--area", "1,1,1,1", input, dir.Path("OUT.ANS")}, {"9.9", {}}).status, 0) << c.name;
    const std::string out = ReadWholeFile(dir.Path("OUT.ANS"));
    const SauceTail tail = FindSauce({reinterpret_cast<const std::uint8_t*>(out.data()), out.size()}, out.size());
    EXPECT_EQ(out.substr(0, tail.dataSize), c.ansi) << c.name;
    if (tail.record) {
      EXPECT_TRUE(tail.record->IceColours()) << c.name;
    }
    const ConvertRun utf8 = RunWith({"--area", "1,1,1,1", input, "-"}, {"9.9", {}});
    EXPECT_EQ(utf8.out, "\x1b[36;104mA\x1b[0m\r\n") << c.name;
  }
}

}  // namespace
}  // namespace canvaro::screenfiles
