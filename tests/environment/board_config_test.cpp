/*
 * Runs the start-up check LoadBoardConfig against board directories built on disk for one case at
 * a time, then tests the number, switch and message-mark helpers on their own. RunCheck gives the
 * check scripted services from BoardDos, a headless screen and a fake clock, and turns a loaded
 * board, a program exit or a run-time error into one Outcome that the tests compare. Case tables
 * hold the input and the expected result, and a new directory per case keeps the files of one from
 * reaching the next. Files are filled by Record, so the same call gives the bytes expected back.
 */
#include "environment/board_config.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/env_dos.h"
#include "support/temp_dir.h"

namespace canvaro::environment {
namespace {

using platform::Dos;
using test::TempDir;

// The free-space message ends with the program path, so a fixed one keeps that text the same
// wherever the test binary lies.
constexpr char kProgram[] = "/opt/board/canvaro";

// The DOS services with the environment, the free space and the console of
// one case, and an open that answers "access denied" a given number of
// times.
class BoardDos : public test::EnvDos {
 public:
  // Left empty, the question goes to the real service. A set value is answered as it is, -1
  // included, which the table uses for space that cannot be told.
  std::optional<std::int64_t> freeSpace;
  // Counts down over the opens of every name, so denials not used up by one file carry over to the
  // next one opened.
  int deniedOpens = 0;
  std::string console;

  std::int64_t FreeSpace() override { return freeSpace ? *freeSpace : Dos::FreeSpace(); }
  std::string ProgramPath() override { return kProgram; }
  void WriteStdout(const std::string& bytes) override { console += bytes; }
  // Denied opens set the handle to kNoHandle, so the caller is left with no value that could pass
  // for an open file. Once the count is down to 0, names reach the real file system.
  int Open(const std::string& name, std::uint8_t mode, platform::Handle& out) override {
    if (deniedOpens > 0) {
      --deniedOpens;
      out = platform::kNoHandle;
      return platform::dos_error::kAccessDenied;
    }
    return Dos::Open(name, mode, out);
  }
};

// Bytes that tell each record's position apart.
std::string Record(std::size_t size, char seed) {
  // The bytes run seed, seed + 1 and so on, and start again after 97 of them. The content depends
  // on the position and not on the size, so a 3000-byte record begins with exactly the 2016-byte
  // one of the same seed; the rows with longer files rely on this. Seeds 'A' and 'a' make the two
  // board files differ from their first byte on.
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + static_cast<char>(i % 97));
  return bytes;
}

// The board fields are filled only after the load has returned, so they keep their defaults when
// the check stops early.
struct Outcome {
  int exitCode = 0;  // 0 when the check passed; else the exit code or run-time error
  std::string console;
  std::string systemPath;
  int node = 0;
  std::string configName;
  std::string constants;
  std::string config;
  bool suspended = false;  // the terminal handed back for the console lines
};

// Runs the start-up check in `dir` with the services of `dos`.
Outcome RunCheck(BoardDos& dos, const std::string& dir, platform::FakeClock& clock) {
  // The directory has to be set before the load, as a relative NBX, an unset NBX and a CONFIG.NBX
  // in the current directory are all looked up from it.
  test::CurrentDirectoryGuard cwd(dir);
  kit::HeadlessBackend backend;
  kit::Kit kit(backend, clock);
  Outcome outcome;
  try {
    const BoardConfig board = LoadBoardConfig(dos, kit, clock);
    outcome.systemPath = board.systemPath;
    outcome.node = board.node;
    outcome.configName = board.configName;
    outcome.constants.assign(reinterpret_cast<const char*>(board.constants.data()), board.constants.size());
    outcome.config.assign(reinterpret_cast<const char*>(board.config.data()), board.config.size());
    // Checked here because the attribute is promised only for a start-up that passes. A mismatch
    // fails the test but still lets the outcome be returned.
    EXPECT_EQ(kit.TextAttr(), 0x07);
  } catch (const platform::ProgramExit& exit) {
    outcome.exitCode = exit.code;
  } catch (const platform::RuntimeError& error) {
    // Shares the field with the exit codes, so a table tells the two apart by number alone: the
    // rows with a message expect 1, the silent failures 100 or 5.
    outcome.exitCode = error.number;
  }
  // Read after the try block, so that the console text and the suspended state are recorded on the
  // throwing paths too. The backend is declared outside the block and is still alive here.
  outcome.console = dos.console;
  outcome.suspended = backend.Suspended();
  return outcome;
}

// Defined ahead of the messages because objects at namespace scope in one file are initialised
// from top to bottom: Lines reads this mark while kSorry and the texts below it are built, and
// kCases then copies those texts.
const std::string kMark = "\u25A0";
// Puts the mark in front of each line and CR LF behind it. The space after the mark is part of the
// line given, so " System Path Invalid." comes out as mark, space, text, CR LF.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += kMark + line + "\r\n";
  return text;
}
const std::string kSorry =
    Lines({std::string(" Sorry, at least 256K of free disk space is needed to run ") + kProgram});
