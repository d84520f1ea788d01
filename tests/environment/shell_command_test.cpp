/*
 * Presses Alt-J in a harnessed editor and checks the trip to a command interpreter and back: what
 * state the terminal is in on the way out, and that picture, cursor, mouse and swap store are as
 * before on return. The fixture points COMSPEC at a script that appends one line to a marker file,
 * so child runs can be counted afterwards. With both memory drivers absent the image goes out
 * through DOS file writes, and a hook on the first write lets a test look at the terminal in
 * mid-swap.
 */
#include "commands/shell_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "environment/swap_machine.h"
#include "environment/swap_stores.h"
#include "platform/memory_image.h"
#include "platform/memory_stores.h"
#include "support/editor_harness.h"

namespace canvaro::environment {
namespace {

constexpr kit::KeyWord kAltJ = 0x2400;

// What the terminal looked like while the image went out, just before the
// child was started.
struct DuringShell {
  // The flags start at the values the test rejects, so a hook that never ran cannot pass for a
  // good hand-over.
  bool seen = false;
  bool suspended = false;
  bool mouseReporting = true;
  kit::CursorShape cursor = kit::CursorShape::Block;
  bool screenBlank = false;
};

class ShellDos : public test::SwapDos {
 public:
  std::function<void()> onFirstWrite;
  // The hook is emptied before it is called, so it runs once, ahead of the bytes going out, and a
  // write made inside it would not call it again.
  int Write(platform::Handle h, const void* buffer, std::size_t count, std::size_t& put) override {
    if (onFirstWrite) std::exchange(onFirstWrite, nullptr)();
    return SwapDos::Write(h, buffer, count, put);
  }
};

struct ShellCase {
  const char* name;
  bool interpreterMissing;
  bool noStore;
  int shells;
  int handOvers;  // the terminal handed to a child: not when no store takes the image
  int beeps;
  int childRuns;
};

class ShellCommandTest : public ::testing::Test {
 protected:
  // The cast holds because Options() supplies a ShellDos.
  ShellCommandTest()
      : harness(Options()),
        dos(static_cast<ShellDos&>(harness.dos)),
        cwd(harness.dir),
        stores(harness.dos, image, drivers) {
    // The editor's data in the image: what the shell swaps out.
    (void)image.allocate(50000, 16);
    stores.FindExtendedDriver();
    stores.InitSwap();
    harness.editor.SetSwap(&stores);
    const std::string script = harness.PathOf("interpreter.sh");
    WriteScript(script, "#!/bin/sh\necho ran >> marker\n");
    dos.env["COMSPEC"] = script;
  }

