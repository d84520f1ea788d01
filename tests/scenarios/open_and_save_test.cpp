// Opening a real screen from the command line and saving it under a new
// name with no extension: three files, plain text, ANSI and Avatar, each
// the same bytes as canvaro-convert writes for the same screen and area.

#include <filesystem>
#include <string>

#include "scenarios/scenario.h"
#include "screenfiles/sauce.h"
#include "support/corpus.h"

namespace canvaro::test {
namespace {

struct OpenAndSaveCase {
  const char* screen;      // under the corpus directory, or the project's
  const char* actionKeys;  // in the action menu, before Enter
  const char* start;       // canvaro-convert's name of that start action
  bool own = false;        // one of the project's screens, not the corpus's
};

void PrintTo(const OpenAndSaveCase& c, std::ostream* os) { *os << c.screen << " with start " << c.start; }

constexpr OpenAndSaveCase kOpenAndSaveCases[] = {
    {"icy/Members01.ans", "", "none"},
    {"icy/Members01.avt", keys::kDown, "home"},
    {"icy/parrot2.avt", "\x1b[B\x1b[B", "clear"},
    {"ansilove/bs-alove.ans", "\x1b[B\x1b[B", "clear"},
    {"ansilove/cl-al02.ans", "", "none"},
    {"tests/fixtures/avatar_repeats.avt", keys::kDown, "home", true},
};

// The plain text of a binary screen of 80 columns, worked out here: a
// form feed first for the home and clear starts, then each row's
// characters without trailing spaces and CR LF (none after a row that
// reaches column 80: the terminal is already on the next row).
std::string PlainTextOf(const std::string& binary, const std::string& start) {
  std::string text = start == "none" ? "" : "\x0C";
  for (std::size_t row = 0; row < binary.size() / 160; ++row) {
    std::string line;
    for (std::size_t col = 0; col < 80; ++col) line += binary[2 * (row * 80 + col)];
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + (line.size() == 80 ? "" : "\r\n");
  }
  return text;
}

// A saved file without the SAUCE record a screen may carry after it.
std::string PictureBytes(const std::string& file) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  return file.substr(0, screenfiles::FindSauce({bytes, file.size()}, file.size()).dataSize);
}

class OpenAndSave : public Scenario, public ::testing::WithParamInterface<OpenAndSaveCase> {};

TEST_P(OpenAndSave, SavesTheScreenAsTheThreeFormats) {
  const OpenAndSaveCase& c = GetParam();
  if (!c.own) CANVARO_SKIP_WITHOUT_CORPUS();
  const TempDir reference;
  // Opened as a copy: the editor keeps its lock file beside the file it
  // opens, and the corpus and the source tree are shared.
  const std::string screen =
      reference.Copy(c.own ? std::string(CANVARO_SOURCE_DIR) + "/" + c.screen : CorpusFile(c.screen));
  // canvaro-convert takes every name but the last as an input: the binary
  // screen and the three files come from two runs.
  const Finished binary = RunToEnd(ConvertProgram(), {screen, "ref.bin"}, reference.path());
  ASSERT_EQ(binary.status, ExitStatus::Code(0)) << binary.err;
  const Finished convert = RunToEnd(ConvertProgram(), {"--start", c.start, screen, "REF"}, reference.path());
  ASSERT_EQ(convert.status, ExitStatus::Code(0)) << convert.err;

  ASSERT_NO_FATAL_FAILURE(Start({screen}));
  EXPECT_EQ(EditAreaDifferences(p(), ReadWholeFile(reference.Path("ref.bin"))), "") << p().ScreenText();
  const Picture picture = PictureOf(p());

  // The prompt offers the screen's own name without its extension.
  p().Send(keys::Alt('s'));
  ASSERT_TRUE(p().WaitForRowText(1, "FileName: ")) << p().ScreenText();
  EXPECT_NE(p().RowText(1).find(std::filesystem::path(c.screen).stem().string()), std::string::npos)
      << p().RowText(1);
  p().Send(keys::kEsc);
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();

  // A new name; the whole picture, every row, marked with A; the start
  // action.
  ASSERT_NO_FATAL_FAILURE(SaveWholeWith("copy", c.actionKeys, "copy.avt"));

  // Saving leaves the picture as it was.
  EXPECT_EQ(PictureDifferences(PictureOf(p()), picture), "");
  EXPECT_EQ(p().Bells(), 0);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());

  const std::string text = ReadWholeFile(Path("copy.asc"));
  EXPECT_EQ(FirstDifference(PictureBytes(text), PlainTextOf(ReadWholeFile(reference.Path("ref.bin")), c.start)), "");
  EXPECT_EQ(FirstDifference(text, ReadWholeFile(reference.Path("REF.ASC"))), "");
  EXPECT_EQ(FirstDifference(ReadWholeFile(Path("copy.ans")), ReadWholeFile(reference.Path("REF.ANS"))), "");
  EXPECT_EQ(FirstDifference(ReadWholeFile(Path("copy.avt")), ReadWholeFile(reference.Path("REF.AVT"))), "");
  const DirectoryContents written = ContentsOf(dir().path());
  EXPECT_EQ(written.size(), 3u);
  EXPECT_TRUE(written.contains("copy.asc") && written.contains("copy.ans") && written.contains("copy.avt"));
}

INSTANTIATE_TEST_SUITE_P(Corpus, OpenAndSave, ::testing::ValuesIn(kOpenAndSaveCases));

class TypedPaths : public Scenario {};

// The file prompts turn typed letters into capitals; the names still reach
// the directories whose names are in small letters, for loading and for
// new files alike.
TEST_F(TypedPaths, LoadFromAndSaveIntoALowerCaseDirectory) {
  dir().MakeDir("screens");
  const std::string screen = dir().Write("screens/pic.ans", "\x1b[1;32mIn screens");
  ASSERT_NO_FATAL_FAILURE(Start({"new.ans"}));
  p().Send(keys::Alt('l'));
  ASSERT_TRUE(p().WaitForRowText(1, "FileName: ")) << p().ScreenText();
  p().Send(std::string(keys::kCtrlY) + "screens/pic.ans" + keys::kEnter);
  ASSERT_TRUE(p().WaitForRowText(3, "In screens")) << p().ScreenText();
  EXPECT_EQ(p().CellAt(1, 3).fg, 10);

  ASSERT_NO_FATAL_FAILURE(SaveWith("screens/copy", std::string(keys::kPgUp) + keys::kHome, keys::kEnd, "",
                                   "screens/copy.avt"));
  EXPECT_EQ(p().Bells(), 0);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());

  const TempDir reference;
  const Finished convert = RunToEnd(ConvertProgram(), {"--area", "1,1,80,1", screen, "REF"}, reference.path());
  ASSERT_EQ(convert.status, ExitStatus::Code(0)) << convert.err;
  EXPECT_EQ(ContentsOf(dir().path()), (DirectoryContents{
                                          {"screens/", ""},
                                          {"screens/pic.ans", "\x1b[1;32mIn screens"},
                                          {"screens/copy.asc", "In screens\r\n"},
                                          {"screens/copy.ans", ReadWholeFile(reference.Path("REF.ANS"))},
                                          {"screens/copy.avt", ReadWholeFile(reference.Path("REF.AVT"))},
                                      }));
}

}  // namespace
}  // namespace canvaro::test
