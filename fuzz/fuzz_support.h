#pragma once
// Shared pieces of the fuzz targets: a checked condition that stops the run
// with a message (libFuzzer then keeps the input that broke it), a private
// directory in memory for the files a target writes and reads back, and a
// whole editor on the headless kit. A target builds these once per process
// and sets back, before every input, whatever the input could have changed,
// so that an input gives the same result whatever ran before it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include <linux/magic.h>
#include <sys/vfs.h>

#include "core/editor.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/speaker.h"
#include "shell/application.h"
#include "shell/command_shell.h"

namespace canvaro::fuzz {

// Stops the run when the condition does not hold.
inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// Where the scratch directories go: /dev/shm when it is a memory file
// system (tmpfs), so that the files a target writes and reads back per
// input never wait for a disk; else the system's temporary directory.
// CANVARO_FUZZ_TMP names another place.
inline std::filesystem::path ScratchBase() {
  if (const char* chosen = std::getenv("CANVARO_FUZZ_TMP"); chosen != nullptr && *chosen != '\0') return chosen;
  struct statfs fs {};
  if (statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// A fresh directory that only its owner may enter, removed with everything
// in it when the object goes.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device random;
    const std::filesystem::path base = ScratchBase();
    for (;;) {
      path_ = base / ("canvaro-fuzz-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string PathOf(std::string_view name) const { return (path_ / std::string(name)).string(); }

  // Writes the bytes as the named file and returns its full name.
  std::string Write(std::string_view name, const std::uint8_t* data, std::size_t size) const {
    const std::string file = PathOf(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    Require(static_cast<bool>(out), "the scratch file could not be written");
    return file;
  }

 private:
  std::filesystem::path path_;
};

// The one scratch directory of a fuzz process.
inline const ScratchDir& Scratch() {
  static const ScratchDir dir;
  return dir;
}

// An editor after its start-up on the headless kit, with a blank edit area
// (its start screen names a file that does not exist).
class HeadlessEditor {
 public:
  explicit HeadlessEditor(const std::string& startName) {
    dos.SetArgs({startName});
    shell::StartUnits(editor);
    shell.Startup();
  }

  // Sets back what a screen, saved or loaded, leaves behind beyond the
  // picture: the screen's SAUCE record, iCE colours, the beeps and tones
  // counted so far.
  void ResetScreenState() {
    editor.SetSauce(std::nullopt);
    editor.SetIceColours(false);
    backend.ResetBeeps();
    speaker.events.clear();
  }

  kit::HeadlessBackend backend{/*colour=*/true, /*mouse=*/false};
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
  platform::Dos dos;
  platform::RecordingSpeaker speaker;
  core::Editor editor{kit, dos, clock, speaker};
  shell::CommandShell shell{editor};
};

// True when the window is shown and no window shown after it overlaps it
// (frame or shadow): its interior's cells are then the screen's own.
inline bool Uncovered(const kit::Kit& kit, const kit::Window& window) {
  if (!window.IsShown()) return false;
  bool above = false;
  for (const kit::Window* other : kit.ShownWindows()) {
    if (other == &window) {
      above = true;
      continue;
    }
    if (above && other->OuterLeft() <= window.Right() && other->OuterRight() >= window.Left() &&
        other->OuterTop() <= window.Bottom() && other->OuterBottom() >= window.Top())
      return false;
  }
  return above;
}

}  // namespace canvaro::fuzz
