#pragma once
// The swap stores: where the program's image goes while the shell's command
// interpreter runs. At start-up the extended-memory driver is looked for;
// each shell reserves one store that takes the whole image (expanded
// memory, extended memory or a swap file in the current directory) and
// gives it back afterwards. A store still reserved when the program ends is
// given back by the exit clean-up.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "platform/memory_image.h"
#include "platform/memory_stores.h"

namespace canvaro::environment {

// The fixed settings that choose the store.
struct SwapSettings {
  bool useExpanded;    // expanded memory may hold the image
  bool useExtended;    // extended memory may hold the image
  bool expandedFirst;  // off: extended memory first whenever its largest free block takes the image
  bool quietInMemory;  // choosing a memory store switches the swap messages off
  bool swapToFloppy;   // off: a swap file on a diskette drive is refused
  bool hideSwapFile;   // hidden and system; neither exists here, and the file is owner-only either way
};

inline constexpr SwapSettings kSwapSettings{
    .useExpanded = true,
    .useExtended = true,
    .expandedFirst = false,
    .quietInMemory = true,
    .swapToFloppy = false,
    .hideSwapFile = true,
};

// The longest swap file name kept.
inline constexpr std::size_t kMaxSwapFileName = 79;

enum class SwapStore { None, Expanded, Extended, File };

class SwapStores {
 public:
  SwapStores(platform::Dos& dos, platform::MemoryImage& image, platform::MemoryDrivers& drivers,
             const SwapSettings& settings = kSwapSettings);
  // The exit clean-up installed by InitSwap: whatever is still reserved is
  // given back.
  ~SwapStores();
  SwapStores(const SwapStores&) = delete;
  SwapStores& operator=(const SwapStores&) = delete;

  // ---- Start-up steps, in this order ----
  void FindExtendedDriver();
  void InitSwap();

  // ---- Each shell ----
  // Reserves one store for the image from its start up to `imageEnd` (the
  // top of the memory in use). True means exactly one store is reserved and
  // takes the whole image; false means none is.
  bool ReserveSwapStore(const std::byte* imageEnd, const std::string& swapFileName);
  void ReleaseSwapStore();
  // The exit clean-up, also callable before the program ends: gives back
  // whatever is still reserved.
  void ReleaseAtExit();

  bool ExpandedPresent();
  bool ExtendedPresent() const { return extended_ != nullptr; }
  // Whether the swap file would go to a diskette drive: the drive of the
  // current directory (there are no drive letters here) is a removable
  // block device.
  bool IsFloppyDrive();
  // Creates the swap file afresh (a leftover of exactly that name, a regular
  // file of the user's, is removed first, nothing else): exclusive create,
  // links not followed, owner-only permissions.
  bool CreateSwapFile(platform::Handle& handle);
  void RemoveSwapFile(platform::Handle handle);
  void SetSwapMessages(bool on) { messages_ = on; }
  bool SwapMessages() const { return messages_; }

  // ---- State the shell works with ----
  SwapStore Reserved() const;
  std::int64_t ImageSize() const { return imageSize_; }
  std::uint16_t StoreHandle() const { return storeHandle_; }
  std::byte* PageFrame() const { return pageFrame_; }
  platform::Handle SwapFileHandle() const { return swapFile_; }
  const std::string& SwapFileName() const { return swapFileName_; }
  platform::ExtendedMemory* ExtendedDriver() const { return extended_; }
  platform::ExpandedMemory* ExpandedManager() const { return drivers_.ExpandedManager(); }
  platform::Dos& Dos() const { return dos_; }
  platform::MemoryImage& Image() const { return image_; }

 private:
  bool TryExpanded(std::int64_t size);
  bool TryExtended(std::int64_t size);
  bool TrySwapFile(std::int64_t size, const std::string& name);

  platform::Dos& dos_;
  platform::MemoryImage& image_;
  platform::MemoryDrivers& drivers_;
  SwapSettings settings_;

  platform::ExtendedMemory* extended_ = nullptr;  // the driver entry point
  bool expandedReserved_ = false;
  bool extendedReserved_ = false;
  bool fileReserved_ = false;
  std::int64_t imageSize_ = 0;
  std::uint16_t storeHandle_ = 0;
  std::byte* pageFrame_ = nullptr;
  platform::Handle swapFile_ = platform::kNoHandle;
  std::string swapFileName_;
  bool messages_ = true;
  bool exitCleanUp_ = false;
  int cleanupSlot_ = -1;  // the swap file's removal on a signal
};

}  // namespace canvaro::environment
