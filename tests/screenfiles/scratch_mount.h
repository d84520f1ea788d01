#pragma once
// A small file system of its own for tests of full and read-only disks: a
// tmpfs mounted on a fresh directory, unmounted and removed at the end.
// Mounting needs the right to do so; a test skips when it is not there.

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/temp_dir.h"

namespace canvaro::test {

class ScratchMount {
 public:
  explicit ScratchMount(const std::string& sizeOption) {
    const std::string options = "size=" + sizeOption + ",mode=0755";
    mounted_ = mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~ScratchMount() {
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool mounted() const { return mounted_; }
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  const std::string& path() const { return dir_.path(); }

  // From now on nothing can be written here.
  bool MakeReadOnly() {
    return mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
  }
  // Takes up every free block with a filler file.
  void Fill() {
    std::ofstream filler(Path("filler"), std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 100000 && filler; ++i) filler.write(block.data(), static_cast<std::streamsize>(block.size()));
    filler.flush();
    // Blocks that were partly written above may leave a few bytes: take
    // them byte by byte.
    filler.clear();
    for (int i = 0; i < 8192 && filler; ++i) filler.put('x'), filler.flush();
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

}  // namespace canvaro::test
