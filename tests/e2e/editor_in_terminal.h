#pragma once
// A run of the canvaro binary in a pseudo-terminal beside the sample board,
// in an empty directory of its own, on a blank edit area, with the mouse
// pointer put on the last edit cell, away from the rows the tests read.

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace canvaro::test {

class EditorInTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PtyOptions options;
    options.program = BinaryPath("app/canvaro");
    options.args = {dir_ + "/blank.ans"};
    options.env = {std::string("NBX=") + CANVARO_SOURCE_DIR + "/examples/board", "TASK="};
    options.cwd = dir_;
    p_ = std::make_unique<PtyProcess>(options);
    ASSERT_TRUE(p_->WaitForRowText(1, "Press Alt-H for Help")) << p_->ScreenText();
    p_->Send("\x1b[<35;80;25M");
    ASSERT_TRUE(p_->WaitSettled()) << p_->ScreenText();
  }
  void TearDown() override { p_.reset(); }
  PtyProcess& p() { return *p_; }
  const std::string& dir() const { return dir_; }

 private:
  const TempDir temp_;
  const std::string& dir_ = temp_.path();
  std::unique_ptr<PtyProcess> p_;
};

}  // namespace canvaro::test
