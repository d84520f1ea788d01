// The cost of a shell: the image swapped out to each store, a child that
// does nothing (/bin/true as the interpreter), and the image swapped back
// in and checked, for images of several sizes.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "environment/shell.h"
#include "environment/swap_stores.h"
#include "platform/dos.h"
#include "platform/memory_image.h"
#include "platform/memory_stores.h"
#include "support/temp_dir.h"

namespace {

using namespace canvaro;

class BenchDos : public platform::Dos {
 public:
  // Only COMSPEC is replaced; other names still get the base class's answer.
  std::optional<std::string> Env(const std::string& name) override {
    if (name == "COMSPEC") return std::string("/bin/true");
    return Dos::Env(name);
  }
  void WriteStderr(const std::string&) override {}
};

// The values are the benchmark's first argument, cast back in BM_Shell.
enum Store { kExtended, kExpanded, kFile };

void BM_Shell(benchmark::State& state) {
  const auto store = static_cast<Store>(state.range(0));
  const auto bytes = static_cast<std::size_t>(state.range(1));

  const test::TempDir temp;
  const std::string& dir = temp.path();
  const std::filesystem::path previous = std::filesystem::current_path();
  // The swap name given to SwapExec below is relative, so the working directory is moved to the
  // temporary one first.
  std::filesystem::current_path(dir);
  {
    BenchDos dos;
    platform::MemoryImage image(bytes + 4096);
    std::memset(image.allocate(bytes, 16), 0x5A, bytes);
    // In KiB, with 16 to spare: 8192 bytes give 24, which covers the 12 KiB image (the block and
    // its 4096 extra bytes).
    const std::uint32_t kb = static_cast<std::uint32_t>(bytes / 1024 + 16);
    // At most one driver gets a size. For kFile both are nullopt, which leaves no memory store to
    // take the image.
    platform::MemoryDrivers drivers(store == kExtended ? std::optional(kb) : std::nullopt,
                                    store == kExpanded ? std::optional(kb) : std::nullopt);
    environment::SwapStores stores(dos, image, drivers);
    stores.FindExtendedDriver();
    stores.InitSwap();
    for (auto _ : state) {
      const std::uint16_t result = environment::SwapExec(stores, "", true, {}, "Canvaro.$$$");
      if (result != 0) state.SkipWithError("the shell failed");
    }
    // Doubled because each pass moves the block out and back in; the 4096 extra bytes are not
    // counted.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes * 2));
  }
  // The inner scope has ended, so the stores and the image are gone before the directory changes
  // back. temp is destroyed later still, when the process no longer stands in the directory.
  std::filesystem::current_path(previous);
}

BENCHMARK(BM_Shell)
    ->ArgNames({"store", "bytes"})
    ->ArgsProduct({{kExtended, kExpanded, kFile}, {8 << 10, 1 << 20, 4 << 20}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
