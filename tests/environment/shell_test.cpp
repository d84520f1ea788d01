/*
 * Runs SwapExec with real child processes in a temporary directory and checks its result code, its
 * messages and its effect on the program image. Each SwapMachine supplies the image, the DOS
 * services and the chosen stores; children report back through small files such as marker. The
 * recurring pattern is to take a snapshot, run a command, then compare the snapshot and make sure
 * that no store is reserved and no swap file is left. The remaining tests cover the stage hook,
 * keyboard signals and the fatal exit when the image cannot be read back.
 */
#include "environment/shell.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "environment/swap_machine.h"

namespace canvaro::environment {
namespace {

using test::SwapMachine;

constexpr std::size_t kImage = 100000;
// The messages of a complete trip through the swap file, in order. The tables below copy this
// string while they are initialised, so it must stay defined above them.
const std::string kAllMessages = std::string(kSwappingOut) + kSwappedOut + kSwappingIn + kSwappedIn;

// Standard error without the cursor save and restore that go to a terminal.
std::string Messages(std::string text) {
  // Each sequence is split into two literals because a hex escape takes every hex digit that
  // follows: written as one, the digit 7 or 8 would become part of the escape.
  for (const char* control : {"\x1b"
                              "7",
                              "\x1b"
                              "8"}) {
    for (std::size_t at; (at = text.find(control)) != std::string::npos;) text.erase(at, 2);
  }
  return text;
}

struct StoreCase {
  const char* name;
  std::optional<std::uint32_t> extendedKb, expandedKb;
  // True when the child should find the swap file in the directory, which also means that it
  // leaves a file named seen with the size.
  bool swapFileWhileRunning;
  std::string messages;
};

// 1024 KB holds the 100000-byte image with plenty to spare, so the memory rows never fall back to
// the file, and they expect no messages.
const StoreCase kStores[] = {
    {"extended memory", 1024, {}, false, ""},
    {"expanded memory", {}, 1024, false, ""},
    {"swap file", {}, {}, true, kAllMessages},
};

TEST(SwapExecTest, RunsTheCommandAndBringsTheImageBack) {
  for (const StoreCase& c : kStores) {
    SCOPED_TRACE(c.name);
    SwapMachine m(c.extendedKb, c.expandedKb, kImage);
    const std::string before = m.Snapshot();
    // The child sees the swap file (and its size) only when that is the store.
    const std::uint16_t result = SwapExec(
        m.stores, "echo ran > marker; if test -f 'Canvaro.$$$'; then stat -c %s 'Canvaro.$$$' > seen; fi",
        true, {}, "Canvaro.$$$");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(test::ReadWholeFile(m.dir.Path("marker")), "ran\n");
    EXPECT_EQ(std::filesystem::exists(m.dir.Path("seen")), c.swapFileWhileRunning);
    if (c.swapFileWhileRunning) {
      // The size read by the child equals the whole image, so writing out must be finished before
      // the child starts.
      EXPECT_EQ(test::ReadWholeFile(m.dir.Path("seen")), std::to_string(kImage) + "\n");
    }
    EXPECT_EQ(m.Snapshot(), before);
    EXPECT_EQ(m.stores.Reserved(), SwapStore::None);
    EXPECT_FALSE(std::filesystem::exists(m.SwapFile()));
    EXPECT_EQ(Messages(m.dos.errors), c.messages);
  }
}

TEST(SwapExecTest, TwoShellsInARow) {
  for (const StoreCase& c : kStores) {
    SCOPED_TRACE(c.name);
    SwapMachine m(c.extendedKb, c.expandedKb, kImage);
    const std::string before = m.Snapshot();
    EXPECT_EQ(SwapExec(m.stores, "echo one >> marker", true, {}, "Canvaro.$$$"), 0);
    // The image changes between the shells: the second swaps what is there now.
    m.Grow(40000);
    const std::string between = m.Snapshot();
    // Guards the last comparison: if the image had not changed, bringing back the first shell's
    // copy would pass unnoticed.
    ASSERT_NE(between, before);
    EXPECT_EQ(SwapExec(m.stores, "echo two >> marker", true, {}, "Canvaro.$$$"), 0);
    EXPECT_EQ(test::ReadWholeFile(m.dir.Path("marker")), "one\ntwo\n");
    EXPECT_EQ(m.Snapshot(), between);
    EXPECT_EQ(m.stores.Reserved(), SwapStore::None);
    EXPECT_FALSE(std::filesystem::exists(m.SwapFile()));
  }
}

TEST(SwapExecTest, AMemoryStoreSilencesTheMessagesForTheRestOfTheRun) {
  // 98 KB of extended memory take the first image but not the grown one, so
  // the second shell falls back to the swap file.
  SwapMachine m(98, {}, kImage);
  EXPECT_EQ(SwapExec(m.stores, "true", true, {}, "Canvaro.$$$"), 0);
  // The image is now 140000 bytes, about 137 KB, against 98 KB of extended memory.
  m.Grow(40000);
  EXPECT_EQ(SwapExec(m.stores, "test -f 'Canvaro.$$$' && echo file > marker", true, {}, "Canvaro.$$$"), 0);
  EXPECT_EQ(test::ReadWholeFile(m.dir.Path("marker")), "file\n");
  // Compared without Messages(), so not even the cursor save and restore may have been written.
  EXPECT_EQ(m.dos.errors, "");
}

// One way for SwapExec to succeed or fail. Whatever the result, the image must be unchanged and
// the store given back.
struct ResultCase {
  const char* name;
  std::optional<std::string> comspec;  // nullopt: unset
  std::optional<std::string> shell;
  bool removable;
  bool failWrites;
  std::uint16_t result;
  bool childRan;
  std::string messages;
};

// When writing out fails, the first message is followed directly by the last: the child is not
// started and nothing is read back.
const std::string kOutOnly = std::string(kSwappingOut) + kSwappedIn;

// A missing program gives 2 and a directory gives 5, yet both show all the messages, because the
// image is already out when the start fails. With no store the call ends before any message.
const ResultCase kResults[] = {
    {"COMSPEC runs", "/bin/sh", {}, false, false, 0, true, kAllMessages},
    {"COMSPEC unset: SHELL", {}, "/bin/sh", false, false, 0, true, kAllMessages},
    {"COMSPEC and SHELL unset: /bin/sh", {}, {}, false, false, 0, true, kAllMessages},
    {"COMSPEC names a missing program",
     "/nonexistent/command-interpreter",
     {},
     false,
     false,
     2,
     false,
     kAllMessages},
    {"COMSPEC names a directory", "/", {}, false, false, 5, false, kAllMessages},
    {"the image cannot be written out", "/bin/sh", {}, false, true, 1, false, kOutOnly},
    {"no store: a removable drive", "/bin/sh", {}, true, false, kNoSwapStore, false, ""},
};

TEST(SwapExecTest, ResultCodes) {
  for (const ResultCase& c : kResults) {
    SCOPED_TRACE(c.name);
    SwapMachine m({}, {}, kImage);
    // SwapMachine sets COMSPEC itself, so it must be erased for the rows that want it unset.
    m.dos.env.erase("COMSPEC");
    if (c.comspec) m.dos.env["COMSPEC"] = *c.comspec;
    if (c.shell) m.dos.env["SHELL"] = *c.shell;
    m.dos.removable = c.removable;
    m.dos.failWrites = c.failWrites;
    const std::string before = m.Snapshot();
    EXPECT_EQ(SwapExec(m.stores, "echo ran > marker", true, {}, "Canvaro.$$$"), c.result);
    EXPECT_EQ(std::filesystem::exists(m.dir.Path("marker")), c.childRan);
    EXPECT_EQ(m.Snapshot(), before);
    EXPECT_EQ(m.stores.Reserved(), SwapStore::None);
    EXPECT_FALSE(std::filesystem::exists(m.SwapFile()));
    EXPECT_EQ(Messages(m.dos.errors), c.messages);
  }
}

// With the third argument false, the command's first word is the program itself. Repeated spaces
// between words do no harm, a bare name such as touch is found, and an unknown program gives 2, as
// a missing interpreter does.
TEST(SwapExecTest, AProgramWithoutTheInterpreter) {
  SwapMachine m({}, {}, kImage);
  EXPECT_EQ(SwapExec(m.stores, "/bin/sh  -c  true", false, {}, "Canvaro.$$$"), 0);
  EXPECT_EQ(SwapExec(m.stores, "touch made", false, {}, "Canvaro.$$$"), 0);
  EXPECT_TRUE(std::filesystem::exists(m.dir.Path("made")));
  EXPECT_EQ(SwapExec(m.stores, "no-such-program-anywhere x", false, {}, "Canvaro.$$$"), 2);
}

TEST(SwapExecTest, TheHookHearsEachStage) {
  struct HookCase {
    std::string command;
    std::string comspec;
    std::vector<std::pair<int, int>> stages;
  };
  // 4 MB of program memory from the image start make 0xFFFF paragraphs at
  // most: (0xFFFF - 241) / 64 kilobytes for an interpreter.
  const int k = (0xFFFF - 241) / 64;
  // k is 65294 / 64, rounded down to 1020. Stages 0 and 3 frame every run. An empty command, which
  // starts the interpreter alone, reports stage 1 with k; a given command reports stage 2 instead.
  // When the interpreter alone cannot be started, stage 2 follows stage 1.
  const HookCase cases[] = {
      {"", "/bin/true", {{0, 0}, {1, k}, {3, 0}}},
      {"true", "/bin/sh", {{0, 0}, {2, 0}, {3, 0}}},
      {"", "/nonexistent/sh", {{0, 0}, {1, k}, {2, 0}, {3, 0}}},
  };
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.command + " via " + c.comspec);
    SwapMachine m({}, {}, kImage);
    m.dos.env["COMSPEC"] = c.comspec;
    std::vector<std::pair<int, int>> heard;
    SwapExec(
        m.stores, c.command, true,
        [&](std::uint8_t stage, std::uint16_t value) { heard.emplace_back(stage, value); }, "Canvaro.$$$");
    EXPECT_EQ(heard, c.stages);
  }
}

