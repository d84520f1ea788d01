/*
 * Checks the memory the program manages for itself, a fixed-size image that acts as a memory
 * resource and the extended and expanded stores, then the settings that decide which stores exist
 * and the errors of starting a child program. Most tests are one running story on one object: each
 * step relies on the blocks, handles or mappings left by the steps before, so their order matters.
 * The stores report failure by returned codes, while the image throws std::bad_alloc. The last two
 * tests are tables whose rows stand alone.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_process.h"
#include "platform/dos.h"
#include "platform/env_dos.h"
#include "platform/memory_image.h"
#include "platform/memory_stores.h"
#include "support/temp_dir.h"

namespace canvaro::platform {
namespace {

// Size is the end of the highest live block, not the sum of the live bytes, so a hole below the
// top does not lower it.
TEST(MemoryImageTest, AllocatesFirstFitAndTracksTheTop) {
  MemoryImage image(1 << 20);
  EXPECT_EQ(image.Size(), 0u);
  void* a = image.allocate(100, 16);
  void* b = image.allocate(200, 16);
  EXPECT_EQ(a, image.Start());
  // The first block ends at 100, and the next multiple of 16 is 112. The second block then ends at
  // 112 + 200 = 312.
  EXPECT_EQ(static_cast<std::byte*>(b), image.Start() + 112);
  EXPECT_EQ(image.Size(), 312u);
  // A freed block in the middle is reused; the top stays.
  image.deallocate(a, 100, 16);
  EXPECT_EQ(image.Size(), 312u);
  // The hole from 0 to 112 has room for 64 bytes and comes before the free space above the second
  // block.
  EXPECT_EQ(image.allocate(64, 8), a);
  // Freeing the highest block lowers the top.
  image.deallocate(b, 200, 16);
  // The top falls past the rest of the hole to the end of the 64-byte block, not just to 112.
  EXPECT_EQ(image.Size(), 64u);
  EXPECT_THROW((void)image.allocate(std::size_t{2} << 20, 1), std::bad_alloc);
}

TEST(MemoryImageTest, ObjectsLiveInTheImage) {
  MemoryImage image(1 << 20);
  {
    // The image is passed on to the string as its memory resource. Without it the 1000 characters
    // would come from the default resource and only the string object would lie in the image.
    auto text = image.New<std::pmr::string>(std::string(1000, 'x'), &image);
    EXPECT_GE(image.Size(), 1000u);
    EXPECT_EQ(std::string_view(*text), std::string(1000, 'x'));
  }
  // Leaving the scope destroys the string and returns both its characters and the object itself.
  EXPECT_EQ(image.Size(), 0u);
}

TEST(MemoryImageTest, NothingIsAllocatedWhileLimited) {
  MemoryImage image(1 << 20);
  (void)image.allocate(10, 1);
  image.LimitToTop();
  // Even one byte is refused, though nearly the whole mebibyte is free.
  EXPECT_THROW((void)image.allocate(1, 1), std::bad_alloc);
  image.Unlimit();
  EXPECT_NO_THROW((void)image.allocate(1, 1));
}

TEST(MemoryImageTest, GivingBackDropsThePages) {
  MemoryImage image(1 << 20);
  const std::size_t bytes = 256 * 1024;
  auto* block = static_cast<unsigned char*>(image.allocate(bytes, 16));
  std::memset(block, 0x5A, bytes);
  const std::uint64_t filled = image.Checksum();
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident(bytes / page);
  // mincore needs a start on a page boundary and writes one byte a page, whose lowest bit says
  // whether the page is in memory. With pages of 4096 bytes that makes 64 entries.
  ASSERT_EQ(mincore(image.Start(), bytes, resident.data()), 0);
  EXPECT_TRUE(resident[0] & 1);

  ASSERT_EQ(image.GiveBack(), 0);
  ASSERT_EQ(mincore(image.Start(), bytes, resident.data()), 0);
  // This has to come before the block is read again, since a read would bring its page back in.
  // The addresses stay usable and read as zero.
  for (std::size_t i = 0; i < resident.size(); ++i) ASSERT_FALSE(resident[i] & 1) << "page " << i;
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[bytes - 1], 0);
  EXPECT_NE(image.Checksum(), filled);
}

TEST(ExtendedMemoryTest, CallsAndTheirErrors) {
  ExtendedMemory xms(100);
  std::uint32_t largest = 0, total = 0;
  EXPECT_EQ(xms.QueryFree(largest, total), 0);
  EXPECT_EQ(largest, 100u);
  std::uint16_t h = 0, h2 = 0;
  EXPECT_EQ(xms.Allocate(101, h), xms_error::kOutOfMemory);
  ASSERT_EQ(xms.Allocate(60, h), 0);
  // Handle 0 must never be given out, because in a move it stands for ordinary memory, with the
  // address in the offset field.
  EXPECT_NE(h, 0);
  EXPECT_EQ(xms.QueryFree(largest, total), 0);
  EXPECT_EQ(largest, 40u);
  EXPECT_EQ(xms.Allocate(41, h2), xms_error::kOutOfMemory);

  std::vector<std::byte> mine(4096), back(4096);
  for (std::size_t i = 0; i < mine.size(); ++i) mine[i] = std::byte(i % 256);
  const auto address = [](std::vector<std::byte>& v) { return reinterpret_cast<std::uintptr_t>(v.data()); };
  struct MoveCase {
    const char* name;
    ExtendedMove move;
    int error;
  };
  // The rows run in order on one block: "out" stores the pattern at 1024 and "back" fetches it, so
  // the failing moves between them must leave it intact. "past the block's end" starts at 61440 -
  // 4094 = 57346 and would end at 61442, two bytes too far.
  const MoveCase cases[] = {
      {"out", {4096, 0, address(mine), h, 1024}, 0},
      {"odd length", {4095, 0, address(mine), h, 0}, xms_error::kInvalidLength},
      {"bad source handle", {16, 99, 0, h, 0}, xms_error::kInvalidSourceHandle},
      {"bad destination handle", {16, 0, address(mine), 99, 0}, xms_error::kInvalidDestHandle},
      {"past the block's end", {4096, 0, address(mine), h, 60 * 1024 - 4094}, xms_error::kInvalidDestOffset},
      {"from past the end", {16, h, 60 * 1024, 0, address(back)}, xms_error::kInvalidSourceOffset},
      {"back", {4096, h, 1024, 0, address(back)}, 0},
  };
  for (const MoveCase& c : cases) EXPECT_EQ(xms.Move(c.move), c.error) << c.name;
  EXPECT_EQ(back, mine);

  EXPECT_EQ(xms.Free(99), xms_error::kInvalidHandle);
  EXPECT_EQ(xms.Free(h), 0);
  EXPECT_EQ(xms.Free(h), xms_error::kInvalidHandle);
  EXPECT_EQ(xms.QueryFree(largest, total), 0);
  EXPECT_EQ(total, 100u);
}

// Of 8 pages, 9 exceed the total, while 4 exceed only the 3 left after the first allocation; the
// two refusals have different codes.
TEST(ExpandedMemoryTest, PagesKeepWhatWasWrittenWhileMapped) {
  ExpandedMemory ems(8);
  std::uint16_t h = 0, other = 0;
  EXPECT_EQ(ems.AllocatePages(9, h), ems_error::kNotEnoughTotal);
  ASSERT_EQ(ems.AllocatePages(5, h), 0);
  EXPECT_EQ(ems.AllocatePages(4, other), ems_error::kNotEnoughFree);
  EXPECT_EQ(ems.FreePages(), 3u);
  std::byte* frame = ems.PageFrame();
  ASSERT_NE(frame, nullptr);

  // All five logical pages pass through physical page 0, so each letter must survive its page
  // being mapped out.
  for (std::uint16_t page = 0; page < 5; ++page) {
    ASSERT_EQ(ems.MapPage(h, page, 0), 0);
    std::memset(frame, 'a' + page, ExpandedMemory::kPageSize);
  }
  // A mixed order shows that pages are found by number, not by when they were last mapped.
  for (std::uint16_t page : {3, 0, 4, 1, 2}) {
    ASSERT_EQ(ems.MapPage(h, page, 0), 0);
    EXPECT_EQ(frame[0], std::byte('a' + page));
    EXPECT_EQ(frame[ExpandedMemory::kPageSize - 1], std::byte('a' + page));
  }
  EXPECT_EQ(ems.MapPage(h, 5, 0), ems_error::kLogicalPageOutOfRange);
  EXPECT_EQ(ems.MapPage(h, 0, 4), ems_error::kPhysicalPageOutOfRange);
  EXPECT_EQ(ems.MapPage(77, 0, 0), ems_error::kInvalidHandle);

  // The mapping saved for the handle comes back, with its contents.
  ASSERT_EQ(ems.MapPage(h, 2, 1), 0);
  // Logical page 2 is in physical page 1 now. Page 4 then takes its place, and restoring brings
  // back 2, whose letter is 'a' + 2 = 'c'. A handle holds one saved map, and restoring uses it up.
  ASSERT_EQ(ems.SavePageMap(h), 0);
  EXPECT_EQ(ems.SavePageMap(h), ems_error::kMapAlreadySaved);
  ASSERT_EQ(ems.MapPage(h, 4, 1), 0);
  ASSERT_EQ(ems.RestorePageMap(h), 0);
  EXPECT_EQ(frame[ExpandedMemory::kPageSize], std::byte('c'));
  EXPECT_EQ(ems.RestorePageMap(h), ems_error::kNoSavedMap);

  EXPECT_EQ(ems.Deallocate(h), 0);
  EXPECT_EQ(ems.Deallocate(h), ems_error::kInvalidHandle);
  EXPECT_EQ(ems.FreePages(), 8u);
}

TEST(MemoryDriversTest, PresentOrAbsentBySettings) {
  struct Case {
    std::map<std::string, std::string> env;
    // An empty value means the driver must be absent, which is not the same as present with
    // nothing free.
    std::optional<std::uint32_t> extendedKb;
    std::optional<std::uint32_t> expandedPages;
  };
  // Expanded memory is set in KB but counted in pages of 16 KB: 1024 gives 64 pages and 64 gives
  // 4. Zero, "absent" and a number with letters after it each leave the driver out.
  const Case cases[] = {
      {{}, MemoryDrivers::kDefaultExtendedKb, {}},
      {{{"CANVARO_XMS_KB", "0"}}, {}, {}},
      {{{"CANVARO_XMS_KB", "absent"}, {"CANVARO_EMS_KB", "1024"}}, {}, 64},
      {{{"CANVARO_XMS_KB", "2048"}, {"CANVARO_EMS_KB", "absent"}}, 2048, {}},
      {{{"CANVARO_XMS_KB", "12kb"}, {"CANVARO_EMS_KB", "0"}}, {}, {}},
      {{{"CANVARO_XMS_KB", "512"}, {"CANVARO_EMS_KB", "64"}}, 512, 4},
  };
  for (const Case& c : cases) {
    test::EnvDos dos;
    dos.env = c.env;
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    SCOPED_TRACE(shown);
    MemoryDrivers drivers = MemoryDrivers::FromSettings(dos);
    // Stops here on a mismatch, as the lines below use the pointer.
    ASSERT_EQ(drivers.ExtendedDriver() != nullptr, c.extendedKb.has_value());
    if (c.extendedKb) {
      std::uint32_t largest = 0, total = 0;
      drivers.ExtendedDriver()->QueryFree(largest, total);
      EXPECT_EQ(total, *c.extendedKb);
    }
    ASSERT_EQ(drivers.ExpandedManager() != nullptr, c.expandedPages.has_value());
    if (c.expandedPages) {
      EXPECT_EQ(drivers.ExpandedManager()->FreePages(), *c.expandedPages);
    }
  }
}

TEST(RunChildTest, StartErrorsAreDosErrors) {
  test::TempDir dir;
  const std::string plain = dir.Write("plain", "not a program\n");
  // The literal is split because the E would otherwise be read as part of the hex escape. The
  // length is 1 + 11 = 12 bytes.
  const std::string noFormat = dir.Write("noformat", std::string("\x7f"
                                                                 "ELF garbage",
                                                                 12));
  // With the execute bit set, the start gets as far as the contents and fails on them; the plain
  // file, without it, is refused earlier.
  chmod(noFormat.c_str(), 0755);
  struct Case {
    std::string path;
    std::vector<std::string> args;
    int error;
  };
  const Case cases[] = {
      {"/bin/sh", {"-c", "exit 3"}, 0},
      {"sh", {"-c", "true"}, 0},
      {"", {}, dos_error::kFileNotFound},
      {dir.Path("missing"), {}, dos_error::kFileNotFound},
      {"no-such-program-in-path", {}, dos_error::kFileNotFound},
      {dir.path(), {}, dos_error::kAccessDenied},
      {plain, {}, dos_error::kAccessDenied},
      {noFormat, {}, 11},
  };
  // Only the start is judged: the shell that exits with 3 still gives 0.
  for (const Case& c : cases) EXPECT_EQ(RunChild(c.path, c.args), c.error) << c.path;
}

}  // namespace
}  // namespace canvaro::platform
