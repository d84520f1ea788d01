// Opening input: only a regular file is opened, looked at on the opened
// descriptor, and the open never waits for the other end of a FIFO.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos.h"
#include "support/temp_dir.h"

namespace canvaro::platform {
namespace {

TEST(OpenRegularTest, OnlyARegularFileOpens) {
  test::TempDir dir;
  dir.Write("Screen.ANS", "picture");
  dir.MakeDir("folder");
  dir.MakeFifo("pipe");
  // A writer holding the FIFO open: a read of it would wait for ever.
  const int writer = open(dir.Path("pipe").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(symlink(dir.Path("Screen.ANS").c_str(), dir.Path("link").c_str()), 0);
  struct Case {
    std::string name;
    int error;
  };
  const Case cases[] = {
      {dir.Path("SCREEN.ans"), dos_error::kOk},  // matched ignoring case
      {dir.Path("link"), dos_error::kOk},        // a link to a regular file
      {dir.Path("pipe"), dos_error::kFileNotFound}, {dir.Path("folder"), dos_error::kFileNotFound},
      {"/dev/null", dos_error::kFileNotFound},      {dir.Path("missing"), dos_error::kFileNotFound},
  };
  Dos dos;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle handle = kNoHandle;
    EXPECT_EQ(dos.OpenRegular(c.name, open_mode::kReadDenyNone, handle), c.error);
    EXPECT_EQ(handle != kNoHandle, c.error == dos_error::kOk);
    if (handle != kNoHandle) {
      char buffer[16];
      std::size_t got = 0;
      EXPECT_EQ(dos.Read(handle, buffer, sizeof buffer, got), 0);
      EXPECT_EQ(std::string(buffer, got), "picture");
      dos.Close(handle);
    }
  }
  close(writer);
}

}  // namespace
}  // namespace canvaro::platform
