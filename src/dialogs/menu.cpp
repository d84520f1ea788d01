/*
 * Builds the pick-list configuration the menus share from a MenuDefinition and turns the way a run
 * ends into an item number. RunMenu takes its list from OpenMenu, runs it once and destroys it on
 * return, while a caller that needs several runs keeps the list from OpenMenu itself. ActionMenu
 * is a RunMenu call with fixed texts and position.
 */
#include "dialogs/menu.h"

#include <array>
#include <string_view>

#include "core/colour_schemes.h"
#include "kit/kit.h"
#include "kit/pick_list.h"
#include "platform/dos.h"

namespace canvaro::dialogs {
namespace {

constexpr std::uint8_t kSlider = 0xB2;
constexpr std::uint8_t kTrack = 0xB0;

// The order is part of the result: ActionMenu returns the index plus 1, so moving a text changes
// the number its callers receive.
constexpr std::array<std::string_view, 3> kActionItems{" None", " Home", " Clear Screen"};

}  // namespace

std::unique_ptr<kit::PickList> OpenMenu(kit::Kit& kit, const MenuDefinition& menu) {
  const kit::ColourSet& colours = core::kDialogColours;
  kit::PickListConfig config;
  config.left = menu.left;
  config.top = menu.top;
  config.right = menu.right;
  config.bottom = menu.bottom;
  config.colours = &colours;
  config.itemWidth = menu.itemWidth;
  config.itemCount = menu.itemCount;
  config.itemText = menu.itemText;
  config.initialItem = menu.initialItem;
  config.frame = kit::kDoubleFrame;
  config.header = menu.header;
  config.headerColour = core::kHeaderAttr;
  config.headerMono = core::kHeaderMono;
  config.shadow = false;
  config.scrollBar = true;
  config.slider = kSlider;
  config.track = kTrack;
  config.mouse = kit.MousePresent();

  std::unique_ptr<kit::PickList> list = kit::PickList::Create(kit, config);
  // Past this point the list exists, so callers use the returned pointer without a null test.
  if (!list) throw platform::ProgramExit{0};
  if (kit.MousePresent()) {
    kit.SetMousePointer(core::kMousePointerChar, kit.PickAttr(colours[kit::kMouseColour]));
    kit.ShowMouse();
  }
  return list;
}

int RunMenu(kit::Kit& kit, const MenuDefinition& menu) {
  const std::unique_ptr<kit::PickList> list = OpenMenu(kit, menu);
  const std::uint8_t code = list->Run();
  // Any ending code other than kSelect becomes 0, which no item uses because items count from 1.
  return code == kit::cmd::kSelect ? list->Choice() : 0;
}

int ActionMenu(kit::Kit& kit) {
  return RunMenu(kit, MenuDefinition{.header = "[ Action ]",
                               .left = 30,
                               .top = 10,
                               .right = 50,
                               .bottom = 13,
                               .itemWidth = 15,
                               .itemCount = static_cast<int>(kActionItems.size()),
                               .itemText = [](int item) { return std::string(kActionItems[static_cast<std::size_t>(item - 1)]); },
                               .initialItem = 1});
}

}  // namespace canvaro::dialogs