const std::string kPathInvalid = Lines({" System Path Invalid.", " Please Change NBX Environment Variable."});
const std::string kConfigMissing = Lines({" CONFIG.NBX not found", " Use NBXCFG.EXE to Create it"});
const std::string kConstantMissing = Lines({" CONSTANT.NBX not found", " Use NBXCFG.EXE to Create it"});

// A name may lead through directories, which are created on the way. "bbs/CONFIG.NBX/x" therefore
// makes CONFIG.NBX itself a directory, which is how the rows on directories in a file's place are
// set up.
struct File {
  std::string name;  // relative to the case's directory
  std::size_t size;
};

// Rows are filled by position, so a field added or moved here shifts the meaning of every row.
// Rows that expect a failure leave the path, node and configuration name at "" or 0, and these are
// not compared.
struct Case {
  const char* name;
  std::vector<File> files;
  std::string cwd;                         // where the program starts, relative to the case's directory
  std::map<std::string, std::string> env;  // "@" in a value stands for the case's directory
  std::vector<std::string> args;
  // 256K is 256 * 1024 = 262144 bytes, so the rows try that value, which passes, and 262143, which
  // stops. With {} the real free space counts.
  std::optional<std::int64_t> freeSpace;
  int exitCode;
  std::string console;
  std::string systemPath;  // relative to the case's directory, "@" for it; checked when the check passes
  int node;
  // The rows pin down an order of search: CONFIG.<node> in the system path, then CONFIG.NBX in the
  // current directory, then CONFIG.NBX in the system path. A name found in the current directory
  // comes back bare, without "@", while the system path is absolute even when NBX is unset.
  std::string configName;  // "@" for the case's directory
};

// These are the smallest sizes that load: one byte less in either file ends the check with 100.
const std::vector<File> kBoard = {{"bbs/CONSTANT.NBX", 2016}, {"bbs/CONFIG.NBX", 6144}};
// CONFIG.NBX stays in the list beside the added files, so a row that gets CONFIG.3 also shows that
// the node file is preferred and not merely the only one there.
std::vector<File> Board(std::initializer_list<File> more) {
  std::vector<File> files = kBoard;
  files.insert(files.end(), more);
  return files;
}

