/*
 * Tests the helpers for path and number text, for retried opens and reads, for telling files from
 * devices, and for reading lines that end at a carriage return. Tables of input and expected
 * result drive most tests, with real files, FIFOs and a socket in a temporary directory.
 * DenyingDos stands between the retry helpers and the real service to refuse a set number of calls
 * and count the attempts. The line reader is driven past the end of its data, so that what it
 * answers there is tested too.
 */
#include "environment/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace canvaro::environment {
namespace {

using platform::Dos;
using platform::Handle;
using test::TempDir;

// Despite the name, a "/" is added. An empty path stays empty, since "/" would turn it into the
// root. Text is limited to 255 characters: 254 leave room for the separator, while 255 come back
// unchanged.
TEST(TextHelpersTest, AddBackslash) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"/work", "/work/"},
      {"/work/", "/work/"},
      {"/", "/"},
      {"C:", "C:/"},
      {std::string(254, 'a'), std::string(254, 'a') + "/"},
      {std::string(255, 'a'), std::string(255, 'a')},
  };
  for (const auto& [path, expected] : cases) {
    std::string changed = path;
    AddBackslash(changed);
    EXPECT_EQ(changed, expected) << "\"" << path << "\"";
    // The copying form has to agree with the one that changes its argument in place, so both run
    // on each row.
    EXPECT_EQ(WithBackslash(path), expected) << "\"" << path << "\"";
  }
}

TEST(TextHelpersTest, NumberText) {
  // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int
  // before the minus is applied.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-5, "-5"}, {1000, "1000"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
  for (auto [number, text] : cases) EXPECT_EQ(NumberText(number), text) << number;
}

// The width is exact, so longer text is cut and keeps its beginning even when padded on the left:
// "123" at width 2 becomes "12". Results stop at 255 characters, so "x" padded to 300 gets 254
// spaces.
TEST(TextHelpersTest, PadAndTrim) {
  enum class Op { PadLeft, PadRight, TrimTrailing };
  struct Case {
    Op op;
    std::string text;
    char fill;
    // Not used by TrimTrailing, whose rows leave it at 0.
    std::size_t width;
    std::string result;
  };
  const Case cases[] = {
      {Op::PadLeft, "7", ' ', 2, " 7"},
      {Op::PadLeft, "123", ' ', 2, "12"},
      {Op::PadLeft, "12", ' ', 2, "12"},
      {Op::PadLeft, "", '0', 3, "000"},
      {Op::PadLeft, "abc", ' ', 0, ""},
      {Op::PadRight, "ab", '.', 4, "ab.."},
      {Op::PadRight, "abcdef", '.', 4, "abcd"},
      {Op::PadRight, "abcd", '.', 4, "abcd"},
      {Op::PadRight, "", ' ', 80, std::string(80, ' ')},
      {Op::PadRight, "x", ' ', 300, "x" + std::string(254, ' ')},
      {Op::TrimTrailing, "   ", ' ', 0, ""},
      {Op::TrimTrailing, "a b  ", ' ', 0, "a b"},
      {Op::TrimTrailing, "  a", ' ', 0, "  a"},
      {Op::TrimTrailing, "", ' ', 0, ""},
      {Op::TrimTrailing, "ab..", '.', 0, "ab"},
  };
  for (const Case& c : cases) {
    std::string got;
    switch (c.op) {
      case Op::PadLeft:
        got = PadLeft(c.text, c.fill, c.width);
        break;
      case Op::PadRight:
        got = PadRight(c.text, c.fill, c.width);
        break;
      case Op::TrimTrailing:
        got = TrimTrailing(c.text, c.fill);
        break;
    }
    EXPECT_EQ(got, c.result) << "op " << static_cast<int>(c.op) << " \"" << c.text << "\" '" << c.fill << "' "
                             << c.width;
  }
}

// Answers "access denied" to the first `denials` opens or reads, then lets
// the real service answer.
class DenyingDos : public Dos {
 public:
  // Opens and reads are counted apart, so one object with a single denial count can test OpenRetry
  // first and ReadRetry after it.
  explicit DenyingDos(int denials) : denials_(denials) {}
  int Open(const std::string& name, std::uint8_t mode, Handle& out) override {
    // Counted before the comparison, so the calls 1 to denials are refused and the next one goes
    // through. Refused calls are part of the count, which makes it the number of attempts.
    ++opens;
    if (opens <= denials_) return platform::dos_error::kAccessDenied;
    return Dos::Open(name, mode, out);
  }
  int Read(Handle h, void* buffer, std::size_t count, std::size_t& got) override {
    ++reads;
    if (reads <= denials_) return platform::dos_error::kAccessDenied;
    return Dos::Read(h, buffer, count, got);
  }
  int opens = 0;
  int reads = 0;

