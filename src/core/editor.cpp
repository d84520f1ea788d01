#include "core/editor.h"

#include <utility>

#include "core/char_sets.h"
#include "core/colour_schemes.h"
#include "core/history.h"
#include "kit/command_processor.h"
#include "platform/dos.h"
#include "screenfiles/interpreter.h"

namespace canvaro::core {

namespace {

// The edit window: screen columns 1..80, rows 3..25, no frame.
constexpr int kEditLeft = 1;
constexpr int kEditRight = kEditLeft + kEditCols - 1;
constexpr int kEditBottom = kEditTopRow + kEditRows - 1;
static_assert(kEditBottom == kit::kScreenHeight, "the edit area reaches the last screen row");

// The edit area is blank in this attribute when the editor opens.
constexpr std::uint8_t kBlankEditAttr = 0x03;

constexpr kit::WindowOptions kPlainWindow{.framed = false, .clearWhenShown = true, .keepContents = true};

// Exit codes of a window the editor cannot do without.
constexpr int kNoEditWindow = 15;

}  // namespace

Editor::Editor(kit::Kit& kitRef, platform::Dos& dosRef, platform::Clock& clockRef,
               platform::Speaker& speakerRef)
    : kit(kitRef), dos(dosRef), clock(clockRef), speaker(speakerRef), history_(std::make_unique<History>()) {}

Editor::~Editor() = default;

void Editor::FailToOpen(int exitCode) {
  kit.Write("\a\a\a\a");
  throw platform::ProgramExit{exitCode};
}

void Editor::PrepareScreen() {
  // The whole screen cleared in the output attribute, which is also the
  // attribute to give back at exit.
  kit.SetOutputWindow(1, 1, kit.ScreenWidth(), kit.ScreenHeight());
  kit.ClrScr();
  startAttr_ = kit.TextAttr();
  kit.UseShadowBuffer();

  // Hidden or an unknown shape comes back as the normal cursor at exit.
  switch (kit.GetCursorShape()) {
    case kit::CursorShape::Normal:
    case kit::CursorShape::Fat:
    case kit::CursorShape::Block:
      startCursor_ = kit.GetCursorShape();
      break;
    default:
      startCursor_ = kit::CursorShape::Normal;
      break;
  }

  charSets_ = BuildCharSets();
  charSet_ = 1;
  typingMode_ = TypingMode::Overwrite;
  lineStyle_ = kDrawingOff;
  lastArea_ = Area{1, 1, 1, 1};
}

bool Editor::HasUnsavedChanges() const { return history_->Changed(); }

void Editor::MarkSaved() { history_->MarkSaved(); }

void Editor::OpenEditWindow() {
  editWindow_ = kit::Window::Create(kit, kEditLeft, kEditTopRow, kEditRight, kEditBottom, kDialogColours,
                                    kPlainWindow);
  if (!editWindow_ || !editWindow_->Show()) {
    editWindow_.reset();
    FailToOpen(kNoEditWindow);
  }
  kit.SetTextAttr(kBlankEditAttr);
  kit.ClrScr();
}

kit::CommandProcessor& Editor::NewCommands() {
  commands_ = std::make_unique<kit::CommandProcessor>(kit);
  commands_->SetControlCharsTyped(true);
  return *commands_;
}

bool Editor::InCommand() const { return history_->InCommand(); }

void Editor::BeginCommand() {
  eraseLastCell_ = std::exchange(lastCellStored_, false);
  loadedFile_ = false;
  history_->Begin(CaptureScreen(*this));
}

void Editor::EndCommand(bool typedChar) { history_->End(CaptureScreen(*this), typedChar); }

void Editor::MarkLoading() {
  MarkSaved();
  loadedFile_ = true;
}

void Editor::EndCutShortCommand() {
  if (const ScreenState* before = history_->Before())
    finishedPicture_.assign(before->cells.begin(), before->cells.end());
  EndCommand(false);
}

std::vector<kit::Cell> Editor::PictureCells() const {
  std::vector<kit::Cell> cells;
  cells.reserve(static_cast<std::size_t>(kEditCols * kEditRows));
  for (int row = 1; row <= kEditRows; ++row) {
    for (int col = 1; col <= kEditCols; ++col) cells.push_back(editWindow_->CellAt(col, row));
  }
  return cells;
}

Editor::KeptPicture Editor::KeepPicture() const {
  KeptPicture kept;
  const kit::Window& edit = *editWindow_;
  kept.rows = edit.Height();
  kept.cells.reserve(static_cast<std::size_t>(edit.Width() * kept.rows));
  for (int row = 1; row <= kept.rows; ++row) {
    const std::vector<kit::Cell> cells = edit.ReadCells(1, row, edit.Width());
    kept.cells.insert(kept.cells.end(), cells.begin(), cells.end());
  }
  kept.cursor = EditCell{edit.CursorCol(), edit.CursorRow()};
  kept.attr = CurrentAttribute();
  return kept;
}

void Editor::PutBackPicture(const KeptPicture& kept) {
  kit::Window& edit = *editWindow_;
  const int width = edit.Width();
  for (int row = 1; row <= kept.rows; ++row)
    for (int col = 1; col <= width; ++col)
      edit.SetCellAt(col, row, kept.cells[static_cast<std::size_t>((row - 1) * width + (col - 1))]);
  SetCurrentAttribute(kept.attr);
  SelectEditWindow();
  kit.GotoXY(kept.cursor.col, kept.cursor.row);
}

void Editor::CloseEditArea() {
  if (statusLine_) {
    statusLine_->Select();
    statusLine_->Erase();
    statusLine_.reset();
  }
  commands_.reset();
  if (editWindow_) {
    editWindow_->Erase();
    editWindow_.reset();
  }
  userCodes_.clear();
  kit.SetCursorShape(startCursor_);
  kit.SetTextAttr(startAttr_);
}

void Editor::SetScreenInterpreter(std::unique_ptr<screenfiles::Interpreter> interpreter) {
  interpreter_ = std::move(interpreter);
}

void Editor::SelectEditWindow() { editWindow_->Select(); }

EditCell Editor::MouseCell() const { return {kit.MouseX(), kit.MouseY() - (kEditTopRow - 1)}; }

void Editor::HideMouse() { kit.HideMouse(); }

void Editor::ShowMouse() {
  if (kit.MousePresent()) kit.ShowMouse();
}

}  // namespace canvaro::core
