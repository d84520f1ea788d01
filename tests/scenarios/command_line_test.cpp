// The command line as a Linux user meets it: --help and --version answer
// and end without a terminal or a board, for both programs; a screen file
// really named so opens when given as ./--help.

#include <string>

#include "scenarios/scenario.h"

namespace canvaro::test {
namespace {

using namespace keys;

struct AnswerCase {
  const char* program;  // "canvaro" or "canvaro-convert"
  const char* option;
  const char* answerStart;  // standard output begins so
  bool whole;               // and is nothing else
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.program << " " << c.option; }

const AnswerCase kAnswerCases[] = {
    {"canvaro", "--help", "Usage: canvaro [FILE | MASK] [-NNODE]\n", false},
    {"canvaro", "--version", "canvaro " CANVARO_VERSION "\n", true},
    {"canvaro-convert", "--help", "Usage: canvaro-convert [options] INPUT... OUTPUT\n", false},
    {"canvaro-convert", "--version", "canvaro-convert " CANVARO_VERSION "\n", true},
};

class CommandLine : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(CommandLine, AnswersAndEnds) {
  const AnswerCase& c = GetParam();
  const TempDir dir;
  const std::string program = std::string(c.program) == "canvaro" ? CanvaroProgram() : ConvertProgram();
  // No board anywhere, no terminal: neither is needed to answer.
  const Finished run = RunToEnd(program, {c.option}, dir.path(), {"NBX=" + dir.Path("no-board")});
  EXPECT_EQ(run.status, ExitStatus::Code(0)) << run.err;
  EXPECT_EQ(run.err, "");
  if (c.whole) {
    EXPECT_EQ(run.out, c.answerStart);
  } else {
    EXPECT_EQ(run.out.substr(0, std::string(c.answerStart).size()), c.answerStart) << run.out;
  }
  EXPECT_EQ(ContentsOf(dir.path()), DirectoryContents{});
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLine, ::testing::ValuesIn(kAnswerCases));

TEST(CommandLineHelp, NamesEveryArgumentAndTheExitStatus) {
  const TempDir dir;
  const Finished run = RunToEnd(CanvaroProgram(), {"--help"}, dir.path());
  for (const char* word : {"-NNODE", "--help", "--version", "./--help", "NBX", "TASK", "COMSPEC", "Alt-H", "Alt-X",
                           "Exit status"})
    EXPECT_NE(run.out.find(word), std::string::npos) << word << " in\n" << run.out;
}

class ScreenNamedLikeAnOption : public Scenario, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScreenNamedLikeAnOption, OpensWhenGivenWithItsDirectory) {
  const std::string name = GetParam();
  dir().Write(name, "\x1b[1;36mA screen named " + name);
  const DirectoryContents before = ContentsOf(dir().path());
  ASSERT_NO_FATAL_FAILURE(Start({"./" + name}));
  EXPECT_EQ(p().RowText(3), "A screen named " + name);
  EXPECT_EQ(p().CellAt(1, 3).fg, 11);
  // It is the current file: the save command offers its name.
  p().Send(Alt('s'));
  ASSERT_TRUE(p().WaitForRowText(1, "FileName: ")) << p().ScreenText();
  EXPECT_EQ(p().RowText(1), "FileName: " + dir().Path(name));
  p().Send(kEsc);
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
  EXPECT_EQ(ContentsOf(dir().path()), before);
}

INSTANTIATE_TEST_SUITE_P(Names, ScreenNamedLikeAnOption, ::testing::Values("--help", "--version"),
                         [](const auto& test) { return std::string(test.param).substr(2); });

}  // namespace
}  // namespace canvaro::test
