#include "dialogs/boxes.h"

#include <algorithm>

#include "core/colour_schemes.h"
#include "kit/command_processor.h"
#include "kit/console_state.h"
#include "kit/entry_field.h"
#include "kit/key_bindings.h"
#include "kit/kit.h"
#include "kit/pick_list.h"
#include "kit/window.h"
#include "platform/dos.h"

namespace canvaro::dialogs {

namespace {

// The confirm box: interior columns 30..49, rows 10..14, one item per row.
constexpr int kConfirmLeft = 30;
constexpr int kConfirmTop = 10;
constexpr int kConfirmRight = 49;
constexpr int kConfirmBottom = 14;
constexpr int kConfirmItemWidth = 20;
static_assert(kConfirmRight - kConfirmLeft + 1 == kConfirmItemWidth, "a single column of items");
constexpr std::string_view kYesItem = "        Yes";
constexpr std::string_view kNoItem = "        No";

// The letters that answer at once, bound on the pick list.
constexpr std::uint8_t kUpperYes = 200;
constexpr std::uint8_t kLowerYes = 201;
constexpr std::uint8_t kUpperNo = 202;
constexpr std::uint8_t kLowerNo = 203;
constexpr kit::KeyBinding kAnswerKeys[] = {{'Y', kUpperYes}, {'y', kLowerYes}, {'N', kUpperNo}, {'n', kLowerNo}};

// A confirm box the kit cannot create ends the program as a normal end.
constexpr int kNoConfirmBoxExit = 0;

// The wait box: interior columns 10..70 on row 12; the message is cut to
// 60 characters and centred by (62 - length) div 2 leading spaces.
constexpr int kWaitLeft = 10;
constexpr int kWaitRight = 70;
constexpr int kWaitRow = 12;
constexpr std::size_t kWaitMessageMax = 60;
constexpr std::size_t kWaitCentreWidth = 62;

// The unsaved-changes question: a one-row box on row 12, two columns of
// margin on each side of the question.
constexpr int kQuestionRow = 12;
constexpr int kQuestionMargin = 2;

// The prompt line covers the top screen row; its field is 60 columns wide.
constexpr int kPromptFieldWidth = 60;

constexpr kit::WindowOptions kFramedWindow{.framed = true, .clearWhenShown = true, .keepContents = true};
constexpr kit::WindowOptions kPlainWindow{.framed = false, .clearWhenShown = true, .keepContents = true};

using kit::ConsoleState;

}  // namespace

int ConfirmBox(kit::Kit& kit, std::string_view header, bool defaultYes) {
  const ConsoleState console(kit);
  kit::PickListConfig config;
  config.left = kConfirmLeft;
  config.top = kConfirmTop;
  config.right = kConfirmRight;
  config.bottom = kConfirmBottom;
  config.colours = &core::kBoxColours;
  config.itemWidth = kConfirmItemWidth;
  config.itemCount = 2;
  config.itemText = [](int item) { return std::string(item == kConfirmYes ? kYesItem : kNoItem); };
  config.initialItem = defaultYes ? kConfirmYes : kConfirmNo;
  config.frame = kit::kDoubleFrame;
  config.header = std::string(header);
  config.headerColour = core::kHeaderAttr;
  config.headerMono = core::kHeaderMono;
  config.shadow = true;
  config.mouse = true;

  std::unique_ptr<kit::PickList> box = kit::PickList::Create(kit, config);
  if (!box) throw platform::ProgramExit{kNoConfirmBoxExit};
  kit::BindAll(box->Commands(), kAnswerKeys);

  const std::uint8_t ended = box->Run();
  int result = kConfirmOther;
  switch (ended) {
    case kit::cmd::kSelect:
      result = box->Choice();
      break;
    case kUpperYes:
    case kLowerYes:
      result = kConfirmYes;
      break;
    case kUpperNo:
    case kLowerNo:
      result = kConfirmNo;
      break;
    default:
      break;
  }
  box.reset();  // the screen under the box comes back
  return result;
}

std::unique_ptr<kit::Window> ShowBox(kit::Kit& kit, int left, int top, int right, int bottom,
                                     std::string_view header) {
  std::unique_ptr<kit::Window> box =
      kit::Window::Create(kit, left, top, right, bottom, core::kBoxColours, kFramedWindow);
  if (!box) return nullptr;
  box->SetFrameChars(kit::kDoubleFrame);
  box->EnableShadow(true);
  box->SetHeader(header, core::kHeaderAttr, core::kHeaderMono);
  if (!box->Show()) return nullptr;
  box->SetCursorHidden(true);
  return box;
}

bool AskUnsaved(kit::Kit& kit, std::string_view header, std::string_view question) {
  const ConsoleState console(kit);
  const int width = static_cast<int>(question.size()) + 2 * kQuestionMargin;
  const int left = (kit.ScreenWidth() - width) / 2 + 1;
  std::unique_ptr<kit::Window> box = ShowBox(kit, left, kQuestionRow, left + width - 1, kQuestionRow, header);
  if (!box) return false;
  box->WriteString(kQuestionMargin + 1, 1, question, box->TextAttr());
  const kit::KeyWord answer = kit.WaitKey(true);
  box.reset();  // the screen under the box comes back
  return answer == 'Y' || answer == 'y';
}

class WaitBox::SavedConsole : public ConsoleState {
 public:
  using ConsoleState::ConsoleState;
};

WaitBox::WaitBox(kit::Kit& kit) : kit_(kit) {}

WaitBox::~WaitBox() { Close(); }

void WaitBox::Open(std::string_view message, std::string_view header) {
  Close();
  console_ = std::make_unique<SavedConsole>(kit_);
  window_ = ShowBox(kit_, kWaitLeft, kWaitRow, kWaitRight, kWaitRow, header);
  if (window_) {
    const std::string_view cut = message.substr(0, kWaitMessageMax);
    std::string text((kWaitCentreWidth - cut.size()) / 2, ' ');
    text += cut;
    window_->WriteString(1, 1, text, window_->TextAttr());
  }
  cursor_ = kit_.GetCursorShape();
  open_ = true;
  kit_.SetCursorShape(kit::CursorShape::Hidden);
  // The box stays up while the caller works without reading keys: show it
  // now.
  kit_.Present();
}

void WaitBox::Close() {
  if (!open_) return;
  open_ = false;
  if (window_) {
    window_->Erase();
    window_.reset();
  }
  console_.reset();
  kit_.SetCursorShape(cursor_);
}

namespace {

bool RunPrompt(kit::Kit& kit, std::string_view prompt, bool upperCase, bool fileName, int maxLength,
               std::string& text) {
  const ConsoleState console(kit);
  std::unique_ptr<kit::Window> row =
      kit::Window::Create(kit, 1, 1, kit.ScreenWidth(), 1, core::kDialogColours, kPlainWindow);
  if (!row || !row->Show()) return false;

  kit::EntryFieldConfig config;
  config.row = 1;
  config.col = 1;
  config.prompt = std::string(prompt);
  config.fieldWidth = kPromptFieldWidth;
  config.maxLength = std::clamp(maxLength, 1, 255);
  config.colours = &core::kDialogColours;
  config.upperCase = upperCase;
  config.fileName = fileName;
  std::unique_ptr<kit::EntryField> field = kit::EntryField::Create(kit, config);
  if (!field) return false;
  const bool accepted = field->Run(text) != kit::cmd::kQuit;
  field.reset();
  row->Erase();  // the title row comes back
  return accepted;
}

}  // namespace

bool PromptLine(kit::Kit& kit, std::string_view prompt, bool upperCase, int maxLength, std::string& text) {
  return RunPrompt(kit, prompt, upperCase, false, maxLength, text);
}

bool PromptFileName(kit::Kit& kit, std::string_view prompt, int maxLength, std::string& name) {
  return RunPrompt(kit, prompt, false, true, maxLength, name);
}

}  // namespace canvaro::dialogs
