// Failures of real calls on real names, in words: the DOS error of each
// stays as it was, and the errno behind it says what happened.

#include "platform/error_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/dos.h"
#include "support/temp_dir.h"

namespace canvaro::platform {
namespace {

using test::TempDir;

// The cases make the calls fail on a real file system. The error a call returns goes back into
// FailureFor on the same Dos, and FailureText turns the result into words.
TEST(FailureText, RealFailuresSayWhatHappened) {
  TempDir dir;
  // The two links name each other, so following either one goes round until the system gives up.
  // Their targets are relative and are looked up in the links' own directory.
  std::filesystem::create_symlink("loop-b", dir.Path("loop-a"));
  std::filesystem::create_symlink("loop-a", dir.Path("loop-b"));
  std::filesystem::create_symlink("gone.ans", dir.Path("dangling.ans"));
  // Nothing opens the other end, so an open for writing that blocks would hang the test here.
  dir.MakeFifo("fifo.ans");
  dir.Write("file", "x");
  dir.Write("pic.ans", "x");
  const std::string longName = dir.Path(std::string(300, 'n'));

  // The DOS error and the text are checked separately because one error covers several texts:
  // kFileNotFound stands behind both "link to a missing file" and "file not found".
  struct Case {
    const char* what;
    std::function<int(Dos&)> call;
    int dosError;
    const char* text;
  };
  // Shared by the calls through capture by reference. Every case is expected to fail, so no handle
  // is closed.
  Handle h = kNoHandle;
  // The exclusive create needs pic.ans to exist, and the rename after it is expected to fail.
  const std::vector<Case> cases = {
      {"a name over 255 bytes", [&](Dos& d) { return d.Open(longName, open_mode::kRead, h); },
       dos_error::kGeneralFailure, "name too long"},
      {"a link loop", [&](Dos& d) { return d.Open(dir.Path("loop-a"), open_mode::kRead, h); },
       dos_error::kGeneralFailure, "too many levels of links"},
      {"a FIFO that nothing reads", [&](Dos& d) { return d.Open(dir.Path("fifo.ans"), open_mode::kWrite, h); },
       dos_error::kGeneralFailure, "not a regular file"},
      {"a link to a missing file", [&](Dos& d) { return d.Open(dir.Path("dangling.ans"), open_mode::kWrite, h); },
       dos_error::kFileNotFound, "link to a missing file"},
      {"a missing file", [&](Dos& d) { return d.Open(dir.Path("none.ans"), open_mode::kRead, h); },
       dos_error::kFileNotFound, "file not found"},
      {"a missing directory", [&](Dos& d) { return d.Create(dir.Path("none/pic.ans"), h); },
       dos_error::kPathNotFound, "no such directory"},
      {"a file taken for a directory", [&](Dos& d) { return d.Create(dir.Path("file/pic.ans"), h); },
       dos_error::kPathNotFound, "not a directory"},
      {"a directory opened as a file", [&](Dos& d) { return d.Open(dir.path(), open_mode::kRead, h); },
       dos_error::kAccessDenied, "is a directory"},
      {"a new file that exists", [&](Dos& d) { return d.CreateExclusive(dir.Path("pic.ans"), h); },
       dos_error::kFileExists, "file exists"},
      {"a rename over a name too long",
       [&](Dos& d) { return d.Rename(dir.Path("pic.ans"), longName); }, dos_error::kGeneralFailure, "name too long"},
  };
  for (const Case& c : cases) {
    // A new Dos for each case, so that no reason kept from an earlier call can supply the text.
    Dos dos;
    const int err = c.call(dos);
    EXPECT_EQ(err, c.dosError) << c.what;
    EXPECT_EQ(FailureText(dos.FailureFor(err)), c.text) << c.what;
  }
}

TEST(FailureText, ARenameToAnotherFileSystem) {
  TempDir dir;
  struct stat here {}, shm {};
  // A rename fails for this reason only across devices. The device numbers are compared once both
  // stat calls have succeeded.
  if (stat(dir.path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  dir.Write("pic.ans", "x");
  // The process id keeps test runs going on at the same time from sharing a name.
  const std::string there = "/dev/shm/canvaro-test-" + std::to_string(getpid()) + ".ans";
  Dos dos;
  const int err = dos.Rename(dir.Path("pic.ans"), there);
  // Removed before the checks, so a rename that worked after all leaves nothing behind. This call
  // may change errno, so the text below has to come from what dos kept.
  std::filesystem::remove(there);
  EXPECT_EQ(err, dos_error::kGeneralFailure);
  EXPECT_EQ(FailureText(dos.FailureFor(err)), "on another file system");
}

// The failures are built by hand, DOS error first and errno second, with 0 for no errno. So
// kWriteFault alone reads "write fault", but with ENOSPC it reads "the disk is full". The
// EOVERFLOW text is glibc's message with a small first letter.
TEST(FailureText, WithoutTheSystemTheDosErrorSpeaks) {
  const std::vector<std::pair<Failure, std::string>> cases = {
      {{dos_error::kWriteFault, 0, false}, "write fault"},
      {{dos_error::kAccessDenied, 0, false}, "access denied"},
      {{dos_error::kWriteFault, ENOSPC, false}, "the disk is full"},
      {{dos_error::kAccessDenied, EACCES, false}, "no permission"},
      {{dos_error::kAccessDenied, EROFS, false}, "read-only file system"},
      {{dos_error::kGeneralFailure, 0, false}, "general failure"},
      // No message shows a DOS error number, not even for one without
      // words of its own.
      {{99, 0, false}, "the system refused"},
      // An errno without words of its own is told in the system's words.
      {{dos_error::kGeneralFailure, EOVERFLOW, false}, "value too large for defined data type"},
  };
  for (const auto& [failure, text] : cases) EXPECT_EQ(FailureText(failure), text) << text;
}

// A failed replacement carries the reason of the step that failed; a
// failure the system did not give stays the DOS error alone.
TEST(FailureText, AReplacementTellsItsFirstFailure) {
  TempDir dir;
  Dos dos;
  AtomicFile file(dos);
  EXPECT_EQ(file.Create(dir.Path("none/pic.ans")), dos_error::kPathNotFound);
  EXPECT_EQ(FailureText(file.LastFailure()), "no such directory");

  const std::string longName = dir.Path(std::string(300, 'n'));
  ASSERT_EQ(file.Create(longName), dos_error::kOk);  // the new file beside it has a short name
  EXPECT_EQ(file.Write("x", 1), dos_error::kOk);
  // The long name first matters here, after Create and Write have succeeded. The same AtomicFile
  // failed earlier, so its new reason must replace "no such directory".
  EXPECT_EQ(file.Commit(), dos_error::kGeneralFailure);
  EXPECT_EQ(FailureText(file.LastFailure()), "name too long");
}

// A name quoted in a message can send the terminal no control of its own.
TEST(QuoteName, ControlCharactersAreWrittenAsHexEscapes) {
  struct Case {
    const char* what;
    std::string name;
    bool utf8;
    std::string quoted;
  };
  // C1 controls are 0x80 to 0x9F. In 8-bit output each byte is judged alone: of 9B C2 85 E9, 9B
  // and 85 are escaped. In UTF-8 the character decides: E2 96 91 stays although 96 and 91 lie in
  // that range, while C2 9B is a control and both its bytes are escaped. Literals are split after
  // \x9B because a hex escape would take in the digits that follow.
  const Case cases[] = {
      {"plain", "/scr/pic.ans", true, "/scr/pic.ans"},
      {"a title control", "x\x1B]2;INJECTED\x07y.ans", true, "x\\x1B]2;INJECTED\\x07y.ans"},
      {"a colour", "/nonexistent/q\x1B[31m RED.asc", false, "/nonexistent/q\\x1B[31m RED.asc"},
      {"line ends, tab and DEL", "a\r\n\t\x7F", true, "a\\x0D\\x0A\\x09\\x7F"},
      {"UTF-8 characters stay", "caf\xC3\xA9 \xE2\x96\x91", true, "caf\xC3\xA9 \xE2\x96\x91"},
      {"a C1 control in UTF-8", "a\xC2\x9B" "31mb", true, "a\\xC2\\x9B31mb"},
      {"a lone C1 byte in UTF-8 output", "a\x9B" "31m\xE9", true, "a\\x9B31m\xE9"},
      {"C1 bytes in 8-bit output", "a\x9B\xC2\x85\xE9", false, "a\\x9B\xC2\\x85\xE9"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteName(c.name, c.utf8), c.quoted) << c.what;
}

}  // namespace
}  // namespace canvaro::platform
