// The examples as installed beside the programs: the sample board and the
// welcome screen open as the manual page shows it, the name written in
// capitals.

#include <filesystem>
#include <string>

#include "scenarios/scenario.h"

namespace canvaro::test {
namespace {

class InstalledExamples : public Scenario {};

TEST_F(InstalledExamples, WelcomeScreenOnTheSampleBoard) {
  const std::filesystem::path prefix = std::filesystem::path(CanvaroProgram()).parent_path().parent_path();
  const std::string examples = (prefix / "share/doc/canvaro/examples").string();
  // Minimal systems may leave the documentation out of a package.
  if (!std::filesystem::exists(examples + "/board/CONSTANT.NBX")) GTEST_SKIP() << "no examples in " << examples;

  const TempDir reference;
  const Finished binary =
      RunToEnd(ConvertProgram(), {examples + "/WELCOME.ANS", "welcome.bin"}, reference.path());
  ASSERT_EQ(binary.status, ExitStatus::Code(0)) << binary.err;
  ASSERT_NO_FATAL_FAILURE(Start({examples + "/WELCOME.ANS"}, {"NBX=" + examples + "/board"}));
  EXPECT_EQ(EditAreaDifferences(p(), ReadWholeFile(reference.Path("welcome.bin"))), "") << p().ScreenText();
  bool drawn = false;
  for (int row = 3; row <= 25; ++row) drawn = drawn || !p().RowText(row).empty();
  EXPECT_TRUE(drawn) << "the welcome screen shows something";
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
  EXPECT_EQ(ContentsOf(dir().path()), DirectoryContents{});
}

}  // namespace
}  // namespace canvaro::test