 private:
  int denials_;
};

// The limit is 150 attempts, the first included. With 149 denials the last attempt succeeds; with
// 150 it is refused and no further one follows, so 500 denials also stop at 150.
TEST(RetryTest, OpenAndReadRetryWhileAccessIsDenied) {
  TempDir dir;
  const std::string name = dir.Write("codes.nbx", "abc");
  struct Case {
    int denials;
    bool ok;
    int attempts;
  };
  const Case cases[] = {{0, true, 1}, {149, true, 150}, {150, false, 150}, {500, false, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.denials);
    DenyingDos dos(c.denials);
    TextFile file;
    PrepareFile(file, name);
    EXPECT_EQ(OpenRetry(dos, file, 1), c.ok);
    EXPECT_EQ(dos.opens, c.attempts);
    // A success leaves no error behind even after 149 refusals, while giving up leaves the last
    // refusal for the caller to find.
    EXPECT_EQ(file.pendingError, c.ok ? 0 : platform::dos_error::kAccessDenied);
    if (!c.ok) continue;

    // Opened through a service that refuses nothing, so the denials left in dos apply to the reads
    // alone.
    Dos plain;
    TextFile reading;
    PrepareFile(reading, name);
    ASSERT_TRUE(OpenRetry(plain, reading, 1));
    char buf[8] = {};
    std::size_t records = 0;
    // With records of 1 byte the count is in bytes: 8 are asked for, the file has 3, and the short
    // read still counts as a success.
    EXPECT_TRUE(ReadRetry(dos, reading, buf, sizeof buf, records));
    EXPECT_EQ(records, 3u);
    EXPECT_EQ(dos.reads, c.attempts);
    plain.Close(reading.handle);
    dos.Close(file.handle);
  }
}

// A missing file fails at the first attempt, as waiting is of use only for access that may be
// granted later.
TEST(RetryTest, OtherErrorsAreNotRetried) {
  TempDir dir;
  DenyingDos dos(0);
  TextFile file;
  PrepareFile(file, dir.Path("missing"));
  EXPECT_FALSE(OpenRetry(dos, file, 1));
  EXPECT_EQ(dos.opens, 1);
  EXPECT_EQ(file.pendingError, platform::dos_error::kFileNotFound);
}

// 300 bytes in records of 128 make 2 whole ones and 44 bytes over. Asking for 4 needs the full
// 512-byte buffer, and the incomplete third record is left out of the count without making the
// read fail.
TEST(RetryTest, ReadCountsWholeRecords) {
  TempDir dir;
  Dos dos;
  TextFile file;
  PrepareFile(file, dir.Write("records", std::string(300, 'r')));
  ASSERT_TRUE(OpenRetry(dos, file, 128));
  char buf[512];
  std::size_t records = 0;
  EXPECT_TRUE(ReadRetry(dos, file, buf, 4, records));
  EXPECT_EQ(records, 2u);
  dos.Close(file.handle);
}

TEST(ExistenceTest, FileExists) {
  TempDir dir;
  dir.Write("pic.ans", "");
  dir.Write(".hidden", "");
  dir.Write("locked.txt", "");
  // Takes the write permission away, so a probe that opened the file for writing could fail on it
  // when not run as root.
  chmod(dir.Path("locked.txt").c_str(), 0444);
  dir.MakeDir("sub");
  dir.MakeFifo("pipe");
  Dos dos;
  const std::pair<std::string, bool> cases[] = {
      {dir.Path("pic.ans"), true},    {dir.Path("PIC.ANS"), true},  {dir.Path(".hidden"), true},
      {dir.Path("locked.txt"), true}, {dir.Path("sub"), false},     {dir.Path("pipe"), false},
      {dir.Path("missing"), false},   {dir.Path("*.ans"), true},    {dir.Path("*.A??"), true},
      {dir.Path("*.zzz"), false},     {dir.Path("nodir/x"), false}, {"", false},
      {"/dev/null", false},
  };
  for (const auto& [name, exists] : cases) EXPECT_EQ(FileExists(dos, name), exists) << name;
}

TEST(ExistenceTest, IsDevice) {
  TempDir dir;
  dir.Write("pic.ans", "");
  dir.MakeDir("sub");
  dir.MakeFifo("pipe");  // nobody writes to it: the probe must not wait
  const std::string socketPath = dir.Path("sock");
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure starts zeroed and one byte is held back, so the path stays terminated even if it
  // has to be cut to fit.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  // Binding is what creates the socket's entry in the directory; without it there would be no name
  // to probe.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  Dos dos;
  const std::pair<std::string, bool> cases[] = {
      {"/dev/null", true},          {dir.Path("pipe"), true}, {dir.Path("PIPE"), true},     {socketPath, true},
      {dir.Path("pic.ans"), false}, {dir.Path("sub"), false}, {dir.Path("missing"), false}, {"", false},
  };
  for (const auto& [name, device] : cases) EXPECT_EQ(IsDevice(dos, name), device) << name;
  close(sock);
}

