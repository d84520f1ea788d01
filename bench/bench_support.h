#pragma once
// What several benchmarks share: the corpus screens.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus.h"

namespace canvaro::bench {

// The .ans and .avt files of the shared corpus, sorted by path; none
// without the corpus.
inline std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const std::string& file : test::CorpusScreens()) files.emplace_back(file);
  return files;
}

}  // namespace canvaro::bench