// clang-format off
const Case kCases[] = {
    {"free space below 256K stops even without a board", {}, "", {}, {}, 262143, 1, kSorry, "", 0, ""},
    {"free space of exactly 256K passes", kBoard, "", {{"NBX", "@/bbs"}}, {}, 262144, 0, "", "@/bbs/", 1,
     "@/bbs/CONFIG.NBX"},
    {"free space that cannot be told passes", kBoard, "", {{"NBX", "@/bbs"}}, {}, -1, 0, "", "@/bbs/", 1,
     "@/bbs/CONFIG.NBX"},
    {"NBX with a trailing space", kBoard, "", {{"NBX", "@/bbs "}}, {}, {}, 0, "", "@/bbs/", 1, "@/bbs/CONFIG.NBX"},
    {"NBX relative to the current directory", kBoard, "", {{"NBX", "bbs/./"}}, {}, {}, 0, "", "@/bbs/", 1,
     "@/bbs/CONFIG.NBX"},
    {"NBX unset: the current directory", kBoard, "bbs", {}, {}, {}, 0, "", "@/bbs/", 1, "CONFIG.NBX"},
    {"NBX of spaces: the current directory", kBoard, "bbs", {{"NBX", "   "}}, {}, {}, 0, "", "@/bbs/", 1,
     "CONFIG.NBX"},
    {"names match ignoring case", {{"bbs/constant.nbx", 2016}, {"bbs/Config.Nbx", 6144}}, "", {{"NBX", "@/bbs"}}, {},
     {}, 0, "", "@/bbs/", 1, "@/bbs/CONFIG.NBX"},
    {"TASK selects the node file", Board({{"bbs/CONFIG.3", 6144}}), "", {{"NBX", "@/bbs"}, {"TASK", "3"}}, {}, {},
     0, "", "@/bbs/", 3, "@/bbs/CONFIG.3"},
    {"-n7 wins over TASK", Board({{"bbs/CONFIG.3", 6144}, {"bbs/CONFIG.7", 6144}}), "",
     {{"NBX", "@/bbs"}, {"TASK", "3"}}, {"SCREEN.ANS", "-n7"}, {}, 0, "", "@/bbs/", 7, "@/bbs/CONFIG.7"},
    {"-N with nothing after it keeps TASK", Board({{"bbs/CONFIG.4", 6144}}), "", {{"NBX", "@/bbs"}, {"TASK", "4"}},
     {"-N"}, {}, 0, "", "@/bbs/", 4, "@/bbs/CONFIG.4"},
    {"-N and the number apart keeps TASK", Board({{"bbs/CONFIG.4", 6144}}), "", {{"NBX", "@/bbs"}, {"TASK", "4"}},
     {"-N", "5"}, {}, 0, "", "@/bbs/", 4, "@/bbs/CONFIG.4"},
    {"TASK abc is node 1", Board({{"bbs/CONFIG.1", 6144}}), "", {{"NBX", "@/bbs"}, {"TASK", "abc"}}, {}, {}, 0, "",
     "@/bbs/", 1, "@/bbs/CONFIG.1"},
    {"TASK 0 is node 1", Board({{"bbs/CONFIG.1", 6144}}), "", {{"NBX", "@/bbs"}, {"TASK", "0"}}, {}, {}, 0, "",
     "@/bbs/", 1, "@/bbs/CONFIG.1"},
    {"TASK empty is node 1", Board({{"bbs/CONFIG.1", 6144}}), "", {{"NBX", "@/bbs"}, {"TASK", ""}}, {}, {}, 0, "",
     "@/bbs/", 1, "@/bbs/CONFIG.1"},
    {"TASK 300 keeps 8 bits: node 44", Board({{"bbs/CONFIG.44", 6144}}), "", {{"NBX", "@/bbs"}, {"TASK", "300"}}, {},
     {}, 0, "", "@/bbs/", 44, "@/bbs/CONFIG.44"},
    {"TASK 256 leaves 0: node 1", Board({{"bbs/CONFIG.1", 6144}}), "", {{"NBX", "@/bbs"}, {"TASK", "256"}}, {}, {}, 0,
     "", "@/bbs/", 1, "@/bbs/CONFIG.1"},
    {"TASK in hexadecimal", Board({{"bbs/CONFIG.10", 6144}}), "", {{"NBX", "@/bbs"}, {"TASK", " $0a"}}, {}, {}, 0, "",
     "@/bbs/", 10, "@/bbs/CONFIG.10"},
    {"no node file: CONFIG.NBX of the current directory wins", Board({{"CONFIG.NBX", 6144}}), "",
     {{"NBX", "@/bbs"}, {"TASK", "2"}}, {}, {}, 0, "", "@/bbs/", 2, "CONFIG.NBX"},
    {"a node file wins over the current directory", Board({{"CONFIG.NBX", 6144}, {"bbs/CONFIG.2", 6144}}), "",
     {{"NBX", "@/bbs"}, {"TASK", "2"}}, {}, {}, 0, "", "@/bbs/", 2, "@/bbs/CONFIG.2"},
    {"NBX naming a directory that does not exist", {}, "", {{"NBX", "@/nowhere"}}, {}, {}, 1, kPathInvalid, "", 0,
     ""},
    {"NBX naming a file, not a directory", {{"plain", 10}}, "", {{"NBX", "@/plain"}}, {}, {}, 1, kPathInvalid, "", 0,
     ""},
    {"no configuration file", {{"bbs/CONSTANT.NBX", 2016}}, "", {{"NBX", "@/bbs"}}, {}, {}, 1, kConfigMissing, "", 0,
     ""},
    {"no CONSTANT.NBX", {{"bbs/CONFIG.NBX", 6144}}, "", {{"NBX", "@/bbs"}}, {}, {}, 1, kConstantMissing, "", 0, ""},
    {"configuration file one byte short", {{"bbs/CONSTANT.NBX", 2016}, {"bbs/CONFIG.NBX", 6143}}, "",
     {{"NBX", "@/bbs"}}, {}, {}, 100, "", "", 0, ""},
    {"CONSTANT.NBX one byte short", {{"bbs/CONSTANT.NBX", 2015}, {"bbs/CONFIG.NBX", 6144}}, "", {{"NBX", "@/bbs"}},
     {}, {}, 100, "", "", 0, ""},
    {"longer files are accepted", {{"bbs/CONSTANT.NBX", 3000}, {"bbs/CONFIG.NBX", 7000}}, "", {{"NBX", "@/bbs"}}, {},
     {}, 0, "", "@/bbs/", 1, "@/bbs/CONFIG.NBX"},
    {"a directory in place of CONSTANT.NBX is a missing one", {{"bbs/CONFIG.NBX", 6144}, {"bbs/CONSTANT.NBX/x", 1}},
     "", {{"NBX", "@/bbs"}}, {}, {}, 1, kConstantMissing, "", 0, ""},
    {"a directory in place of CONFIG.NBX is a missing one", {{"bbs/CONSTANT.NBX", 2016}, {"bbs/CONFIG.NBX/x", 1}},
     "", {{"NBX", "@/bbs"}}, {}, {}, 1, kConfigMissing, "", 0, ""},
};
// clang-format on

