#include "dialogs/recovery_box.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/colour_schemes.h"
#include "dialogs/boxes.h"
#include "kit/command_processor.h"
#include "kit/console_state.h"
#include "kit/cp437.h"
#include "kit/key_bindings.h"
#include "kit/kit.h"
#include "kit/pick_list.h"
#include "kit/window.h"

namespace canvaro::dialogs {

namespace {

// The boxes span screen columns 6..75 inside their frames; text keeps one
// blank cell from each side.
constexpr int kBoxLeft = 6;
constexpr int kBoxRight = 75;
constexpr int kBoxWidth = kBoxRight - kBoxLeft + 1;
constexpr std::size_t kTextRoom = kBoxWidth - 2;
// The text above the list: two lines about the work, a blank one, and a
// line for each key; the list of at most eight entries below it.
constexpr int kTextTop = 5;
constexpr int kKeyLines = 3;
constexpr int kTextRows = 3 + kKeyLines;
constexpr int kListTop = kTextTop + kTextRows + 3;
constexpr int kListRowsMax = 8;
// The question about another Canvaro: two rows in the middle.
constexpr int kQuestionTop = 11;
constexpr int kQuestionMargin = 2;

constexpr char kListHeader[] = "[ Recovery Files ]";
constexpr char kTextHeader[] = "[ Unsaved Work Found ]";
constexpr char kEditedHeader[] = "[ File In Use ]";

// A key's line: the keys, then from a column of its own what they do, and
// the file's name after that when `namesFile`.
struct KeyLine {
  std::string_view keys;
  std::string_view action;
  bool namesFile;
};
constexpr std::size_t kActionColumn = 9;  // "O, Esc" and three blanks
constexpr KeyLine kKeysWithFile[kKeyLines] = {
    {"R", "recover it", false},
    {"D", "delete it and open ", true},
    {"O, Esc", "open ", true},
};
constexpr KeyLine kKeysWithoutFile[kKeyLines] = {
    {"R", "recover it", false},
    {"D", "delete it", false},
    {"Esc", "leave it", false},
};

// The letters that answer, bound on the list.
constexpr std::uint8_t kRecoverKey = 200;
constexpr std::uint8_t kOpenKey = 201;
constexpr std::uint8_t kDeleteKey = 202;

// A line of the list: the date and time, the recovery file's name and, for
// one older than the file, "(older than NAME)"; the two names share the
// room left, half each unless one of them needs less.
std::string EntryText(const RecoveryEntry& entry, std::string_view fileName) {
  const std::string head = entry.when + "  ";
  if (!entry.olderThanFile) return kit::LineWithName(head, entry.name, "", kTextRoom);
  const std::string name = kit::NameGlyphs(entry.name);
  constexpr std::string_view kOlderStart = "  (older than ";
  constexpr std::string_view kOlderEnd = ")";
  const std::string file = kit::NameGlyphs(fileName);
  const std::size_t fixed = head.size() + kOlderStart.size() + kOlderEnd.size();
  const std::size_t room = kTextRoom > fixed ? kTextRoom - fixed : 0;
  std::size_t fileRoom = std::min(file.size(), room / 2);
  const std::size_t nameRoom = std::min(name.size(), room - fileRoom);
  fileRoom = std::min(file.size(), room - nameRoom);
  return head + kit::ShortenMiddle(name, nameRoom) + std::string(kOlderStart) + kit::ShortenMiddle(file, fileRoom) +
         std::string(kOlderEnd);
}

}  // namespace

RecoveryChoice AskRecovery(kit::Kit& kit, std::string_view fileName, const std::vector<RecoveryEntry>& entries,
                           bool fileExists) {
  const kit::ConsoleState console(kit);
  if (entries.empty()) return {};
  std::unique_ptr<kit::Window> text =
      ShowBox(kit, kBoxLeft, kTextTop, kBoxRight, kTextTop + kTextRows - 1, kTextHeader);
  if (!text) return {};
  const std::uint8_t attr = text->TextAttr();
  text->WriteString(2, 1, kit::LineWithName("Work on ", fileName, "", kTextRoom), attr);
  text->WriteString(2, 2, "was kept when an earlier session ended.", attr);
  int row = 4;
  for (const KeyLine& line : fileExists ? kKeysWithFile : kKeysWithoutFile) {
    std::string shown(line.keys);
    shown.resize(kActionColumn, ' ');
    shown += line.namesFile ? kit::LineWithName(line.action, fileName, "", kTextRoom - kActionColumn) : line.action;
    text->WriteString(2, row++, shown, attr);
  }

  kit::PickListConfig config;
  config.left = kBoxLeft;
  config.top = kListTop;
  config.right = kBoxRight;
  config.bottom = kListTop + std::min(static_cast<int>(entries.size()), kListRowsMax) - 1;
  config.colours = &core::kDialogColours;
  config.itemWidth = kBoxWidth;
  config.itemCount = static_cast<int>(entries.size());
  config.itemText = [&entries, fileName](int item) {
    return " " + EntryText(entries[static_cast<std::size_t>(item - 1)], fileName);
  };
  config.frame = kit::kDoubleFrame;
  config.header = kListHeader;
  config.headerColour = core::kHeaderAttr;
  config.headerMono = core::kHeaderMono;
  config.shadow = true;
  config.scrollBar = static_cast<int>(entries.size()) > kListRowsMax;
  config.mouse = true;
  std::unique_ptr<kit::PickList> list = kit::PickList::Create(kit, config);
  if (!list) return {};
  std::vector<kit::KeyBinding> answers{{'R', kRecoverKey}, {'r', kRecoverKey}, {'D', kDeleteKey}, {'d', kDeleteKey}};
  if (fileExists) {
    answers.push_back({'O', kOpenKey});
    answers.push_back({'o', kOpenKey});
  }
  for (const kit::KeyBinding& binding : answers) list->Commands().Bind(binding.key, binding.code);

  RecoveryChoice choice;
  const std::uint8_t ended = list->Run();
  choice.item = std::max(list->Choice(), 1) - 1;
  switch (ended) {
    case kit::cmd::kSelect:
    case kRecoverKey:
      choice.answer = RecoveryAnswer::Recover;
      break;
    case kDeleteKey:
      choice.answer = RecoveryAnswer::Delete;
      break;
    default:
      choice.answer = RecoveryAnswer::Open;
      break;
  }
  list.reset();
  text.reset();  // the screen under the boxes comes back
  return choice;
}

bool AskOpenAnyway(kit::Kit& kit, std::string_view fileName, long processId) {
  const kit::ConsoleState console(kit);
  constexpr std::string_view kKeys = "O open anyway   Q quit";
  const auto room = static_cast<std::size_t>(kit.ScreenWidth() - 2 - 2 * kQuestionMargin);
  const std::string text = kit::LineWithName(
      "", fileName, " is being edited by another Canvaro (process " + std::to_string(processId) + ")", room);
  const int width = static_cast<int>(std::max(text.size(), kKeys.size())) + 2 * kQuestionMargin;
  const int left = (kit.ScreenWidth() - width) / 2 + 1;
  std::unique_ptr<kit::Window> box = ShowBox(kit, left, kQuestionTop, left + width - 1, kQuestionTop + 1, kEditedHeader);
  if (!box) return false;
  box->WriteString(kQuestionMargin + 1, 1, text, box->TextAttr());
  box->WriteString(kQuestionMargin + 1, 2, kKeys, box->TextAttr());
  for (;;) {
    const kit::KeyWord answer = kit.WaitKey(false);
    if (answer == 'O' || answer == 'o') return true;
    if (answer == 'Q' || answer == 'q' || answer == kit::key::kEsc) return false;
    kit.Beep();
  }
}

}  // namespace canvaro::dialogs
