/*
 * Checks how SwapStores picks a place for the program image, and that it gives the place back. The
 * main table varies memory sizes, drive kind, free space, file name and settings around the exact
 * limits for a 100000-byte image. ReserveSwapStore makes the choice, Reserved reports it, and
 * ReleaseSwapStore, ReleaseAtExit or the destructor undoes it. Further tests look at the swap file
 * itself: which existing entries may be replaced when it is made, and which must survive when it
 * is removed.
 */
#include "environment/swap_stores.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "environment/swap_machine.h"

namespace canvaro::environment {
namespace {

using test::SwapMachine;

// Gives readable names to failure messages and traces. The switch has no default, so a compiler
// can warn about a new enumerator; the final return covers a value outside the enumeration.
const char* StoreName(SwapStore store) {
  switch (store) {
    case SwapStore::None:
      return "none";
    case SwapStore::Expanded:
      return "expanded";
    case SwapStore::Extended:
      return "extended";
    case SwapStore::File:
      return "file";
  }
  return "?";
}

// The image of every case is 100000 bytes: 98 KB, 7 pages of 16 KB.
constexpr std::int64_t kImage = 100000;

struct Case {
  const char* name;
  std::optional<std::uint32_t> extendedKb;
  std::optional<std::uint32_t> expandedKb;
  bool removable;
  // Empty means that the real free space of the drive is used; -1 plays a drive whose free space
  // cannot be told.
  std::optional<std::int64_t> freeSpace;
  std::string swapFileName;
  SwapSettings settings;
  SwapStore store;
  // Whether messages are still on after the reservation. They go off when a memory store is taken
  // and quietInMemory is set; a failed reservation or the swap file leaves them on.
  bool messagesAfter;
};

// Differs from the usual choice in order alone: with 98 KB extended and 1024 KB expanded both have
// room, so the order decides.
constexpr SwapSettings kExpandedFirst{.useExpanded = true,
                                      .useExtended = true,
                                      .expandedFirst = true,
                                      .quietInMemory = true,
                                      .swapToFloppy = false,
                                      .hideSwapFile = true};
// Both memory stores have room in the case that uses this, so reaching the swap file proves that
// the switches are obeyed.
constexpr SwapSettings kNoMemory{.useExpanded = false,
                                 .useExtended = false,
                                 .expandedFirst = false,
                                 .quietInMemory = true,
                                 .swapToFloppy = false,
                                 .hideSwapFile = true};
// Lets the swap file go to a removable drive, which is otherwise refused.
constexpr SwapSettings kFloppyAllowed{.useExpanded = true,
                                      .useExtended = true,
                                      .expandedFirst = false,
                                      .quietInMemory = true,
                                      .swapToFloppy = true,
                                      .hideSwapFile = true};
// Keeps the messages on even though the image goes to memory.
constexpr SwapSettings kChatty{.useExpanded = true,
                               .useExtended = true,
                               .expandedFirst = false,
                               .quietInMemory = false,
                               .swapToFloppy = false,
                               .hideSwapFile = true};

// clang-format off
const Case kCases[] = {
    {"extended with room, expanded present", 98, 1024, false, {}, "Canvaro.$$$", kSwapSettings, SwapStore::Extended,
     false},
    {"extended with room, no expanded", 98, {}, false, {}, "Canvaro.$$$", kSwapSettings, SwapStore::Extended, false},
    {"extended too small, expanded present", 97, 1024, false, {}, "Canvaro.$$$", kSwapSettings, SwapStore::Expanded,
     false},
    {"only expanded", {}, 1024, false, {}, "Canvaro.$$$", kSwapSettings, SwapStore::Expanded, false},
    {"expanded with exactly the pages", {}, 7 * 16, false, {}, "Canvaro.$$$", kSwapSettings, SwapStore::Expanded,
     false},
    {"expanded one page short", {}, 6 * 16, false, {}, "Canvaro.$$$", kSwapSettings, SwapStore::File, true},
    {"expanded first when set so", 98, 1024, false, {}, "Canvaro.$$$", kExpandedFirst, SwapStore::Expanded, false},
    {"extended too small, nothing else", 97, {}, false, {}, "Canvaro.$$$", kSwapSettings, SwapStore::File, true},
    {"neither", {}, {}, false, {}, "Canvaro.$$$", kSwapSettings, SwapStore::File, true},
    {"memory stores switched off", 98, 1024, false, {}, "Canvaro.$$$", kNoMemory, SwapStore::File, true},
    {"memory store with messages kept", 98, {}, false, {}, "Canvaro.$$$", kChatty, SwapStore::Extended, true},
    {"neither, on a removable drive", {}, {}, true, {}, "Canvaro.$$$", kSwapSettings, SwapStore::None, true},
    {"a removable drive when allowed", {}, {}, true, {}, "Canvaro.$$$", kFloppyAllowed, SwapStore::File, true},
    {"memory on a removable drive", 98, {}, true, {}, "Canvaro.$$$", kSwapSettings, SwapStore::Extended, false},
    {"free space equal to the image", {}, {}, false, kImage, "Canvaro.$$$", kSwapSettings, SwapStore::None, true},
    {"free space one byte more", {}, {}, false, kImage + 1, "Canvaro.$$$", kSwapSettings, SwapStore::File, true},
    {"free space that cannot be told", {}, {}, false, -1, "Canvaro.$$$", kSwapSettings, SwapStore::None, true},
    {"neither, no swap file name", {}, {}, false, {}, "", kSwapSettings, SwapStore::None, true},
};
// clang-format on

TEST(SwapStoresTest, ChoosesTheStore) {
  // The limits in numbers: 98 KB is 100352 bytes and fits, 97 KB is 99328 and does not. Seven
  // pages are 114688 bytes and fit, six are 98304 and do not. For the file, free space must exceed
  // the image, so 100000 is refused and 100001 is enough.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SwapMachine m(c.extendedKb, c.expandedKb, kImage, c.settings);
    // Set after the machine has already called InitSwap, so the cases also show that the drive is
    // examined at the time of the reservation.
    m.dos.removable = c.removable;
    m.dos.freeSpace = c.freeSpace;
    // The table's limits are worked out for exactly this size; alignment padding or a changed
    // pattern block would shift them.
    ASSERT_EQ(m.image.Size(), static_cast<std::size_t>(kImage));

    EXPECT_EQ(m.stores.ReserveSwapStore(m.image.Top(), c.swapFileName), c.store != SwapStore::None);
    EXPECT_EQ(m.stores.Reserved(), c.store) << StoreName(m.stores.Reserved());
    EXPECT_EQ(m.stores.SwapMessages(), c.messagesAfter);
    // A swap file may appear only when it is the chosen store, so a refused or memory reservation
    // must not leave one behind.
    EXPECT_EQ(std::filesystem::exists(m.SwapFile()), c.store == SwapStore::File);
    if (c.store != SwapStore::None) {
      EXPECT_EQ(m.stores.ImageSize(), kImage);
    }

    // Also called when the reservation failed, so releasing with nothing reserved must be
    // harmless.
    m.stores.ReleaseSwapStore();
    EXPECT_EQ(m.stores.Reserved(), SwapStore::None);
    EXPECT_FALSE(std::filesystem::exists(m.SwapFile()));
  }
}

TEST(SwapStoresTest, ReleasedMemoryCanBeReservedAgain) {
  struct Again {
    std::optional<std::uint32_t> extendedKb, expandedKb;
    SwapStore store;
  };
  // Exactly enough memory for one image: a second reservation works only
  // when the first gave everything back.
  const Again cases[] = {
      {98, {}, SwapStore::Extended}, {{}, 7 * 16, SwapStore::Expanded}, {{}, {}, SwapStore::File}};
  for (const Again& c : cases) {
    SCOPED_TRACE(StoreName(c.store));
    SwapMachine m(c.extendedKb, c.expandedKb, kImage);
    // The second round fails if the first release kept even one page or kilobyte, since there is
    // no spare memory.
    for (int shell = 0; shell < 2; ++shell) {
      ASSERT_TRUE(m.stores.ReserveSwapStore(m.image.Top(), "Canvaro.$$$"));
      EXPECT_EQ(m.stores.Reserved(), c.store);
      // One store at a time.
      EXPECT_FALSE(m.stores.ReserveSwapStore(m.image.Top(), "Canvaro.$$$"));
      // The refused second request must leave the first reservation as it was.
      EXPECT_EQ(m.stores.Reserved(), c.store);
      m.stores.ReleaseSwapStore();
      EXPECT_EQ(m.stores.Reserved(), SwapStore::None);
    }
  }
}

// Grow(0) allocates nothing, so the top of the image is also its start. Both memory stores have
// room and a file name is given, so the refusal comes from the empty image alone.
TEST(SwapStoresTest, AnEmptyImageReservesNothing) {
  SwapMachine m(98, 1024, 0);
  EXPECT_FALSE(m.stores.ReserveSwapStore(m.image.Top(), "Canvaro.$$$"));
  EXPECT_EQ(m.stores.Reserved(), SwapStore::None);
}

TEST(SwapStoresTest, WithoutADriverThereIsNoExtendedMemory) {
  SwapMachine m({}, {}, kImage);
  EXPECT_FALSE(m.stores.ExtendedPresent());
  EXPECT_FALSE(m.stores.ExpandedPresent());
  // 64 KB is too little for the image, which shows that a store counts as present whether or not
  // the image would fit.
  SwapMachine n(64, 64, kImage);
  EXPECT_TRUE(n.stores.ExtendedPresent());
  EXPECT_TRUE(n.stores.ExpandedPresent());
}

// Only a leftover of exactly the swap file's name that is a regular file of
// the user's is removed before the swap file is made; any other entry stays
// as it was: a user's file whose name differs only in case, a planted link,
// another user's file. Where the name is taken, no swap file is made.
TEST(SwapStoresTest, OnlyTheUsersOwnLeftoverSwapFileIsReplaced) {
  // OtherCase relies on a file system that tells upper and lower case apart, so that both names
  // can exist side by side.
  enum class Leftover { ReadOnlyFile, OtherCase, Link, OtherUsersFile };
  struct LeftoverCase {
    const char* name;
    Leftover kind;
    const char* entry;  // the entry there before the shell
    bool reserved;      // a swap file was made
  };
  const LeftoverCase cases[] = {
      {"read-only leftover of the user's", Leftover::ReadOnlyFile, "Canvaro.$$$", true},
      {"user's file in other letters", Leftover::OtherCase, "CANVARO.$$$", true},
      {"planted link", Leftover::Link, "Canvaro.$$$", false},
      {"another user's file", Leftover::OtherUsersFile, "Canvaro.$$$", false},
  };
  for (const LeftoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Changing a file's owner takes root. The loop continues rather than skipping the test, so the
    // other cases still count.
    if (c.kind == Leftover::OtherUsersFile && geteuid() != 0) {
      std::cout << "skipped: another user's file needs root to be made\n";
      continue;
    }
    SwapMachine m({}, {}, kImage);
    // The link points at this file. If the swap file were opened through the link, these contents
    // would be lost; they are compared at the end of each case.
    const std::string victim = m.dir.Write("victim", "keep me");
    const std::string entry = m.dir.Path(c.entry);
    if (c.kind == Leftover::Link) {
      ASSERT_EQ(symlink(victim.c_str(), entry.c_str()), 0);
    } else {
      m.dir.Write(c.entry, "left over");
      // Read-only for everyone, so an ordinary user cannot reopen the leftover for writing: it has
      // to be removed and a new file made.
      ASSERT_EQ(chmod(entry.c_str(), 0444), 0);
      if (c.kind == Leftover::OtherUsersFile) {
        ASSERT_EQ(chown(entry.c_str(), 4321, 4321), 0);
      }
    }

    ASSERT_EQ(m.stores.ReserveSwapStore(m.image.Top(), "Canvaro.$$$"), c.reserved);
    struct stat st {};
    if (c.reserved) {
      EXPECT_EQ(m.stores.Reserved(), SwapStore::File);
      // lstat does not follow links, so a link under the swap file's name would fail the
      // regular-file check.
      ASSERT_EQ(lstat(m.SwapFile().c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      // Mode 0600 and size 0 show a new file: the leftover had mode 0444 and nine bytes.
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      EXPECT_EQ(st.st_size, 0);
      m.stores.ReleaseSwapStore();
      // symlink_status looks at the entry itself, so even a link that leads nowhere would be
      // noticed.
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m.SwapFile())));
    } else {
      EXPECT_EQ(m.stores.Reserved(), SwapStore::None);
    }
    // The read-only leftover is the one entry that was meant to go; it was replaced and then
    // released.
    if (c.kind != Leftover::ReadOnlyFile) {
      EXPECT_EQ(lstat(entry.c_str(), &st), 0) << "the entry stays";
      // Through the link the contents would be the victim's, which the last check covers.
      if (c.kind != Leftover::Link) {
        EXPECT_EQ(test::ReadWholeFile(entry), "left over");
      }
    }
    EXPECT_EQ(test::ReadWholeFile(victim), "keep me");
  }
}

