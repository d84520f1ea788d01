#pragma once
// Three small modal dialogs other commands borrow: the Yes/No confirm box,
// the please-wait box and the one-row prompt on the top screen row. Each is
// drawn over the screen and puts back what it covered when it closes; none
// touches the edit area's cells.

#include <memory>
#include <string>
#include <string_view>

#include "kit/cell.h"

namespace canvaro::kit {
class Kit;
class Window;
}  // namespace canvaro::kit

namespace canvaro::dialogs {

// The confirm box's answers. Callers take only Yes as consent.
inline constexpr int kConfirmOther = 0;  // Esc, the right mouse button
inline constexpr int kConfirmYes = 1;
inline constexpr int kConfirmNo = 2;

// Asks Yes or No under a header centred on the top edge, the highlight on
// Yes when defaultYes is true, else on No. Y or y answers Yes and N or n
// answers No at once; Enter takes the highlighted answer. Ends the program
// with exit code 0 (platform::ProgramExit) when the kit cannot create it.
int ConfirmBox(kit::Kit& kit, std::string_view header, bool defaultYes);

// A question that only Y or y answers Yes: a one-row box under a header
// with the question, for answers that could lose work (leaving or loading
// over unsaved changes). Every other key, Enter and Esc included, and any
// mouse click answer No; so does a box the kit cannot create.
bool AskUnsaved(kit::Kit& kit, std::string_view header, std::string_view question);

// A framed box over the screen in the boxes' colours: the double-line
// frame, a shadow, the header on its top edge and the cursor hidden; shown,
// its interior cleared. Nothing when the kit cannot create or show it.
std::unique_ptr<kit::Window> ShowBox(kit::Kit& kit, int left, int top, int right, int bottom,
                                     std::string_view header);

// The please-wait box: a one-row message under a header while the caller
// works, with the cursor hidden. Exactly one Close follows each Open.
class WaitBox {
 public:
  explicit WaitBox(kit::Kit& kit);
  ~WaitBox();
  WaitBox(const WaitBox&) = delete;
  WaitBox& operator=(const WaitBox&) = delete;

  // Shows the message (its first 60 characters, centred) and returns at
  // once. When the box cannot be created the work goes on without it; the
  // cursor is hidden all the same.
  void Open(std::string_view message, std::string_view header);
  // Removes the box and gives back the cursor shape in force at Open, and
  // the console's output window, cursor and attribute.
  void Close();

 private:
  class SavedConsole;
  kit::Kit& kit_;
  std::unique_ptr<SavedConsole> console_;
  std::unique_ptr<kit::Window> window_;  // empty when none could be opened
  kit::CursorShape cursor_ = kit::CursorShape::Normal;  // in force at Open
  bool open_ = false;
};

// Edits `text` on the top screen row after the prompt, in a field 60
// columns wide holding at most maxLength characters; upperCase turns typed
// letters into capitals. Returns false when the field was left with Esc
// (or could not be created); `text` holds the edited value either way.
bool PromptLine(kit::Kit& kit, std::string_view prompt, bool upperCase, int maxLength, std::string& text);
// PromptLine for a file name, kept as the file system's bytes: the field
// shows each UTF-8 character of it as its code page 437 glyph (else "?")
// and adds a typed character in UTF-8; maxLength counts bytes.
bool PromptFileName(kit::Kit& kit, std::string_view prompt, int maxLength, std::string& name);

}  // namespace canvaro::dialogs
