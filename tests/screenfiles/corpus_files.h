#pragma once
// The real screen files of the corpus (CANVARO_CORPUS_DIR), in name order:
// every .ans and .avt file, without the read-me and licence files.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace canvaro::test {

inline std::vector<std::string> CorpusScreens() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CANVARO_CORPUS_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".ans" || ext == ".avt")) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace canvaro::test
