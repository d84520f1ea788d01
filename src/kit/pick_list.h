#pragma once
// The pick list: a framed window of items laid out in as many columns as
// the interior holds, one item highlighted, moved with the cursor keys and
// the mouse, ended by select, quit or any extra bound command.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "kit/cell.h"
#include "kit/command_processor.h"
#include "kit/window.h"

namespace canvaro::kit {

class Kit;

// The last cell of an item text that was cut short to fit its item: ►.
inline constexpr char kCutMark = '\x10';

struct PickListConfig {
  int left = 1, top = 1, right = 1, bottom = 1;  // interior, screen coordinates
  const ColourSet* colours = nullptr;
  int itemWidth = 1;
  int itemCount = 0;
  std::function<std::string(int item)> itemText;  // item from 1
  int initialItem = 1;
  FrameChars frame = kDoubleFrame;
  std::string header;  // centred on the top edge; empty for none
  std::uint8_t headerColour = 0x1F, headerMono = 0x70;
  bool shadow = false;
  bool scrollBar = false;
  std::uint8_t slider = 0xB2, track = 0xB0;
  bool mouse = false;  // accept mouse commands (when a mouse is present)
  // For texts of any length (names): with more than one column, every item
  // leaves its last cell blank, never highlighted, so that one blank at
  // least stands between the columns; a text longer than an item shows is
  // cut and its last shown cell is kCutMark.
  bool separateColumns = false;
};

class PickList {
 public:
  // nullptr when the kit cannot create it.
  static std::unique_ptr<PickList> Create(Kit& kit, const PickListConfig& config);
  ~PickList();  // erases the window

  // Its own command processor, with the navigation keys bound: arrows, Home,
  // End, PgUp, PgDn move; Enter is select (3); Esc and the right button are
  // quit (4); the left button clicks. Extra bindings end the list with
  // their code.
  CommandProcessor& Commands() { return commands_; }

  void SetChoice(int item);
  int Choice() const { return choice_; }
  // Changes the items (count and text); the choice is kept in range.
  void SetItems(int count, std::function<std::string(int)> itemText);
  void SetEmptyText(std::string text) { emptyText_ = std::move(text); }

  // Shows the list and runs it until select, quit or an extra command;
  // returns that command code. The highlighted item is Choice() (0 when
  // the list is empty). A click on an item highlights it; a click on the
  // highlighted item selects it; clicks elsewhere are ignored.
  std::uint8_t Run();
  void Draw();

  Window& window() { return *window_; }
  int Columns() const { return columns_; }
  // The cells of an item that show its text (the item width, less the
  // blank between columns).
  int TextWidth() const;

 private:
  PickList(Kit& kit, const PickListConfig& config, std::unique_ptr<Window> window);
  void EnsureVisible();
  int RowCount() const;
  std::string ItemCell(int item) const;  // the text cut or padded to the item width
  int Target(std::uint8_t code) const;   // where a navigation command moves to
  int ItemAt(int col, int row) const;  // screen position -> item, 0 for none

  Kit& kit_;
  PickListConfig config_;
  std::unique_ptr<Window> window_;
  CommandProcessor commands_;
  int columns_ = 1;
  int choice_ = 1;
  int firstRow_ = 0;  // first item row shown
  std::string emptyText_;
};

}  // namespace canvaro::kit