// ReadLine results, in order: the line and whether that call found data.
using Lines = std::vector<std::pair<std::string, bool>>;

// Makes a fixed number of calls instead of stopping at the end, so calls past the end can be
// checked. The line is read in a statement of its own because LineWasRead tells about the latest
// ReadLine, and the order in which arguments of one call are evaluated is not fixed.
Lines ReadAll(LineReader& reader, std::size_t calls) {
  Lines lines;
  for (std::size_t i = 0; i < calls; ++i) {
    std::string line = reader.ReadLine();
    lines.emplace_back(std::move(line), reader.LineWasRead());
  }
  return lines;
}

// A CR ends a line, LF and SUB are dropped wherever they stand, and a line of more than 255
// characters is handed out in pieces: 300 give 255 and 45. A zero byte inside a line is kept, but
// one alone after the last CR makes no further line.
TEST(LineReaderTest, LinesEndAtCarriageReturn) {
  struct Case {
    const char* label;
    std::string bytes;
    // Tells whether the file held any bytes, not whether a line follows: two LFs give true here
    // and then no line.
    bool readAfterOpen;
    Lines lines;
  };
  // 2000 characters come out as 7 pieces of 255, which is 1785, and one of 215. After them come a
  // CR and 46 characters, which puts the next CR at offset 2047 and its LF at 2048, so the pair is
  // split at a multiple of 2048.
  const std::string x2000(2000, 'x');
  const Case cases[] = {
      {"A CR LF B", "A\r\nB", true, {{"A", true}, {"B", true}, {"", false}}},
      {"CR CR", "\r\r", true, {{"", true}, {"", true}, {"", false}}},
      {"empty file", "", false, {{"", false}, {"", false}}},
      {"300 characters",
       std::string(300, 'c'),
       true,
       {{std::string(255, 'c'), true}, {std::string(45, 'c'), true}, {"", false}}},
      {"LF and SUB skipped",
       "\n\x1a"
       "A\x1a"
       "B\n\r\x1a",
       true,
       {{"AB", true}, {"", false}}},
      {"only LF", "\n\n", true, {{"", false}}},
      {"zero byte inside", std::string("A\0B\r", 4), true, {{std::string("A\0B", 3), true}, {"", false}}},
      {"zero byte last", std::string("A\r\0", 3), true, {{"A", true}, {"", false}}},
      {"CR LF across the buffer end",
       x2000 + "\r" + std::string(46, 'y') + "\r\nZ\r",
       true,
       {{std::string(255, 'x'), true},
        {std::string(255, 'x'), true},
        {std::string(255, 'x'), true},
        {std::string(255, 'x'), true},
        {std::string(255, 'x'), true},
        {std::string(255, 'x'), true},
        {std::string(255, 'x'), true},
        {std::string(215, 'x'), true},
        {std::string(46, 'y'), true},
        {"Z", true},
        {"", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    Dos dos;
    LineReader reader(dos);
    ASSERT_TRUE(reader.Open(dir.Write("codes.nbx", c.bytes)));
    EXPECT_EQ(reader.LineWasRead(), c.readAfterOpen);
    // The number of expected lines sets the number of calls, so each row ends with an entry for a
    // call that finds nothing.
    EXPECT_EQ(ReadAll(reader, c.lines.size()), c.lines);
    EXPECT_TRUE(reader.Close());
    // A second Close reports false, since the first has already given the file up.
    EXPECT_FALSE(reader.Close());
  }
}

// A failed open leaves the reader usable: reading gives an empty line marked as not read, and Free
// is called with no file open.
TEST(LineReaderTest, MissingFileDoesNotOpen) {
  TempDir dir;
  Dos dos;
  LineReader reader(dos);
  EXPECT_FALSE(reader.Open(dir.Path("Codes.NBX")));
  EXPECT_FALSE(reader.LineWasRead());
  EXPECT_EQ(ReadAll(reader, 1), (Lines{{"", false}}));
  reader.Free();
}

TEST(LineReaderTest, NameIsFoundIgnoringCase) {
  TempDir dir;
  dir.Write("codes.nbx", "one\r");
  Dos dos;
  LineReader reader(dos);
  ASSERT_TRUE(reader.Open(dir.Path("Codes.NBX")));
  EXPECT_EQ(ReadAll(reader, 2), (Lines{{"one", true}, {"", false}}));
}

}  // namespace
}  // namespace canvaro::environment
