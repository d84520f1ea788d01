#pragma once
// The extended-memory driver and the expanded-memory manager, as stand-ins
// that hold blocks of host memory. Each answers the calls the swapper makes
// with the error codes the real ones used (0 for success). Whether each is
// present, and how much memory it manages, comes from the settings
// CANVARO_XMS_KB and CANVARO_EMS_KB (see MemoryDrivers::FromSettings).

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canvaro::platform {

class Dos;

// ---- Extended memory ----

namespace xms_error {
inline constexpr int kOk = 0;
inline constexpr int kOutOfMemory = 0xA0;  // all extended memory is allocated
inline constexpr int kNoHandles = 0xA1;    // all handles are in use
inline constexpr int kInvalidHandle = 0xA2;
inline constexpr int kInvalidSourceHandle = 0xA3;
inline constexpr int kInvalidSourceOffset = 0xA4;
inline constexpr int kInvalidDestHandle = 0xA5;
inline constexpr int kInvalidDestOffset = 0xA6;
inline constexpr int kInvalidLength = 0xA7;
}  // namespace xms_error

// The move structure of "move extended memory block". Handle 0 stands for
// the program's own memory: its offset is then the address there.
struct ExtendedMove {
  std::uint32_t length = 0;  // must be even
  std::uint16_t sourceHandle = 0;
  std::uint64_t sourceOffset = 0;
  std::uint16_t destHandle = 0;
  std::uint64_t destOffset = 0;
};

class ExtendedMemory {
 public:
  explicit ExtendedMemory(std::uint32_t totalKb) : totalKb_(totalKb) {}

  // Largest free block and total free memory, in kilobytes.
  int QueryFree(std::uint32_t& largestKb, std::uint32_t& totalFreeKb) const;
  int Allocate(std::uint32_t kb, std::uint16_t& handle);
  int Free(std::uint16_t handle);
  int Move(const ExtendedMove& move);

 private:
  std::byte* Address(std::uint16_t handle, std::uint64_t offset, std::uint32_t length, int handleError,
                     int offsetError, int& error);

  std::uint32_t totalKb_;
  std::uint32_t usedKb_ = 0;
  std::uint16_t nextHandle_ = 1;
  std::map<std::uint16_t, std::vector<std::byte>> blocks_;
};

// ---- Expanded memory ----

namespace ems_error {
inline constexpr int kOk = 0;
inline constexpr int kInternal = 0x80;
inline constexpr int kInvalidHandle = 0x83;
inline constexpr int kNoHandles = 0x85;
inline constexpr int kNotEnoughTotal = 0x87;  // more pages than the manager has
inline constexpr int kNotEnoughFree = 0x88;   // more pages than are free
inline constexpr int kLogicalPageOutOfRange = 0x8A;
inline constexpr int kPhysicalPageOutOfRange = 0x8B;
inline constexpr int kMapAlreadySaved = 0x8D;
inline constexpr int kNoSavedMap = 0x8E;
}  // namespace ems_error

// Logical pages are brought into the page frame, a fixed 64 KB block of
// four 16 KB physical pages, by mapping them; what is written into a mapped
// physical page belongs to that logical page.
class ExpandedMemory {
 public:
  static constexpr std::size_t kPageSize = 16384;
  static constexpr int kPhysicalPages = 4;
  static constexpr std::uint16_t kUnmap = 0xFFFF;  // logical page for "unmap"

  explicit ExpandedMemory(std::uint32_t totalPages);

  // The page frame's address, or nullptr when there is none.
  std::byte* PageFrame() { return frame_.data(); }
  int AllocatePages(std::uint16_t pages, std::uint16_t& handle);
  // Maps a logical page of the handle (or kUnmap) to a physical page.
  int MapPage(std::uint16_t handle, std::uint16_t logical, int physical);
  int Deallocate(std::uint16_t handle);
  // Saves and restores the mapping of the page frame, held for the handle.
  int SavePageMap(std::uint16_t handle);
  int RestorePageMap(std::uint16_t handle);
  std::uint32_t FreePages() const { return totalPages_ - usedPages_; }

 private:
  struct Mapping {
    std::uint16_t handle = 0;
    std::uint16_t logical = kUnmap;
  };
  using FrameMap = std::array<Mapping, kPhysicalPages>;
  struct Allocation {
    std::vector<std::byte> pages;  // 16 KB each
    std::optional<FrameMap> saved;
  };
  std::byte* Physical(int physical) { return frame_.data() + static_cast<std::size_t>(physical) * kPageSize; }
  // Writes what a physical page holds back to the logical page mapped there.
  void Flush(int physical);
  void Load(int physical, const Mapping& mapping);

  std::uint32_t totalPages_;
  std::uint32_t usedPages_ = 0;
  std::uint16_t nextHandle_ = 1;
  std::vector<std::byte> frame_;
  FrameMap map_{};
  std::map<std::uint16_t, Allocation> allocations_;
};

// ---- The drivers the machine offers ----

class MemoryDrivers {
 public:
  // Extended memory when no setting says otherwise: as much as a driver of
  // the classic interface can report.
  static constexpr std::uint32_t kDefaultExtendedKb = 65535;

  // Absent stores are nullopt; present ones give their size in kilobytes.
  MemoryDrivers(std::optional<std::uint32_t> extendedKb, std::optional<std::uint32_t> expandedKb);

  // From the environment: CANVARO_XMS_KB and CANVARO_EMS_KB hold a size in
  // kilobytes, or "0" or "absent" for no such store (any other text counts
  // as absent too). Unset: extended memory present with kDefaultExtendedKb,
  // expanded memory absent.
  static MemoryDrivers FromSettings(Dos& dos);

  // The extended-memory driver, found the way the multiplex interrupt would
  // report it; nullptr when there is none.
  ExtendedMemory* ExtendedDriver() { return extended_.get(); }
  // The expanded-memory manager, when its device is installed and ready;
  // nullptr otherwise.
  ExpandedMemory* ExpandedManager() { return expanded_.get(); }

 private:
  std::unique_ptr<ExtendedMemory> extended_;
  std::unique_ptr<ExpandedMemory> expanded_;
};

}  // namespace canvaro::platform
