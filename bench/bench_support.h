#pragma once
// What several benchmarks share: the corpus screens and a speaker that
// takes no time.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/speaker.h"
#include "support/corpus.h"

namespace canvaro::bench {

// The .ans and .avt files of the shared corpus, sorted by path; none
// without the corpus.
inline std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const std::string& file : test::CorpusScreens()) files.emplace_back(file);
  return files;
}

// The speaker of a benchmark: tunes take no time.
class QuietSpeaker : public platform::Speaker {
 public:
  void ToneOn(unsigned) override {}
  void ToneOff() override {}
  void Wait(unsigned) override {}
};

}  // namespace canvaro::bench
