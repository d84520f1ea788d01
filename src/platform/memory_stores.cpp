/*
 * Emulates two old memory drivers on host vectors. Extended memory is a map of blocks that Move
 * copies to and from program memory. Expanded memory is reached through a frame of four pages:
 * mapping copies a logical page in, and bytes written there go back to the allocation only when
 * that physical page is next mapped or restored. MemoryDrivers builds each store from its size or
 * leaves it out.
 */
#include "platform/memory_stores.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include "platform/dos.h"

namespace canvaro::platform {

// ---- Extended memory ----

int ExtendedMemory::QueryFree(std::uint32_t& largestKb, std::uint32_t& totalFreeKb) const {
  // Host memory does not fragment the way the driver's did: all that is
  // free is one block.
  totalFreeKb = totalKb_ - usedKb_;
  largestKb = totalFreeKb;
  return totalFreeKb == 0 ? xms_error::kOutOfMemory : xms_error::kOk;
}

int ExtendedMemory::Allocate(std::uint32_t kb, std::uint16_t& handle) {
  handle = 0;
  if (kb > totalKb_ - usedKb_) return xms_error::kOutOfMemory;
  // Handles run from 1 to 65535 and are not reused after Free; the 16-bit counter wrapping to 0
  // means that all have been given out.
  if (nextHandle_ == 0) return xms_error::kNoHandles;
  try {
    std::vector<std::byte> block(std::size_t{kb} * 1024);
    handle = nextHandle_++;
    blocks_.emplace(handle, std::move(block));
  } catch (const std::bad_alloc&) {
    return xms_error::kOutOfMemory;
  }
  // Counted only once the block is stored, so a failed allocation leaves the total as it was.
  usedKb_ += kb;
  return xms_error::kOk;
}

int ExtendedMemory::Free(std::uint16_t handle) {
  const auto it = blocks_.find(handle);
  if (it == blocks_.end()) return xms_error::kInvalidHandle;
  usedKb_ -= static_cast<std::uint32_t>(it->second.size() / 1024);
  blocks_.erase(it);
  return xms_error::kOk;
}

std::byte* ExtendedMemory::Address(std::uint16_t handle, std::uint64_t offset, std::uint32_t length,
                                   int handleError, int offsetError, int& error) {
  if (handle == 0) return reinterpret_cast<std::byte*>(static_cast<std::uintptr_t>(offset));
  const auto it = blocks_.find(handle);
  if (it == blocks_.end()) {
    error = handleError;
    return nullptr;
  }
  // The offset is tested first so that the subtraction cannot wrap. In a 1 KB block, offset 1000
  // leaves 24 bytes: length 24 passes, 26 fails.
  if (offset > it->second.size() || it->second.size() - offset < length) {
    error = offsetError;
    return nullptr;
  }
  return it->second.data() + offset;
}

int ExtendedMemory::Move(const ExtendedMove& move) {
  if (move.length % 2 != 0) return xms_error::kInvalidLength;
  int error = xms_error::kOk;
  std::byte* source = Address(move.sourceHandle, move.sourceOffset, move.length,
                              xms_error::kInvalidSourceHandle, xms_error::kInvalidSourceOffset, error);
  // Handle 0 with offset 0 gives a null address while error is still kOk; it is reported as a bad
  // offset.
  if (source == nullptr) return error == xms_error::kOk ? xms_error::kInvalidSourceOffset : error;
  std::byte* dest = Address(move.destHandle, move.destOffset, move.length, xms_error::kInvalidDestHandle,
                            xms_error::kInvalidDestOffset, error);
  if (dest == nullptr) return error == xms_error::kOk ? xms_error::kInvalidDestOffset : error;
  std::memmove(dest, source, move.length);
  return xms_error::kOk;
}

// ---- Expanded memory ----

ExpandedMemory::ExpandedMemory(std::uint32_t totalPages)
    : totalPages_(totalPages), frame_(kPageSize * kPhysicalPages) {}

int ExpandedMemory::AllocatePages(std::uint16_t pages, std::uint16_t& handle) {
  handle = 0xFFFF;
  if (pages > totalPages_) return ems_error::kNotEnoughTotal;
  if (pages > totalPages_ - usedPages_) return ems_error::kNotEnoughFree;
  // 0xFFFF marks a failed call, so the counter stops there and 0xFFFE is the last handle given
  // out.
  if (nextHandle_ == 0xFFFF) return ems_error::kNoHandles;
  try {
    Allocation allocation;
    allocation.pages.resize(std::size_t{pages} * kPageSize);
    handle = nextHandle_++;
    allocations_.emplace(handle, std::move(allocation));
  } catch (const std::bad_alloc&) {
    handle = 0xFFFF;
    return ems_error::kNotEnoughFree;
  }
  usedPages_ += pages;
  return ems_error::kOk;
}

void ExpandedMemory::Flush(int physical) {
  const Mapping& m = map_[static_cast<std::size_t>(physical)];
  if (m.logical == kUnmap) return;
  const auto it = allocations_.find(m.handle);
  if (it == allocations_.end()) return;
  // Needs no bounds check: MapPage admits only logical pages inside the allocation, whose size
  // never changes afterwards.
  std::memcpy(it->second.pages.data() + std::size_t{m.logical} * kPageSize, Physical(physical), kPageSize);
}

void ExpandedMemory::Load(int physical, const Mapping& mapping) {
  map_[static_cast<std::size_t>(physical)] = mapping;
  if (mapping.logical == kUnmap) return;
  const auto it = allocations_.find(mapping.handle);
  // A saved map can name a handle freed since the save; such a page comes up unmapped.
  if (it == allocations_.end()) {
    map_[static_cast<std::size_t>(physical)] = Mapping{};
    return;
  }
  std::memcpy(Physical(physical), it->second.pages.data() + std::size_t{mapping.logical} * kPageSize,
              kPageSize);
}

int ExpandedMemory::MapPage(std::uint16_t handle, std::uint16_t logical, int physical) {
  const auto it = allocations_.find(handle);
  if (it == allocations_.end()) return ems_error::kInvalidHandle;
  if (physical < 0 || physical >= kPhysicalPages) return ems_error::kPhysicalPageOutOfRange;
  // An allocation of 3 pages accepts logical pages 0 to 2, besides kUnmap.
  if (logical != kUnmap && std::size_t{logical} >= it->second.pages.size() / kPageSize) {
    return ems_error::kLogicalPageOutOfRange;
  }
  // Flush must come first: Load replaces the mapping that tells it where the frame's bytes belong.
  Flush(physical);
  Load(physical, Mapping{handle, logical});
  return ems_error::kOk;
}

int ExpandedMemory::Deallocate(std::uint16_t handle) {
  const auto it = allocations_.find(handle);
  if (it == allocations_.end()) return ems_error::kInvalidHandle;
  // These mappings are dropped without a Flush, since the pages behind them are about to go.
  for (Mapping& m : map_) {
    if (m.handle == handle) m = Mapping{};
  }
  usedPages_ -= static_cast<std::uint32_t>(it->second.pages.size() / kPageSize);
  allocations_.erase(it);
  return ems_error::kOk;
}

int ExpandedMemory::SavePageMap(std::uint16_t handle) {
  const auto it = allocations_.find(handle);
  if (it == allocations_.end()) return ems_error::kInvalidHandle;
  if (it->second.saved) return ems_error::kMapAlreadySaved;
  // Keeps only which pages are mapped, not the bytes in the frame.
  it->second.saved = map_;
  return ems_error::kOk;
}

int ExpandedMemory::RestorePageMap(std::uint16_t handle) {
  const auto it = allocations_.find(handle);
  if (it == allocations_.end()) return ems_error::kInvalidHandle;
  if (!it->second.saved) return ems_error::kNoSavedMap;
  const FrameMap saved = *it->second.saved;
  // Cleared so that the handle can save again; the loop below works from the copy.
  it->second.saved.reset();
  for (int p = 0; p < kPhysicalPages; ++p) {
    Flush(p);
    Load(p, saved[static_cast<std::size_t>(p)]);
  }
  return ems_error::kOk;
}

// ---- The drivers ----

MemoryDrivers::MemoryDrivers(std::optional<std::uint32_t> extendedKb,
                             std::optional<std::uint32_t> expandedKb) {
  if (extendedKb) extended_ = std::make_unique<ExtendedMemory>(*extendedKb);
  // Only whole 16 KB pages count: 100 KB gives 6 pages and the last 4 KB are dropped.
  if (expandedKb) expanded_ = std::make_unique<ExpandedMemory>(*expandedKb / 16);
}

namespace {

// A size setting: a decimal number of kilobytes above 0 means present.
std::optional<std::uint32_t> StoreSize(Dos& dos, const char* name, std::optional<std::uint32_t> fallback) {
  const std::optional<std::string> value = dos.Env(name);
  if (!value) return fallback;
  std::uint32_t kb = 0;
  const char* first = value->data();
  const char* last = first + value->size();
  const auto [end, ec] = std::from_chars(first, last, kb);
  // The whole text must be a number: "640K" stops at the K and so means absent, as do an empty
  // text and a value too large for 32 bits.
  if (ec != std::errc() || end != last || kb == 0) return std::nullopt;
  return kb;
}

}  // namespace

MemoryDrivers MemoryDrivers::FromSettings(Dos& dos) {
  return MemoryDrivers(StoreSize(dos, "CANVARO_XMS_KB", kDefaultExtendedKb),
                       StoreSize(dos, "CANVARO_EMS_KB", std::nullopt));
}

}  // namespace canvaro::platform
