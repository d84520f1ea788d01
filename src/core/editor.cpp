#include "core/editor.h"

#include <algorithm>
#include <span>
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

Editor::Editor(kit::Kit& kitRef, platform::Dos& dosRef, platform::Clock& clockRef, platform::Speaker& speakerRef,
               std::pmr::memory_resource* memory)
    : kit(kitRef),
      dos(dosRef),
      clock(clockRef),
      speaker(speakerRef),
      history_(std::make_unique<History>()),
      memory_(memory) {}

// Defined here, where History and the other types held by unique_ptr are complete.
Editor::~Editor() = default;

// Does not return: the exception unwinds to RunCanvaro, which makes the code its result.
void Editor::FailToOpen(int exitCode) {
  kit.Write("\a\a\a\a");
  throw platform::ProgramExit{exitCode};
}

void Editor::PrepareScreen() {
  // The whole screen cleared in the output attribute, which is also the
  // attribute to give back at exit.
  kit.SetOutputWindow(1, 1, kit.ScreenWidth(), kit.ScreenHeight());
  kit.ClrScr();
  // Must be read before OpenEditWindow sets the edit area's own attribute.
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
  // Room for the tallest picture, in the program's image; the window shows
  // 23 rows of it and follows the cursor.
  if (!editWindow_ || !editWindow_->EnableContent(kMaxPictureRows, memory_) || !editWindow_->Show()) {
    editWindow_.reset();
    FailToOpen(kNoEditWindow);
  }
  editWindow_->SetFollowCursor(true);
  kit.SetTextAttr(kBlankEditAttr);
  kit.ClrScr();
}

// Replaces any earlier processor, so references to that one and the keys bound on it are gone.
kit::CommandProcessor& Editor::NewCommands() {
  commands_ = std::make_unique<kit::CommandProcessor>(kit);
  commands_->SetControlCharsTyped(true);
  return *commands_;
}

bool Editor::InCommand() const { return history_->InCommand(); }

void Editor::BeginCommand() {
  eraseLastCell_ = std::exchange(lastCellStored_, false);
  loadedFile_ = false;
  unsavedBeforeCommand_ = history_->Changed();
  history_->Begin(*editWindow_, CaptureScreen(*this));
}

void Editor::EndCommand(bool typedChar) { history_->End(*editWindow_, CaptureScreen(*this), typedChar); }

void Editor::MarkLoading() {
  MarkSaved();
  loadedFile_ = true;
}

void Editor::EndCutShortCommand() {
  const bool cutShort = history_->InCommand();
  if (cutShort) finishedPicture_ = PictureCellsBeforeCommand();
  EndCommand(false);
  // What the command showed of itself (a marking's highlight, a dragged
  // area) is no change: the picture is unsaved only when it was so before
  // the command, and no save or load inside the command put it in a file.
  if (cutShort) cutShortUnsaved_ = unsavedBeforeCommand_ && HasUnsavedChanges();
}

bool Editor::FinishedPictureUnsaved() const { return cutShortUnsaved_.value_or(HasUnsavedChanges()); }

// The picture before the command under way: its rows then, each row the
// command wrote as the change log kept it.
std::vector<kit::Cell> Editor::PictureCellsBeforeCommand() const {
  const kit::Window& w = *editWindow_;
  std::vector<kit::Cell> cells;
  cells.reserve(static_cast<std::size_t>(w.RowsAtBegin() * kEditCols));
  for (int row = 1; row <= w.RowsAtBegin(); ++row) {
    const std::span<const kit::Cell> now = w.ContentRow(row);
    cells.insert(cells.end(), now.begin(), now.end());
  }
  const std::vector<int>& changed = w.ChangedRows();
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i] > w.RowsAtBegin()) continue;
    const std::span<const kit::Cell> before = w.RowBefore(i);
    std::copy(before.begin(), before.end(), cells.begin() + (changed[i] - 1) * kEditCols);
  }
  return cells;
}

std::vector<kit::Cell> Editor::PictureCells() const {
  std::vector<kit::Cell> cells;
  cells.reserve(static_cast<std::size_t>(kEditCols * PictureRows()));
  for (int row = 1; row <= PictureRows(); ++row) {
    const std::span<const kit::Cell> cellsOfRow = editWindow_->ContentRow(row);
    cells.insert(cells.end(), cellsOfRow.begin(), cellsOfRow.end());
  }
  return cells;
}

int Editor::PictureRows() const { return editWindow_->Rows(); }

int Editor::ViewTop() const { return editWindow_->ViewTop(); }

void Editor::SetPictureRows(int rows) {
  editWindow_->SetRows(std::clamp(rows, kMinPictureRows, kMaxPictureRows), kit::Cell{' ', kBlankEditAttr});
}

Editor::KeptPicture Editor::KeepPicture() const {
  KeptPicture kept;
  const kit::Window& edit = *editWindow_;
  kept.rows = PictureRows();
  kept.cells = PictureCells();
  kept.viewTop = edit.ViewTop();
  kept.cursor = EditCell{edit.CursorCol(), edit.CursorRow()};
  kept.attr = CurrentAttribute();
  return kept;
}

void Editor::PutBackPicture(const KeptPicture& kept) {
  kit::Window& edit = *editWindow_;
  const int width = edit.Width();
  edit.SetRows(kept.rows, kit::Cell{' ', kBlankEditAttr});
  for (int row = 1; row <= kept.rows; ++row)
    edit.PutContentRow(row, std::span<const kit::Cell>(kept.cells).subspan(static_cast<std::size_t>((row - 1) * width),
                                                                          static_cast<std::size_t>(width)));
  edit.SetViewTop(kept.viewTop);
  SetCurrentAttribute(kept.attr);
  SelectEditWindow();
  kit.GotoXY(kept.cursor.col, kept.cursor.row);
}

// Each window is tested first, so one that never opened or is already closed is skipped. The
// cursor shape and attribute are restored last, after the windows are erased.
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

EditCell Editor::MouseCell() const {
  const int viewRow = kit.MouseY() - (kEditTopRow - 1);
  return {kit.MouseX(), viewRow < 1 ? 0 : editWindow_->ViewTop() + viewRow - 1};
}

void Editor::HideMouse() { kit.HideMouse(); }

void Editor::ShowMouse() {
  if (kit.MousePresent()) kit.ShowMouse();
}

}  // namespace canvaro::core
