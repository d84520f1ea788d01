/*
 * Offers three pick-one menus built on RunMenu: one for editor commands, one for the character set
 * and one for the line drawing style. The command menu only returns a command code and leaves
 * carrying it out to the caller, whereas the other two write the choice straight into the caller's
 * variable. In all three, items count from 1, and a result outside the item range means that
 * nothing was chosen.
 */
#include "dialogs/fast_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "core/command_codes.h"
#include "core/editor.h"
#include "dialogs/menu.h"

namespace canvaro::dialogs {

namespace {

// Text and code sit in one entry, so reordering the table cannot pair a label with the wrong
// command.
struct FastMenuItem {
  std::string_view text;
  std::uint8_t code;  // performed as if its key had been pressed
};

constexpr std::array<FastMenuItem, kFastMenuItemCount> kFastMenuItems{{
    {"   Attribute Selection", core::command::kPickColour},       // Alt-A
    {"   Toggle Blinking", core::command::kSwitchBlink},          // Alt-B
    {"   Toggle Intensity", core::command::kSwitchIntensity},     // Alt-I
    {"   Reverse color attribute", core::command::kReverse},      // Alt-R
    {"   Fill area with attribute", core::command::kFillArea},    // Alt-F
    {"   Copy area of the screen", core::command::kCopyArea},     // Alt-C
    {"   Move area of the screen", core::command::kMoveArea},     // Alt-M
    {"   Insert a blank line", core::command::kInsertLine},       // Alt-V
    {"   Delete current line", core::command::kDeleteLine},       // Alt-Y
    {"   Clear area of the screen", core::command::kClearArea},   // Alt-Z
    {"   Pick BBS Screen Code", core::command::kControlCode},     // Alt-P
    {"   Get extended char set", core::command::kCharSetMenu},    // Alt-G
    {"   Enclose area in box frame", core::command::kFrameArea},  // Alt-E
    {"   Load a screen file", core::command::kLoad},              // Alt-L
    {"   Save a screen file", core::command::kSave},              // Alt-S
    {"   Help", core::command::kHelp},                            // Alt-H
    {"   Shell to Dos", core::command::kShell},                   // Alt-J
    {"   Exit from Canvaro", core::command::kExit},               // Alt-X
    {"   Undo", core::command::kUndo},                            // Alt-Backspace, F11
    {"   Redo", core::command::kRedo},                            // F12
    {"   Screen title and author", core::command::kScreenRecord}, // Alt-T
}};

// Every item fits the fast menu's item width of 30 and carries a code; the
// interior, rows 3..23, has a row for each item.
constexpr bool FastMenuItemsFit() {
  // Rejecting kNone here also keeps that value free to mean "no choice" in what FastMenu returns.
  for (const FastMenuItem& item : kFastMenuItems)
    if (item.text.size() > 30 || item.code == core::command::kNone) return false;
  return true;
}
static_assert(FastMenuItemsFit(), "a fast-menu item is too wide or has no command");
constexpr int kFastMenuTop = 3;
constexpr int kFastMenuBottom = 23;
// Rows 3 to 23 give 21 rows, which the present table fills exactly; one more item fails to compile
// until the box is made taller.
static_assert(kFastMenuBottom - kFastMenuTop + 1 >= kFastMenuItemCount, "every fast-menu item has a row");

// Two spaces and the ten characters of a set: the user picks it by its look.
std::string SetLook(const core::CharSets& sets, int set) {
  // Sets are numbered from 1 but stored from 0, so set 1 reads sets[0]. The set must be at least
  // 1, or the index would wrap to a huge value.
  return "  " + sets[static_cast<std::size_t>(set - 1)];
}

// Items 1 to 4 of the drawing menu show character sets; a higher number shows the "Normal" text.
constexpr int kLineStyleCount = 4;
constexpr std::string_view kDrawingOffItem = "    Normal";

}  // namespace

// The interior, columns 25 to 55, is 31 wide, so items of width 30 form a single column.
std::uint8_t FastMenu(kit::Kit& kit) {
  const int item = RunMenu(
      kit,
      MenuDefinition{
          .header = "[ Canvaro Fast Menu ]",
          .left = 25,
          .top = kFastMenuTop,
          .right = 55,
          .bottom = kFastMenuBottom,
          .itemWidth = 30,
          .itemCount = kFastMenuItemCount,
          .itemText = [](int n) { return std::string(kFastMenuItems[static_cast<std::size_t>(n - 1)].text); },
          .initialItem = 1});
  // The range test must come before the lookup, since item - 1 would otherwise index outside the
  // table. Choosing item 2 reads entry 1 and returns kSwitchBlink.
  if (item < 1 || item > kFastMenuItemCount) return core::command::kNone;
  return kFastMenuItems[static_cast<std::size_t>(item - 1)].code;
}

// The current set is passed as the initial item, so the menu opens on it; charSet therefore has to
// hold a valid item number, counted from 1, on entry.
void CharSetMenu(kit::Kit& kit, const core::CharSets& sets, int& charSet) {
  const int item = RunMenu(kit, MenuDefinition{.header = "[ Ext Char Set ]",
                                               .left = 32,
                                               .top = 5,
                                               .right = 48,
                                               .bottom = 20,
                                               .itemWidth = 14,
                                               .itemCount = core::kCharSetCount,
                                               .itemText = [&sets](int n) { return SetLook(sets, n); },
                                               .initialItem = charSet});
  // Leaving the menu without a choice keeps the caller's set as it was.
  if (item >= 1 && item <= core::kCharSetCount) charSet = item;
}

// The value of lineStyle is the item number itself, both as the starting highlight and as the
// result. The last item is core::kDrawingOff, so choosing it stores that value and needs no
// separate flag.
void DrawingModeMenu(kit::Kit& kit, const core::CharSets& sets, int& lineStyle) {
  const int item = RunMenu(
      kit, MenuDefinition{.header = "[ Drawing Mode ]",
                          .left = 32,
                          .top = 10,
                          .right = 48,
                          .bottom = 14,
                          .itemWidth = 15,
                          .itemCount = core::kDrawingOff,
                          .itemText =
                              [&sets](int n) {
                                // Without this split the last item would be drawn as a character
                                // set instead of the word for drawing being off.
                                return n <= kLineStyleCount ? SetLook(sets, n) : std::string(kDrawingOffItem);
                              },
                          .initialItem = lineStyle});
  // The upper bound includes kDrawingOff because turning drawing off is a real choice; only
  // results outside the menu leave lineStyle unchanged.
  if (item >= 1 && item <= core::kDrawingOff) lineStyle = item;
}

}  // namespace canvaro::dialogs
