/*
 * Serves allocations from one anonymous mapping, tracking live blocks by offset in an ordered map.
 * The end of the highest block sets how much GiveBack releases and Checksum reads.
 */
#include "platform/memory_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/dos.h"

namespace canvaro::platform {

namespace {

std::size_t PageSize() {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

// Works for any non-zero unit, not only powers of two: 5000 with unit 4096 gives 8192.
std::size_t RoundUp(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

// A capacity of 0 becomes one page, since mmap rejects a zero length.
MemoryImage::MemoryImage(std::size_t capacity)
    : capacity_(RoundUp(capacity == 0 ? 1 : capacity, PageSize())) {
  void* block = mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw RuntimeError{203, "MemoryImage"};
  start_ = static_cast<std::byte*>(block);
}

MemoryImage::~MemoryImage() { munmap(start_, capacity_); }

void* MemoryImage::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (limited_) throw std::bad_alloc();
  if (bytes == 0) bytes = 1;
  if (alignment == 0) alignment = 1;
  // First fit: the lowest gap between live blocks that takes the request.
  std::size_t candidate = 0;
  // With blocks at 0 (10 bytes) and 32 (8 bytes), a request for 8 bytes aligned to 8 moves from 10
  // to 16 and fits before 32.
  for (const auto& [offset, size] : blocks_) {
    const std::size_t aligned = RoundUp(candidate, alignment);
    if (aligned <= offset && offset - aligned >= bytes) break;
    candidate = offset + size;
  }
  const std::size_t aligned = RoundUp(candidate, alignment);
  // Comparing by subtraction keeps a huge request from wrapping round.
  if (aligned > capacity_ || capacity_ - aligned < bytes) throw std::bad_alloc();
  blocks_.emplace(aligned, bytes);
  if (aligned + bytes > top_) top_ = aligned + bytes;
  return start_ + aligned;
}

void MemoryImage::do_deallocate(void* p, std::size_t /*bytes*/, std::size_t /*alignment*/) {
  const auto offset = static_cast<std::size_t>(static_cast<std::byte*>(p) - start_);
  blocks_.erase(offset);
  // Freeing a lower block leaves the top unchanged; only freeing the highest one lowers it.
  top_ = blocks_.empty() ? 0 : blocks_.rbegin()->first + blocks_.rbegin()->second;
}

int MemoryImage::GiveBack() {
  if (top_ == 0) return dos_error::kOk;
  // Blocks and top stay recorded, so contents copied back land at the same addresses.
  if (madvise(start_, RoundUp(top_, PageSize()), MADV_DONTNEED) != 0) return dos_error::kNotEnoughMemory;
  return dos_error::kOk;
}

// FNV-1a over the bytes in use.
std::uint64_t MemoryImage::Checksum() const {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  // Gaps between blocks are hashed too.
  for (std::size_t i = 0; i < top_; ++i) {
    hash ^= static_cast<std::uint8_t>(start_[i]);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

}  // namespace canvaro::platform