  static test::EditorHarnessOptions Options() {
    test::EditorHarnessOptions options;
    options.dos = std::make_unique<ShellDos>();
    return options;
  }
  // A void helper because ASSERT_NE cannot be used in a constructor; a failed open ends only this
  // function. The execute bits let the script be started by its path.
  static void WriteScript(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    chmod(path.c_str(), 0755);
  }
  // One newline is one run. The script names its marker relatively, so this relies on the child
  // running in the harness directory.
  int ChildRuns() const {
    const std::string text = test::ReadWholeFile(harness.PathOf("marker"));
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  // Members are built in this order: dos refers into harness, and stores takes image and drivers.
  test::EditorHarness harness;
  ShellDos& dos;
  test::CurrentDirectoryGuard cwd;
  platform::MemoryImage image{std::size_t{1} << 20};
  platform::MemoryDrivers drivers{std::nullopt, std::nullopt};  // the swap file
  SwapStores stores;
};

TEST_F(ShellCommandTest, ThePictureComesBackUnchanged) {
  const ShellCase cases[] = {
      {"one shell", false, false, 1, 1, 0, 1},
      {"two shells in a row", false, false, 2, 2, 0, 2},
      {"COMSPEC names a missing program", true, false, 1, 1, 1, 0},
      {"no store takes the image", false, true, 1, 0, 1, 0},
  };
  ASSERT_EQ(harness.Start(), std::nullopt);
  harness.FillPattern();
  harness.SetCursor(17, 9);
  harness.kit.ShowMouse();
  harness.Run();  // the status line shows the cursor position
  for (const ShellCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Run counts are absolute, so each case starts without a marker; removing a missing file is no
    // error.
    std::filesystem::remove(harness.PathOf("marker"));
    dos.env["SAVED"] = dos.env["COMSPEC"];
    if (c.interpreterMissing) dos.env["COMSPEC"] = harness.PathOf("no-such-interpreter");
    // A removable drive rules out the swap file, the only store left, so the case expects one
    // beep, no hand-over and no child.
    dos.removable = c.noStore;
    const std::string before = harness.ScreenSnapshot();
    // Beeps and suspends add up over the cases, so only the differences are compared.
    const int beepsBefore = harness.Beeps();
    const int suspendsBefore = harness.backend.Suspends();

    // Both keys of the two-shell case are queued before the editor runs.
    for (int i = 0; i < c.shells; ++i) harness.Key(kAltJ);
    harness.Run();

    EXPECT_EQ(harness.ScreenSnapshot(), before);
    EXPECT_EQ(harness.CursorCol(), 17);
    EXPECT_EQ(harness.CursorRow(), 9);
    EXPECT_EQ(harness.kit.GetCursorShape(), kit::CursorShape::Block);
    EXPECT_TRUE(harness.kit.MouseHandlerInstalled());
    EXPECT_TRUE(harness.backend.MouseReporting());
    EXPECT_TRUE(harness.kit.MouseVisible());
    EXPECT_FALSE(harness.backend.Suspended());
    EXPECT_EQ(harness.backend.Suspends() - suspendsBefore, c.handOvers);
    EXPECT_EQ(harness.Beeps() - beepsBefore, c.beeps);
    EXPECT_EQ(ChildRuns(), c.childRuns);
    EXPECT_EQ(stores.Reserved(), SwapStore::None);
    EXPECT_FALSE(std::filesystem::exists(harness.PathOf(commands::kShellSwapFile)));
    dos.env["COMSPEC"] = dos.env["SAVED"];
    dos.removable = false;
  }
}

TEST_F(ShellCommandTest, TheChildGetsTheTerminalInItsNormalMode) {
  ASSERT_EQ(harness.Start(), std::nullopt);
  harness.FillPattern();
  DuringShell during;
  dos.onFirstWrite = [&] {
    during.seen = true;
    during.suspended = harness.backend.Suspended();
    during.mouseReporting = harness.backend.MouseReporting();
    during.cursor = harness.kit.GetCursorShape();
    // Assumed blank until one row differs from a full width of spaces.
    during.screenBlank = true;
    for (int row = 1; row <= kit::kScreenHeight; ++row) {
      if (harness.ScreenRowText(row) != std::string(kit::kScreenWidth, ' ')) during.screenBlank = false;
    }
  };
  harness.Key(kAltJ);
  harness.Run();
  ASSERT_TRUE(during.seen);
  EXPECT_TRUE(during.suspended);
  EXPECT_FALSE(during.mouseReporting);
  EXPECT_EQ(during.cursor, harness.editor.StartCursor());
  EXPECT_TRUE(during.screenBlank);
  EXPECT_EQ(ChildRuns(), 1);
}

TEST_F(ShellCommandTest, NothingHappensWhenTheScreenCannotBeSaved) {
  ASSERT_EQ(harness.Start(), std::nullopt);
  harness.FillPattern();
  const std::string before = harness.ScreenSnapshot();
  // Unlike a missing store, this failure is silent: no beep, and the terminal is never suspended.
  harness.kit.FailCreationAfter(0);
  harness.Key(kAltJ);
  harness.Run();
  EXPECT_EQ(harness.ScreenSnapshot(), before);
  EXPECT_EQ(harness.backend.Suspends(), 0);
  EXPECT_EQ(harness.Beeps(), 0);
  EXPECT_EQ(ChildRuns(), 0);
}

}  // namespace
}  // namespace canvaro::environment
