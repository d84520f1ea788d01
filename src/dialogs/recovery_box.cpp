#include "dialogs/recovery_box.h"

#include <algorithm>
#include <memory>

#include "core/colour_schemes.h"
#include "dialogs/boxes.h"
#include "kit/command_processor.h"
#include "kit/console_state.h"
#include "kit/key_bindings.h"
#include "kit/kit.h"
#include "kit/pick_list.h"
#include "kit/window.h"

namespace canvaro::dialogs {

namespace {

// The boxes span screen columns 6..75 inside their frames.
constexpr int kBoxLeft = 6;
constexpr int kBoxRight = 75;
constexpr int kBoxWidth = kBoxRight - kBoxLeft + 1;
// The text above the list, and the list of at most eight entries below it.
constexpr int kTextTop = 5;
constexpr int kTextRows = 2;
constexpr int kListTop = kTextTop + kTextRows + 3;
constexpr int kListRowsMax = 8;
// The question about another Canvaro: two rows in the middle.
constexpr int kQuestionTop = 11;
constexpr int kQuestionMargin = 2;

constexpr char kListHeader[] = "[ Recovery Files ]";
constexpr char kTextHeader[] = "[ Unsaved Work Found ]";
constexpr char kEditedHeader[] = "[ File In Use ]";

// The letters that answer, bound on the list.
constexpr std::uint8_t kRecoverKey = 200;
constexpr std::uint8_t kOpenKey = 201;
constexpr std::uint8_t kDeleteKey = 202;

std::string Cut(std::string_view text, std::size_t width) { return std::string(text.substr(0, width)); }

}  // namespace

RecoveryChoice AskRecovery(kit::Kit& kit, std::string_view fileName, const std::vector<std::string>& items,
                           bool fileExists) {
  const kit::ConsoleState console(kit);
  if (items.empty()) return {};
  const auto width = static_cast<std::size_t>(kBoxWidth - 2);
  std::unique_ptr<kit::Window> text =
      ShowBox(kit, kBoxLeft, kTextTop, kBoxRight, kTextTop + kTextRows - 1, kTextHeader);
  if (!text) return {};
  const std::string name(fileName);
  text->WriteString(2, 1, Cut("Work on " + name + " was kept when an earlier session ended.", width),
                    text->TextAttr());
  const std::string keys = fileExists ? "R recover it   D delete it and open " + name + "   O, Esc open " + name
                                      : "R recover it   D delete it   Esc leave it";
  text->WriteString(2, 2, Cut(keys, width), text->TextAttr());

  kit::PickListConfig config;
  config.left = kBoxLeft;
  config.top = kListTop;
  config.right = kBoxRight;
  config.bottom = kListTop + std::min(static_cast<int>(items.size()), kListRowsMax) - 1;
  config.colours = &core::kDialogColours;
  config.itemWidth = kBoxWidth;
  config.itemCount = static_cast<int>(items.size());
  config.itemText = [&items](int item) { return " " + items[static_cast<std::size_t>(item - 1)]; };
  config.frame = kit::kDoubleFrame;
  config.header = kListHeader;
  config.headerColour = core::kHeaderAttr;
  config.headerMono = core::kHeaderMono;
  config.shadow = true;
  config.scrollBar = static_cast<int>(items.size()) > kListRowsMax;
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

bool AskOpenAnyway(kit::Kit& kit, std::string_view text) {
  const kit::ConsoleState console(kit);
  constexpr std::string_view kKeys = "O open anyway   Q quit";
  const int widest = static_cast<int>(std::max(text.size(), kKeys.size())) + 2 * kQuestionMargin;
  const int width = std::min(widest, kit.ScreenWidth() - 2);
  const int left = (kit.ScreenWidth() - width) / 2 + 1;
  std::unique_ptr<kit::Window> box = ShowBox(kit, left, kQuestionTop, left + width - 1, kQuestionTop + 1, kEditedHeader);
  if (!box) return false;
  const auto room = static_cast<std::size_t>(width - 2 * kQuestionMargin);
  box->WriteString(kQuestionMargin + 1, 1, Cut(text, room), box->TextAttr());
  box->WriteString(kQuestionMargin + 1, 2, Cut(kKeys, room), box->TextAttr());
  for (;;) {
    const kit::KeyWord answer = kit.WaitKey(false);
    if (answer == 'O' || answer == 'o') return true;
    if (answer == 'Q' || answer == 'q' || answer == kit::key::kEsc) return false;
    kit.Beep();
  }
}

}  // namespace canvaro::dialogs
