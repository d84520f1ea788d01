// Screen-file writing speed.
//   BM_Encode/<format>      the whole 80 x 23 area of the busiest corpus
//                           screen turned into bytes (no file);
//   BM_WriteFile/<format>   the same written to a file beside the target
//                           and renamed over it, as the save command does;
//   BM_Convert/<file>       one corpus file loaded into a fresh edit area
//                           and written as .ANS, in process;
//   BM_ConvertProgram/<file> the canvaro-convert program run on it, from
//                           start to exit.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "commands/area_file.h"
#include "core/editor.h"
#include "headless_editor.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "screenfiles/load.h"
#include "screenfiles/screen_file.h"
#include "screenfiles/screen_rows.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace canvaro;
using bench::CorpusFiles;

// An editor on the headless kit, started on a file.
struct HeadlessEditor : bench::HeadlessEditor {
  explicit HeadlessEditor(const std::string& file) : bench::HeadlessEditor(file, /*mouse=*/false) {}
};

// The corpus screen whose ANSI form is longest: the most colour changes.
const screenfiles::CellRows& BusiestArea() {
  // The lambda runs once, on the first call, and the result is shared by every later BM_Encode and
  // BM_WriteFile. Both call this before their timed loop, so loading the corpus is not measured.
  // With no corpus files the rows stay empty, which the callers check for.
  static const screenfiles::CellRows rows = [] {
    screenfiles::CellRows best;
    std::size_t bestSize = 0;
    for (const fs::path& file : CorpusFiles()) {
      HeadlessEditor h(file.string());
      screenfiles::CellRows area = screenfiles::ReadAreaRows(h.editor.EditWindow(), 1, 1, 80, 23);
      // The size has to be taken before area is moved from below. It serves only for ranking; the
      // benchmarks encode the rows again in their own format.
      const std::size_t size = screenfiles::EncodeScreen(screenfiles::ScreenFormat::Ansi, area,
                                                         screenfiles::StartAction::None).size();
      // Strictly greater, so of two screens with equal sizes the first one listed is kept.
      if (size > bestSize) {
        bestSize = size;
        best = std::move(area);
      }
    }
    return best;
  }();
  return rows;
}

// The name is used twice: as the suffix of the benchmark's name and, in BM_WriteFile, as the
// extension of the target, for example PIC.UTF8ANS.
struct FormatName {
  screenfiles::ScreenFormat format;
  const char* name;
};
constexpr FormatName kFormats[] = {
    {screenfiles::ScreenFormat::Ansi, "ANS"},   {screenfiles::ScreenFormat::Avatar, "AVT"},
    {screenfiles::ScreenFormat::Text, "ASC"},   {screenfiles::ScreenFormat::Source, "PAS"},
    {screenfiles::ScreenFormat::Binary, "BIN"}, {screenfiles::ScreenFormat::Utf8Ansi, "UTF8ANS"},
};

void BM_Encode(benchmark::State& state, screenfiles::ScreenFormat format) {
  const screenfiles::CellRows& rows = BusiestArea();
  if (rows.empty()) {
    state.SkipWithError(test::CorpusMissing().c_str());
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = screenfiles::EncodeScreen(format, rows, screenfiles::StartAction::ClearScreen);
    // Summed from the real output, because the same rows give a different length in each format;
    // the rate is therefore in bytes written, not in cells.
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_WriteFile(benchmark::State& state, screenfiles::ScreenFormat format, const char* extension) {
  const screenfiles::CellRows& rows = BusiestArea();
  if (rows.empty()) {
    state.SkipWithError(test::CorpusMissing().c_str());
    return;
  }
  kit::HeadlessBackend backend{true, false};
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
  platform::Dos dos;
  const test::TempDir temp;
  const std::string& dir = temp.path();
  const std::string target = dir + "/PIC." + extension;
  for (auto _ : state) {
    // The target is the same in every pass: the first creates it and the later ones replace it.
    if (!screenfiles::WriteScreenFile(kit, dos, target, format, rows, screenfiles::StartAction::ClearScreen).ok())
      state.SkipWithError("the file could not be written");
  }
}

void BM_Convert(benchmark::State& state, const std::string& file) {
  const test::TempDir temp;
  const std::string& dir = temp.path();
  for (auto _ : state) {
    // Built anew inside the loop, so that starting the editor, loading the file and tearing the
    // editor down all count, and no pass sees the edit area of the one before.
    HeadlessEditor h(file);
    if (!commands::WriteWindowArea(h.kit, h.dos, h.editor.EditWindow(), dir + "/OUT.ANS",
                                      screenfiles::ScreenFormat::Ansi, core::Area{1, 1, 80, 23},
                                      screenfiles::StartAction::None).ok())
      state.SkipWithError("the file could not be written");
  }
  // The rate is in bytes of the input file, not of the .ANS written, unlike BM_Encode, which
  // counts its output.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
}

void BM_ConvertProgram(benchmark::State& state, const std::string& file) {
  const test::TempDir temp;
  const std::string& dir = temp.path();
  const std::string program = std::string(CANVARO_BINARY_DIR) + "/app/canvaro-convert";
  const std::string out = dir + "/OUT.ANS";
  for (auto _ : state) {
    // The path strings are made before the loop, so the child has nothing to do but exec.
    const pid_t child = fork();
    if (child == 0) {
      execl(program.c_str(), program.c_str(), file.c_str(), out.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit ends the child without running the parent's exit
      // handlers or flushing its copied buffers, and 127 makes the status check below report the
      // failure.
      _exit(127);
    }
    int status = 0;
    // Waiting inside the loop puts the child's whole life into the pass and reaps it before the
    // next fork.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("canvaro-convert failed");
  }
}

// Registration happens while this constant is initialized, before main runs the benchmarks,
// because the corpus file names are known only at run time. The returned true merely gives the
// constant a value. Six formats give twelve benchmarks, and each corpus file adds two; without a
// corpus only the twelve are registered, and they skip themselves.
const bool kRegistered = [] {
  for (const FormatName& f : kFormats) {
    benchmark::RegisterBenchmark((std::string("BM_Encode/") + f.name).c_str(), BM_Encode, f.format);
    benchmark::RegisterBenchmark((std::string("BM_WriteFile/") + f.name).c_str(), BM_WriteFile, f.format, f.name);
  }
  for (const fs::path& file : CorpusFiles()) {
    const std::string name = file.filename().string();
    // file.string() hands over a string of its own, so the benchmark does not depend on the loop
    // variable when it runs later.
    benchmark::RegisterBenchmark(("BM_Convert/" + name).c_str(), BM_Convert, file.string());
    benchmark::RegisterBenchmark(("BM_ConvertProgram/" + name).c_str(), BM_ConvertProgram, file.string());
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