// The expected result is 0 although the child dies from its own signal, so the code does not
// report that kind of end.
TEST(SwapExecTest, KeyboardInterruptsAreIgnoredWhileTheChildRuns) {
  SwapMachine m({}, {}, kImage);
  struct sigaction before {};
  // A null new action just reads the current handling, for comparison after the call.
  sigaction(SIGINT, nullptr, &before);
  // The child interrupts the editor (which must survive), then itself (which
  // must end it: the child has the default handling).
  EXPECT_EQ(
      SwapExec(m.stores,
               "kill -INT $PPID; kill -QUIT $PPID; echo survived > marker; kill -INT $$; echo no > after",
               true, {}, "Canvaro.$$$"),
      0);
  EXPECT_EQ(test::ReadWholeFile(m.dir.Path("marker")), "survived\n");
  // The file would exist if the child had inherited the ignored interrupt and lived past its own
  // kill.
  EXPECT_FALSE(std::filesystem::exists(m.dir.Path("after")));
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, before.sa_handler);
}

// Writing out works here and only the reads fail, so the program is left without its image and
// must exit. The machine is built inside the checked statement, so it belongs to the process that
// dies.
TEST(SwapExecDeathTest, AnImageThatCannotComeBackEndsTheProgramWithCode1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SwapMachine m({}, {}, kImage);
        m.dos.failReads = true;
        SwapExec(m.stores, "true", true, {}, "Canvaro.$$$");
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace canvaro::environment
