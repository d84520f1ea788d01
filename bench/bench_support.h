#pragma once
// What several benchmarks share: the corpus screens.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace canvaro::bench {

// The .ans and .avt files of the shared corpus, sorted by path.
inline std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CANVARO_CORPUS_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".ans" || ext == ".avt")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace canvaro::bench
