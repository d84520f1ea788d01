// The held child of the shell: it exists before the terminal is handed to
// it, has the default handling of the keyboard's interrupts from then on,
// and runs its program only when it is let go.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "platform/child_process.h"
#include "platform/dos.h"
#include "support/temp_dir.h"

namespace canvaro::platform {
namespace {

// A program that leaves a mark when it runs.
std::vector<std::string> MarkCommand(const test::TempDir& dir) { return {"-c", "echo ran > " + dir.Path("marker")}; }

// The terminal sends Ctrl-C to every process of the foreground: while the
// program ignores it, a held child that gets it ends before its program
// runs, so the interrupt is never lost between the hand-over and the start.
TEST(HeldChildTest, AnInterruptWhileHeldEndsTheChildEvenThoughTheProgramIgnoresIt) {
  test::TempDir dir;
  const KeyboardInterruptsIgnored ignored;
  for (const int sig : {SIGINT, SIGQUIT}) {
    HeldChild child;
    ASSERT_EQ(child.Create("/bin/sh", MarkCommand(dir)), dos_error::kOk);
    ASSERT_TRUE(child.Held());
    ASSERT_EQ(kill(child.ProcessId(), sig), 0);
    EXPECT_EQ(child.Run(), dos_error::kOk);
    EXPECT_FALSE(child.Held());
    EXPECT_FALSE(std::filesystem::exists(dir.Path("marker"))) << "signal " << sig;
  }
}

TEST(HeldChildTest, RunsItsProgramOnlyWhenLetGo) {
  test::TempDir dir;
  {
    HeldChild dismissed;
    ASSERT_EQ(dismissed.Create("/bin/sh", MarkCommand(dir)), dos_error::kOk);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("marker"))) << "a dismissed child runs nothing";
  HeldChild child;
  ASSERT_EQ(child.Create("sh", MarkCommand(dir)), dos_error::kOk);
  EXPECT_EQ(child.Run(), dos_error::kOk);
  EXPECT_EQ(test::ReadWholeFile(dir.Path("marker")), "ran\n");
}

// RunChild hands over once the child exists and before its program runs.
TEST(HeldChildTest, RunChildHandsOverBetweenTheCreationAndTheRun) {
  test::TempDir dir;
  int handOvers = 0;
  bool ranBefore = true;
  EXPECT_EQ(RunChild("/bin/sh", MarkCommand(dir),
                     [&] {
                       ++handOvers;
                       ranBefore = std::filesystem::exists(dir.Path("marker"));
                     }),
            dos_error::kOk);
  EXPECT_EQ(handOvers, 1);
  EXPECT_FALSE(ranBefore);
  EXPECT_EQ(test::ReadWholeFile(dir.Path("marker")), "ran\n");
}

}  // namespace
}  // namespace canvaro::platform
