#pragma once
// The corpus: real screen files drawn by others, which some tests and
// benchmarks read. They are not part of the project. They are looked for
// when a test runs: in the directory CANVARO_CORPUS_DIR names when it is
// set (and only there), else in ../shared/corpus beside the project. A test
// that needs them and finds none skips with one line saying where they come
// from; the project's own screens (ProjectScreens) need nothing outside the
// clone.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace canvaro::test {

// Where the corpus is looked for.
inline std::filesystem::path CorpusLocation() {
  if (const char* dir = std::getenv("CANVARO_CORPUS_DIR"); dir != nullptr) return dir;
  return std::filesystem::path(CANVARO_SOURCE_DIR).parent_path() / "shared" / "corpus";
}

// The corpus directory, when it is there.
inline std::optional<std::filesystem::path> CorpusDir() {
  std::error_code error;
  const std::filesystem::path dir = CorpusLocation();
  if (!std::filesystem::is_directory(dir, error)) return std::nullopt;
  return dir;
}

// A file of the corpus by its name under the corpus directory.
inline std::string CorpusFile(std::string_view name) { return (CorpusLocation() / name).string(); }

// The line a test without the corpus skips with.
inline std::string CorpusMissing() {
  return "needs the corpus of real screen files, not found at " + CorpusLocation().string() +
         ": set CANVARO_CORPUS_DIR to its directory (the files come from the public ansilove and icy_tools "
         "repositories; README.md says which)";
}

// Whether a file's name says a screen the editor loads: .ANS, .AVT, .ASC
// or .BIN, in any case (boards keep their screens under either).
inline bool ScreenName(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return ext == ".ans" || ext == ".avt" || ext == ".asc" || ext == ".bin";
}

// The screen files under a directory (ScreenName), sorted by path; none
// when it is not there.
inline std::vector<std::string> ScreensUnder(const std::filesystem::path& dir) {
  std::vector<std::string> files;
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && ScreenName(entry.path())) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The screens of the corpus, in name order; none without the corpus.
inline std::vector<std::string> CorpusScreens() {
  const std::optional<std::filesystem::path> dir = CorpusDir();
  return dir ? ScreensUnder(*dir) : std::vector<std::string>{};
}

// The screens of the tests' own fixtures (tests/fixtures), in name order.
inline std::vector<std::string> FixtureScreens() {
  return ScreensUnder(std::filesystem::path(CANVARO_SOURCE_DIR) / "tests" / "fixtures");
}

// The project's own screens: the bundled welcome screen and the fixtures.
inline std::vector<std::string> ProjectScreens() {
  std::vector<std::string> files = {(std::filesystem::path(CANVARO_SOURCE_DIR) / "examples" / "welcome.ans").string()};
  for (std::string& file : FixtureScreens()) files.push_back(std::move(file));
  return files;
}

// The project's screens, then the corpus's when it is there.
inline std::vector<std::string> AllScreens() {
  std::vector<std::string> files = ProjectScreens();
  for (std::string& file : CorpusScreens()) files.push_back(std::move(file));
  return files;
}

}  // namespace canvaro::test

// Skips the test that calls it when the corpus is not there.
#define CANVARO_SKIP_WITHOUT_CORPUS()                                                    \
  do {                                                                                   \
    if (!::canvaro::test::CorpusDir()) GTEST_SKIP() << ::canvaro::test::CorpusMissing(); \
  } while (0)
