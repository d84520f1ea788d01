/*
 * Edits a text in place on one screen row, in a loop that scrolls, draws, waits for a command and
 * applies it. The edit position and the scroll offset count characters while the text is bytes, so
 * drawing and editing both go through CharStarts to turn one into the other. A command that does
 * not edit ends the loop and is handed to the caller. The constructor fits the layout to the
 * screen once, and the rest relies on it.
 */
#include "kit/entry_field.h"

#include <algorithm>
#include <new>

#include "kit/console_state.h"
#include "kit/cp437.h"
#include "kit/key_bindings.h"
#include "kit/kit.h"
#include "kit/window.h"

namespace canvaro::kit {

namespace {

constexpr KeyBinding kFieldKeys[] = {
    {key::kLeft, cmd::kLeft},
    {key::kRight, cmd::kRight},
    {key::kHome, cmd::kHome},
    {key::kEnd, cmd::kEnd},
    {key::kBackspace, field_cmd::kBackspace},
    {key::kDelChar, field_cmd::kBackspace},  // what many terminals send for Backspace
    {key::kDel, field_cmd::kDelete},
    {key::kIns, field_cmd::kInsert},
    {key::Ctrl('Y'), field_cmd::kClear},
    {key::kEnter, cmd::kSelect},
    {key::kEsc, cmd::kQuit},
};


}  // namespace

std::unique_ptr<EntryField> EntryField::Create(Kit& kit, const EntryFieldConfig& config) {
  // Draw dereferences the colours without a check, so a field without them is refused here.
  if (config.colours == nullptr) return nullptr;
  if (!kit.AllowCreation()) return nullptr;
  try {
    return std::unique_ptr<EntryField>(new EntryField(kit, config));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

EntryField::EntryField(Kit& kit, const EntryFieldConfig& config)
    : kit_(kit), config_(config), commands_(kit) {
  // Keep the prompt and at least one field column on the screen row.
  config_.row = std::clamp(config_.row, 1, kScreenHeight);
  config_.col = std::clamp(config_.col, 1, kScreenWidth);
  // Each limit rests on the one before: with 80 columns and col 78, room is 2, so the prompt
  // "Name:" becomes "Na", fieldLeft is 80 and the width can only be 1.
  const int room = kScreenWidth - config_.col;  // columns after the prompt's first
  if (static_cast<int>(config_.prompt.size()) > room) config_.prompt.resize(static_cast<std::size_t>(room));
  const int fieldLeft = config_.col + static_cast<int>(config_.prompt.size());
  config_.fieldWidth = std::clamp(config_.fieldWidth, 1, kScreenWidth - fieldLeft + 1);
  config_.maxLength = std::clamp(config_.maxLength, 1, 255);
  BindAll(commands_, kFieldKeys);
}

// For a file name "aé" (3 bytes) the result is 0, 1, 3; for an empty text it is just 0, so the
// number of characters is the size minus one. The loop relies on a length of at least 1 while
// bytes remain.
std::vector<std::size_t> EntryField::CharStarts(const std::string& text) const {
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  while (at < text.size()) {
    starts.push_back(at);
    at += config_.fileName ? NameCharLength(std::string_view(text).substr(at)) : 1;
  }
  starts.push_back(text.size());
  return starts;
}

// Columns are those of the output window, so Run sets that first. Cells past the end of the text
// are written as blanks, which wipes what a longer text left there.
void EntryField::Draw(const std::string& text, int pos, int scroll, bool editing) {
  const ColourSet& colours = *config_.colours;
  const std::uint8_t promptAttr = kit_.PickAttr(colours[kPromptColour]);
  const std::uint8_t fieldAttr = kit_.PickAttr(colours[editing ? kSelFieldColour : kFieldColour]);
  const int promptLen = static_cast<int>(config_.prompt.size());
  for (int i = 0; i < promptLen; ++i)
    kit_.PutOutCell(i + 1, 1, Cell{static_cast<std::uint8_t>(config_.prompt[static_cast<std::size_t>(i)]), promptAttr});
  const std::vector<std::size_t> starts = CharStarts(text);
  const std::size_t chars = starts.size() - 1;
  for (int i = 0; i < config_.fieldWidth; ++i) {
    const auto index = static_cast<std::size_t>(scroll + i);
    std::uint8_t ch = ' ';
    if (index < chars) {
      const std::string_view at = std::string_view(text).substr(starts[index]);
      ch = config_.fileName ? NameCharGlyph(at) : static_cast<std::uint8_t>(at[0]);
    }
    kit_.PutOutCell(promptLen + i + 1, 1, Cell{ch, fieldAttr});
  }
  kit_.GotoXY(promptLen + pos - scroll + 1, 1);
}

void EntryField::Edit(std::uint8_t code, KeyWord key, std::string& text, int& pos) {
  // These offsets describe the text before the change, so each case alters it at most once and
  // reads no offset afterwards.
  const std::vector<std::size_t> starts = CharStarts(text);
  const int len = static_cast<int>(starts.size()) - 1;
  const std::size_t at = starts[static_cast<std::size_t>(pos)];
  // The bytes of the character at `index`.
  auto charBytes = [&](int index) {
    return starts[static_cast<std::size_t>(index) + 1] - starts[static_cast<std::size_t>(index)];
  };
  switch (code) {
    case cmd::kLeft:
      pos = std::max(pos - 1, 0);
      break;
    case cmd::kRight:
      pos = std::min(pos + 1, len);
      break;
    case cmd::kHome:
      pos = 0;
      break;
    case cmd::kEnd:
      pos = len;
      break;
    case field_cmd::kBackspace:
      if (pos > 0) {
        text.erase(starts[static_cast<std::size_t>(pos) - 1], charBytes(pos - 1));
        --pos;
      }
      break;
    case field_cmd::kDelete:
      if (pos < len) text.erase(at, charBytes(pos));
      break;
    case field_cmd::kInsert:
      insert_ = !insert_;
      break;
    case field_cmd::kClear:
      text.clear();
      pos = 0;
      break;
    case cmd::kChar: {
      std::uint8_t ch = KeyChar(key);
      if (config_.upperCase && ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
      const std::string bytes = config_.fileName ? NameCharBytes(ch) : std::string(1, static_cast<char>(ch));
      const std::size_t replaced = !insert_ && pos < len ? charBytes(pos) : 0;
      // Overwriting never makes the text longer than it was.
      const std::size_t size = text.size() - replaced + bytes.size();
      // The limit counts bytes, not characters. The second test lets an overlong initial text
      // still be overwritten: with a maximum of 8 and 10 one-byte characters, overwriting gives 10
      // and passes, inserting gives 11 and beeps.
      if (size <= static_cast<std::size_t>(config_.maxLength) || size <= text.size()) {
        text.replace(at, replaced, bytes);
        ++pos;
      } else {
        kit_.Beep();  // the field is full
      }
      break;
    }
    default:
      break;
  }
}

std::uint8_t EntryField::Run(std::string& text) {
  // Made before the window and cursor change, so that it holds the caller's state to put back.
  const ConsoleState keeper(kit_, ConsoleState::Shape::Restore);
  const int promptLen = static_cast<int>(config_.prompt.size());
  kit_.SetOutputWindow(config_.col, config_.row, config_.col + promptLen + config_.fieldWidth - 1, config_.row);
  insert_ = true;
  int pos = static_cast<int>(CharStarts(text).size()) - 1;
  int scroll = 0;
  for (;;) {
    // Scroll sideways as little as keeps the edit position in the field,
    // and no further right than the text needs.
    const int len = static_cast<int>(CharStarts(text).size()) - 1;
    // One cell more than the text is allowed for, so the cursor can stand after the last
    // character: 15 characters in a field of 10 give scroll 6, and deleting one lowers the limit
    // to 5.
    scroll = std::min(scroll, std::max(len - config_.fieldWidth + 1, 0));
    if (pos < scroll) scroll = pos;
    if (pos >= scroll + config_.fieldWidth) scroll = pos - config_.fieldWidth + 1;
    kit_.SetCursorShape(insert_ ? CursorShape::Normal : CursorShape::Block);
    Draw(text, pos, scroll, true);

    const Command command = commands_.GetNext();
    switch (command.code) {
      case cmd::kNone:
        break;
      case cmd::kChar:
      case cmd::kLeft:
      case cmd::kRight:
      case cmd::kHome:
      case cmd::kEnd:
      case field_cmd::kBackspace:
      case field_cmd::kDelete:
      case field_cmd::kInsert:
      case field_cmd::kClear:
        Edit(command.code, command.key, text, pos);
        break;
      default:
        // The closing picture shows the text from its start in the unselected colour, while the
        // output window is still the field's.
        Draw(text, 0, 0, false);
        return command.code;
    }
  }
}

}  // namespace canvaro::kit
