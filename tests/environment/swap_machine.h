#pragma once
// A machine for the swap tests: a temporary current directory, DOS services
// whose environment, free space, drive kind and file writes a test can set,
// a program image with a known pattern in it, the memory stand-ins chosen
// per case, and the swap stores over them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "environment/swap_stores.h"
#include "platform/dos.h"
#include "platform/env_dos.h"
#include "platform/memory_image.h"
#include "platform/memory_stores.h"
#include "support/temp_dir.h"

namespace canvaro::test {

class SwapDos : public EnvDos {
 public:
  std::optional<std::int64_t> freeSpace;
  bool removable = false;
  bool failWrites = false;
  bool failReads = false;
  std::string errors;  // what was written to standard error

  std::int64_t FreeSpace() override { return freeSpace ? *freeSpace : Dos::FreeSpace(); }
  bool CurrentDriveRemovable() override { return removable; }
  int Write(platform::Handle h, const void* buffer, std::size_t count, std::size_t& put) override {
    if (failWrites) {
      put = 0;
      return platform::dos_error::kWriteFault;
    }
    return Dos::Write(h, buffer, count, put);
  }
  int Read(platform::Handle h, void* buffer, std::size_t count, std::size_t& got) override {
    if (failReads) {
      got = 0;
      return platform::dos_error::kGeneralFailure;
    }
    return Dos::Read(h, buffer, count, got);
  }
  void WriteStderr(const std::string& bytes) override { errors += bytes; }
};

struct SwapMachine {
  // Sizes in kilobytes; nullopt for a store that is absent.
  SwapMachine(std::optional<std::uint32_t> extendedKb, std::optional<std::uint32_t> expandedKb,
              std::size_t imageBytes = 100000,
              const environment::SwapSettings& settings = environment::kSwapSettings)
      : cwd(dir.path()),
        image(std::size_t{4} << 20),
        drivers(extendedKb, expandedKb),
        stores(dos, image, drivers, settings) {
    dos.env["COMSPEC"] = "/bin/sh";
    Grow(imageBytes);
    stores.FindExtendedDriver();
    stores.InitSwap();
  }

  // Adds `bytes` to the image, filled with a pattern that differs from
  // block to block.
  void Grow(std::size_t bytes) {
    if (bytes == 0) return;
    auto* block = static_cast<std::uint8_t*>(image.allocate(bytes, 16));
    for (std::size_t i = 0; i < bytes; ++i) block[i] = static_cast<std::uint8_t>((i * 7 + seed) % 251);
    seed += 13;
  }
  // A copy of the image's bytes in use.
  std::string Snapshot() const {
    return std::string(reinterpret_cast<const char*>(image.Start()), image.Size());
  }
  std::string SwapFile() const { return dir.Path("Canvaro.$$$"); }

  TempDir dir;
  CurrentDirectoryGuard cwd;
  SwapDos dos;
  platform::MemoryImage image;
  platform::MemoryDrivers drivers;
  environment::SwapStores stores;
  unsigned seed = 1;
};

}  // namespace canvaro::test