std::string Expand(const std::string& text, const std::string& root) {
  // Works through the text once, so an "@" within the root itself is not expanded again. With the
  // root /tmp/t, "@/bbs " becomes "/tmp/t/bbs ", its trailing space kept for the check to deal
  // with.
  std::string out;
  for (char c : text) out += c == '@' ? root : std::string(1, c);
  return out;
}

TEST(LoadBoardConfigTest, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const File& f : c.files) {
      std::filesystem::create_directories(std::filesystem::path(dir.Path(f.name)).parent_path());
      // Upper-cased only to choose the seed; the file keeps the spelling of the row. Without this,
      // "bbs/Config.Nbx" would be filled from 'A' and the comparison of the configuration record
      // would fail.
      std::string upper = f.name;
      // toupper is defined only for unsigned char values and EOF, hence the cast before the call.
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      dir.Write(f.name, Record(f.size, upper.find("CONFIG") != std::string::npos ? 'a' : 'A'));
    }
    BoardDos dos;
    // The expected messages begin with the UTF-8 mark, so the locale is set to match. The row's
    // own variables come after it and could override it.
    dos.env = {{"LANG", "C.UTF-8"}};
    for (const auto& [name, value] : c.env) dos.env[name] = Expand(value, dir.path());
    dos.SetArgs(c.args);
    dos.freeSpace = c.freeSpace;
    platform::FakeClock clock;
    const Outcome outcome = RunCheck(dos, c.cwd.empty() ? dir.path() : dir.Path(c.cwd), clock);

    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(outcome.console, c.console);
    // The terminal is handed back just for the stops that print something, which all have exit
    // code 1. Code 100 leaves it with the kit and the console empty.
    EXPECT_EQ(outcome.suspended, c.exitCode == 1);
    if (c.exitCode != 0) continue;
    EXPECT_EQ(outcome.systemPath, Expand(c.systemPath, dir.path()));
    EXPECT_EQ(outcome.node, c.node);
    EXPECT_EQ(outcome.configName, Expand(c.configName, dir.path()));
    // The first record of each file, nothing more.
    EXPECT_TRUE(outcome.constants == Record(kConstantsRecordSize, 'A'))
        << "constants record of " << outcome.constants.size();
    // Compared inside EXPECT_TRUE, so a failure prints the size and not thousands of raw bytes.
    // The row with a 7000-byte file passes only if reading stops after one record.
    EXPECT_TRUE(outcome.config == Record(kConfigRecordSize, 'a'))
        << "configuration record of " << outcome.config.size();
  }
}

