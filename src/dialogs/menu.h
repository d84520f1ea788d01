#pragma once
// The menu pattern every pick-list menu of the editor follows: a kit pick
// list in the dialog colour scheme with the double-line frame, a header
// centred on the top edge, a scroll bar on the right edge and no shadow;
// with a mouse present the pointer becomes 0x04 in the scheme's mouse pair
// and the list takes clicks. A menu returns the chosen item or 0.

#include <functional>
#include <memory>
#include <string>

namespace canvaro::kit {
class Kit;
class PickList;
}  // namespace canvaro::kit

namespace canvaro::dialogs {

// One menu: its header, its interior in screen columns and rows, the item
// width, the number of items, the text of item n (from 1) and the item
// highlighted when it opens.
struct MenuDefinition {
  std::string header;
  int left = 1, top = 1, right = 1, bottom = 1;
  int itemWidth = 1;
  int itemCount = 0;
  std::function<std::string(int item)> itemText;
  int initialItem = 1;
};

// Creates the menu's pick list (not yet shown), with the mouse pointer of
// the pattern when a mouse is present, for a caller that runs it more than
// once. Ends the program with exit code 0 when the kit cannot create it.
std::unique_ptr<kit::PickList> OpenMenu(kit::Kit& kit, const MenuDefinition& menu);

// Runs the menu until it ends and returns the highlighted item's number
// when it ended with select (Enter, or a click on the highlighted item), 0
// otherwise. The screen under it comes back. When the kit cannot create
// the menu the program ends at once with exit code 0 (platform::ProgramExit).
int RunMenu(kit::Kit& kit, const MenuDefinition& menu);

// The start action of a saved screen: 1 " None", 2 " Home",
// 3 " Clear Screen", or 0 when nothing was chosen.
int ActionMenu(kit::Kit& kit);

}  // namespace canvaro::dialogs
