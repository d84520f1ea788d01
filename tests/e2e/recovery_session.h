#pragma once
// Canvaro in a pseudo-terminal on one file of a directory that outlives the
// run, so that a test can kill it and start it again on the same file, as
// a user whose editor was killed would.

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

namespace canvaro::test {

class RecoverySession {
 public:
  explicit RecoverySession(std::string dir) : dir_(std::move(dir)) {}

  // Starts the editor on `file` (a name in the directory); waits for
  // `ready` on the screen. False (and the screen in `why`) when it never
  // shows.
  bool Start(const std::string& file, const std::string& ready = "Press Alt-H for Help",
             std::vector<std::string> env = {}) {
    PtyOptions options;
    options.program = BinaryPath("app/canvaro");
    options.args = {Path(file)};
    options.env = {std::string("NBX=") + CANVARO_SOURCE_DIR + "/examples/board", "TASK="};
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.cwd = dir_;
    p_ = std::make_unique<PtyProcess>(options);
    return p_->WaitForText(ready, std::chrono::seconds(10));
  }
  PtyProcess& p() { return *p_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  // The text of a recovery file in the directory, once it holds `text` (the
  // editor writes it in the background); false on the deadline.
  bool WaitForRecovery(const std::string& name, const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return p_->WaitUntil([&] { return RecoveryFileText(Path(name)).value_or("").find(text) != std::string::npos; },
                         timeout);
  }
  // Kills the editor as the kernel's out-of-memory killer would.
  std::optional<ExitStatus> Kill() {
    p_->SendSignal(SIGKILL);
    return p_->WaitExit();
  }

 private:
  std::string dir_;
  std::unique_ptr<PtyProcess> p_;
};

// No core files from the signals the tests send (the editor inherits it).
inline void NoCoreFiles() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

}  // namespace canvaro::test