// Each denied open costs a wait of 500 ms, up to ten waits: 2 denials sleep 1000 ms, and 10 sleep
// 5000 ms before the eleventh try succeeds. With 11 denials that last try fails as well, and the
// check ends with error 5 without sleeping again, so 1000 denials give the same result.
TEST(LoadBoardConfigTest, AccessDeniedIsTriedAgainForAFewSeconds) {
  struct RetryCase {
    int deniedOpens;
    int exitCode;
    std::uint64_t sleptMs;
  };
  const RetryCase cases[] = {
      {0, 0, 0}, {2, 0, 1000}, {10, 0, 5000}, {11, 5, 5000}, {1000, 5, 5000},
  };
  for (const RetryCase& c : cases) {
    SCOPED_TRACE(c.deniedOpens);
    TempDir dir;
    dir.Write("CONSTANT.NBX", Record(2016, 'A'));
    dir.Write("CONFIG.NBX", Record(6144, 'a'));
    BoardDos dos;
    dos.deniedOpens = c.deniedOpens;
    platform::FakeClock clock;
    const Outcome outcome = RunCheck(dos, dir.path(), clock);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(clock.Slept(), c.sleptMs);
    // Running out of tries is reported through the error number alone, with no message line.
    EXPECT_EQ(outcome.console, "");
  }
}

// A FIFO in a board file's place, with a writer holding it open: opened
// without waiting and looked at on the descriptor, it is a missing board
// file, even with a whole record waiting in it (a FIFO whose writer never
// writes would otherwise hold the start-up up for ever).
TEST(LoadBoardConfigTest, AFifoInPlaceOfABoardFileIsAMissingOne) {
  struct FifoCase {
    const char* fifo;
    // With a whole record waiting, a plain read would succeed, so these rows show that the kind of
    // file decides and not its content. With 0 bytes, a read that waits would never return.
    std::size_t waiting;  // bytes the writer has put in it
    std::string console;
  };
  const FifoCase cases[] = {
      {"CONFIG.NBX", 6144, kConfigMissing},
      {"CONSTANT.NBX", 2016, kConstantMissing},
      {"CONSTANT.NBX", 0, kConstantMissing},
  };
  for (const FifoCase& c : cases) {
    SCOPED_TRACE(std::string(c.fifo) + " with " + std::to_string(c.waiting) + " bytes waiting");
    TempDir dir;
    for (const auto& [name, size] : {std::pair{"CONSTANT.NBX", 2016}, std::pair{"CONFIG.NBX", 6144}}) {
      // The other file is an ordinary, complete one, so the message can only be about the FIFO.
      if (std::string(name) == c.fifo) continue;
      dir.Write(name, Record(static_cast<std::size_t>(size), std::string(name) == "CONFIG.NBX" ? 'a' : 'A'));
    }
    ASSERT_EQ(mkfifo(dir.Path(c.fifo).c_str(), 0600), 0);
    // Read and write: the writer's end that never waits for a reader.
    const int writer = open(dir.Path(c.fifo).c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string waiting(c.waiting, 'x');
    // The writer does not block, so a pipe with too little room gives a short count or an error
    // here instead of hanging the test. Writing 0 bytes returns 0 and passes too.
    ASSERT_EQ(write(writer, waiting.data(), waiting.size()), static_cast<ssize_t>(waiting.size()));
    BoardDos dos;
    platform::FakeClock clock;
    const Outcome outcome = RunCheck(dos, dir.path(), clock);
    // Closed only after the check has run: a FIFO drops its waiting bytes once its last descriptor
    // is closed, and the check would then meet an empty one.
    close(writer);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.console, c.console);
    EXPECT_TRUE(outcome.suspended);
  }
}

TEST(LoadBoardConfigTest, ClearsTheConsoleInLightGrey) {
  TempDir dir;
  dir.Write("CONSTANT.NBX", Record(2016, 'A'));
  dir.Write("CONFIG.NBX", Record(6144, 'a'));
  // Set up by hand instead of through RunCheck, because the screen has to be written to before the
  // load and looked at after it.
  test::CurrentDirectoryGuard cwd(dir.path());
  BoardDos dos;
  platform::FakeClock clock;
  kit::HeadlessBackend backend;
  kit::Kit kit(backend, clock);
  // A different attribute and some text come first; on an untouched screen the loop below could
  // pass without any clearing.
  kit.SetTextAttr(0x1E);
  kit.Write("xyz");
  LoadBoardConfig(dos, kit, clock);
  EXPECT_EQ(kit.TextAttr(), 0x07);
  // Rows and columns count from 1, and ScreenCell takes the column first. ASSERT stops at the
  // first wrong cell, so one fault does not report the whole screen.
  for (int row = 1; row <= kit.ScreenHeight(); ++row) {
    for (int col = 1; col <= kit.ScreenWidth(); ++col) {
      ASSERT_EQ(kit.ScreenCell(col, row).ch, ' ') << col << "," << row;
      ASSERT_EQ(kit.ScreenCell(col, row).attr, 0x07) << col << "," << row;
    }
  }
}

