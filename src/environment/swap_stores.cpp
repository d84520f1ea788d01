#include "environment/swap_stores.h"

#include <limits>

#include "platform/signal_exit.h"

namespace canvaro::environment {

namespace {

std::int64_t CeilDiv(std::int64_t value, std::int64_t unit) { return (value + unit - 1) / unit; }

}  // namespace

SwapStores::SwapStores(platform::Dos& dos, platform::MemoryImage& image, platform::MemoryDrivers& drivers,
                       const SwapSettings& settings)
    : dos_(dos), image_(image), drivers_(drivers), settings_(settings) {}

SwapStores::~SwapStores() { ReleaseAtExit(); }

void SwapStores::FindExtendedDriver() { extended_ = drivers_.ExtendedDriver(); }

void SwapStores::InitSwap() {
  expandedReserved_ = extendedReserved_ = fileReserved_ = false;
  imageSize_ = 0;
  exitCleanUp_ = true;
}

void SwapStores::ReleaseAtExit() {
  if (!exitCleanUp_) return;
  exitCleanUp_ = false;
  ReleaseSwapStore();
}

SwapStore SwapStores::Reserved() const {
  if (expandedReserved_) return SwapStore::Expanded;
  if (extendedReserved_) return SwapStore::Extended;
  if (fileReserved_) return SwapStore::File;
  return SwapStore::None;
}

bool SwapStores::ExpandedPresent() { return drivers_.ExpandedManager() != nullptr; }

bool SwapStores::IsFloppyDrive() { return dos_.CurrentDriveRemovable(); }

bool SwapStores::ReserveSwapStore(const std::byte* imageEnd, const std::string& swapFileName) {
  if (Reserved() != SwapStore::None) return false;
  const std::int64_t size = imageEnd - image_.Start();
  if (size <= 0) return false;
  imageSize_ = size;

  bool tryExpanded = settings_.useExpanded && ExpandedPresent();
  if (tryExpanded && !settings_.expandedFirst && ExtendedPresent()) {
    std::uint32_t largestKb = 0, totalKb = 0;
    if (extended_->QueryFree(largestKb, totalKb) == platform::xms_error::kOk &&
        std::int64_t{largestKb} >= CeilDiv(size, 1024)) {
      tryExpanded = false;
    }
  }
  if (tryExpanded && TryExpanded(size)) return true;
  if (settings_.useExtended && ExtendedPresent() && TryExtended(size)) return true;
  return TrySwapFile(size, swapFileName);
}

bool SwapStores::TryExpanded(std::int64_t size) {
  platform::ExpandedMemory& ems = *drivers_.ExpandedManager();
  pageFrame_ = ems.PageFrame();
  if (pageFrame_ == nullptr) return false;
  const std::int64_t pages = CeilDiv(size, static_cast<std::int64_t>(platform::ExpandedMemory::kPageSize));
  if (pages > std::numeric_limits<std::uint16_t>::max() - 1) return false;
  std::uint16_t handle = 0;
  if (ems.AllocatePages(static_cast<std::uint16_t>(pages), handle) != platform::ems_error::kOk) return false;
  storeHandle_ = handle;
  expandedReserved_ = true;
  if (settings_.quietInMemory) SetSwapMessages(false);
  return true;
}

bool SwapStores::TryExtended(std::int64_t size) {
  const std::int64_t kb = CeilDiv(size, 1024);
  if (kb > std::numeric_limits<std::uint32_t>::max()) return false;
  std::uint16_t handle = 0;
  if (extended_->Allocate(static_cast<std::uint32_t>(kb), handle) != platform::xms_error::kOk) return false;
  storeHandle_ = handle;
  extendedReserved_ = true;
  if (settings_.quietInMemory) SetSwapMessages(false);
  return true;
}

bool SwapStores::TrySwapFile(std::int64_t size, const std::string& name) {
  if (name.empty()) return false;
  swapFileName_ = name.substr(0, kMaxSwapFileName);
  // There are no drive letters: the file goes to the file system of the
  // current directory, and that is the drive whose kind and room count.
  if (!settings_.swapToFloppy && IsFloppyDrive()) return false;
  if (!(dos_.FreeSpace() > size)) return false;  // equal is not enough
  platform::Handle handle = platform::kNoHandle;
  if (!CreateSwapFile(handle)) return false;
  swapFile_ = handle;
  fileReserved_ = true;
  return true;
}

// A file left by an interrupted run (exactly the swap file's name, a
// regular file of the user's, read-only or not) is removed first; any other
// entry is left alone: a file of the user's whose name differs only in case,
// another user's file, a planted link. The new file is then created
// exclusively without following links, so that nothing that appears
// meanwhile can be written through; where the name is taken the swap file
// is refused. Its handle is open for reading and writing and is not
// inherited by the child. A signal that ends the program while it exists
// removes it.
bool SwapStores::CreateSwapFile(platform::Handle& handle) {
  handle = platform::kNoHandle;
  dos_.DeleteOwnFile(swapFileName_);
  const platform::HeldSignals held;
  if (dos_.CreateExclusive(swapFileName_, handle) != platform::dos_error::kOk) return false;
  cleanupSlot_ = platform::SignalExit::RememberFile(handle, swapFileName_);
  return true;
}

// Only the swap file itself is removed: if its name now stands for another
// file, that one stays.
void SwapStores::RemoveSwapFile(platform::Handle handle) {
  dos_.DeleteOpenFile(swapFileName_, handle);
  platform::SignalExit::ForgetFile(cleanupSlot_);
  cleanupSlot_ = -1;
  dos_.Close(handle);
}

void SwapStores::ReleaseSwapStore() {
  if (expandedReserved_) {
    if (platform::ExpandedMemory* ems = drivers_.ExpandedManager()) ems->Deallocate(storeHandle_);
    expandedReserved_ = false;
  } else if (extendedReserved_) {
    if (extended_->Free(storeHandle_) == platform::xms_error::kOk) extendedReserved_ = false;
  } else if (fileReserved_) {
    RemoveSwapFile(swapFile_);
    swapFile_ = platform::kNoHandle;
    fileReserved_ = false;
  }
}

}  // namespace canvaro::environment
