#pragma once
// Shared pieces of the fuzz targets: a checked condition that stops the run
// with a message (libFuzzer then keeps the input that broke it), a private
// directory for the files a target writes and reads back, and a whole
// editor on the headless kit.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "core/editor.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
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

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("canvaro-fuzz-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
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

  kit::HeadlessBackend backend{/*colour=*/true, /*mouse=*/false};
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
  platform::Dos dos;
  platform::RecordingSpeaker speaker;
  core::Editor editor{kit, dos, clock, speaker};
  shell::CommandShell shell{editor};
};

}  // namespace canvaro::fuzz
