#pragma once
// An empty directory of a benchmark's own under the temporary directory,
// removed with everything in it at the end. Path() is empty when it could
// not be made.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace canvaro::bench {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "canvaro-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace canvaro::bench