// The swap file's removal takes only the swap file: a file put in its place
// meanwhile stays.
TEST(SwapStoresTest, ReleaseLeavesAFilePutInTheSwapFilesPlace) {
  SwapMachine m({}, {}, kImage);
  ASSERT_TRUE(m.stores.ReserveSwapStore(m.image.Top(), "Canvaro.$$$"));
  // The name is freed and taken again by a different file, so a release that went by the name
  // alone would delete it.
  ASSERT_EQ(unlink(m.SwapFile().c_str()), 0);
  m.dir.Write("Canvaro.$$$", "someone else's");
  m.stores.ReleaseSwapStore();
  EXPECT_EQ(test::ReadWholeFile(m.SwapFile()), "someone else's");
}

TEST(SwapStoresTest, TheExitCleanUpGivesBackWhatIsReserved) {
  std::string swapFile;
  {
    SwapMachine m({}, {}, kImage);
    swapFile = m.SwapFile();
    ASSERT_TRUE(m.stores.ReserveSwapStore(m.image.Top(), "Canvaro.$$$"));
    ASSERT_TRUE(std::filesystem::exists(swapFile));
    // Has the same effect as an ordinary release: the file is gone and nothing stays reserved.
    m.stores.ReleaseAtExit();
    EXPECT_FALSE(std::filesystem::exists(swapFile));
    EXPECT_EQ(m.stores.Reserved(), SwapStore::None);
  }
  {
    // Without the explicit call, the end of the stores' life does it.
    SwapMachine m({}, {}, kImage);
    swapFile = m.SwapFile();
    {
      // A second set of stores over the same machine, in its own scope, so that it ends while the
      // machine lives on.
      SwapStores stores(m.dos, m.image, m.drivers);
      stores.FindExtendedDriver();
      stores.InitSwap();
      ASSERT_TRUE(stores.ReserveSwapStore(m.image.Top(), "Canvaro.$$$"));
      ASSERT_TRUE(std::filesystem::exists(swapFile));
    }
    // Checked while m still holds the temporary directory; once that is removed, a forgotten swap
    // file could no longer be seen.
    EXPECT_FALSE(std::filesystem::exists(swapFile));
  }
}

}  // namespace
}  // namespace canvaro::environment
