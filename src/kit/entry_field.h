#pragma once
// A one-line entry field: a prompt, then a field that edits a text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/cell.h"
#include "kit/command_processor.h"

namespace canvaro::kit {

class Kit;

struct EntryFieldConfig {
  int row = 1, col = 1;     // screen position of the prompt
  std::string prompt;
  int fieldWidth = 1;       // editing width on screen, after the prompt
  int maxLength = 255;      // most bytes the text takes (1..255)
  const ColourSet* colours = nullptr;
  bool upperCase = false;   // typed letters become capitals
  // The text is a file name (the file system's bytes): each UTF-8
  // character is one character of the field, shown as its code page 437
  // glyph (kit/cp437.h), and a typed character is added as UTF-8.
  bool fileName = false;
};

// The editing commands the entry field binds besides the kit's own
// (kLeft, kRight, kHome, kEnd, kSelect, kQuit).
namespace field_cmd {
inline constexpr std::uint8_t kBackspace = 20;
inline constexpr std::uint8_t kDelete = 21;
inline constexpr std::uint8_t kInsert = 22;  // insert or overwrite
inline constexpr std::uint8_t kClear = 23;
}  // namespace field_cmd

class EntryField {
 public:
  // nullptr when the kit cannot create it.
  static std::unique_ptr<EntryField> Create(Kit& kit, const EntryFieldConfig& config);

  // Edits `text` (an initial text longer than the maximum is kept whole;
  // editing starts at its end, in insert mode). Keys: Left, Right, Home,
  // End, Backspace, Del, Ins (insert or overwrite), Ctrl-Y (clear), typed
  // characters; the text scrolls sideways when wider than the field. Enter
  // accepts (returns cmd::kSelect), Esc quits (returns cmd::kQuit); any
  // other command bound by the caller also ends the field and is returned.
  // `text` holds the edited value either way. The console's output window,
  // cursor and cursor shape are as before when it returns.
  std::uint8_t Run(std::string& text);

  CommandProcessor& Commands() { return commands_; }

 private:
  EntryField(Kit& kit, const EntryFieldConfig& config);
  // Positions are counted in characters of the text; the byte offset of
  // each character, and one past the last.
  std::vector<std::size_t> CharStarts(const std::string& text) const;
  void Draw(const std::string& text, int pos, int scroll, bool editing);
  // Applies one editing command to the text and the edit position.
  void Edit(std::uint8_t code, KeyWord key, std::string& text, int& pos);

  Kit& kit_;
  EntryFieldConfig config_;
  CommandProcessor commands_;
  bool insert_ = true;
};

}  // namespace canvaro::kit