// A number may have leading spaces, one sign and a $ for hexadecimal, but nothing after its
// digits: "7 " and "7x" both fail. The node is the low 8 bits, with 0 and failed conversions
// turned into 1. So 300 - 256 = 44, -16 gives 256 - 16 = 240, and 512 leaves 0 and becomes 1.
TEST(BoardNumbersTest, ConvertNumberAndNode) {
  struct NumberCase {
    const char* text;
    // Empty when the text is no number or does not fit. Hexadecimal may use all 32 bits, so
    // $FFFFFFFF is -1, while decimal 2147483648 is already too large.
    std::optional<std::int32_t> value;
    int node;
  };
  const NumberCase cases[] = {
      {"7", 7, 7},
      {"  +7", 7, 7},
      {"-1", -1, 255},
      {"$FF", 255, 255},
      {"$ff", 255, 255},
      {"-$10", -16, 240},
      {"300", 300, 44},
      {"256", 256, 1},
      {"512", 512, 1},
      {"0", 0, 1},
      {"2147483647", 2147483647, 255},
      {"-2147483648", -2147483647 - 1, 1},
      {"2147483648", std::nullopt, 1},
      {"$FFFFFFFF", -1, 255},
      {"$100000000", std::nullopt, 1},
      {"", std::nullopt, 1},
      {"   ", std::nullopt, 1},
      {"abc", std::nullopt, 1},
      {"7 ", std::nullopt, 1},
      {"7x", std::nullopt, 1},
      {"+", std::nullopt, 1},
      {"$", std::nullopt, 1},
      {"$G", std::nullopt, 1},
      {"1A", std::nullopt, 1},
      {"--1", std::nullopt, 1},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(ConvertNumber(c.text), c.value) << "\"" << c.text << "\"";
    EXPECT_EQ(NodeFromNumber(ConvertNumber(c.text)), c.node) << "\"" << c.text << "\"";
  }
}

// The switch matches in either case, only at the start of an argument, and the first match wins.
// Its value is the rest of that same argument with its case kept. An absent switch and one with
// nothing behind it both give "", so a caller cannot tell them apart.
TEST(BoardNumbersTest, FindSwitch) {
  struct SwitchCase {
    std::vector<std::string> args;
    std::string found;
  };
  const SwitchCase cases[] = {
      {{}, ""},          {{"-N5"}, "5"},        {{"-n12"}, "12"}, {{"screen.ans", "-nAbc"}, "Abc"},
      {{"-N", "5"}, ""}, {{"-n3", "-N4"}, "3"}, {{"x-N5"}, ""},
  };
  for (const SwitchCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(FindSwitch(c.args, "-N"), c.found) << shown;
  }
}

// LC_ALL goes before LC_CTYPE, and LC_CTYPE before LANG. A character set named in the deciding
// variable selects the mark: UTF-8, also spelt utf8 or followed by @euro, gives the three-byte
// kMark, and another set gives the single byte. A locale naming no set, such as C, counts as
// UTF-8.
TEST(BoardNumbersTest, MessageMarkFollowsTheLocale) {
  struct MarkCase {
    std::map<std::string, std::string> env;
    std::string mark;
  };
  const std::string byte(1, static_cast<char>(0xFE));
  const MarkCase cases[] = {
      {{}, kMark},
      {{{"LANG", "en_GB.UTF-8"}}, kMark},
      {{{"LANG", "de_DE.utf8@euro"}}, kMark},
      {{{"LANG", "C"}}, kMark},
      {{{"LANG", "en_US.ISO-8859-1"}}, byte},
      {{{"LANG", "en_US.UTF-8"}, {"LC_CTYPE", "en_US.CP437"}}, byte},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LC_CTYPE", "en_US.CP437"}}, kMark},
  };
  for (const MarkCase& c : cases) {
    BoardDos dos;
    dos.env = c.env;
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    EXPECT_EQ(MessageMark(dos), c.mark) << shown;
  }
}

}  // namespace
}  // namespace canvaro::environment
