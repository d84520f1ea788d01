#include "kit/kit.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kit/row_shift.h"
#include "kit/window.h"
#include "kit/window_saved.h"
#include "platform/clock.h"

namespace canvaro::kit {

namespace {
constexpr Cell kOutsideCell{' ', 0x07};
constexpr bool OnScreen(int col, int row) {
  return col >= 1 && col <= kScreenWidth && row >= 1 && row <= kScreenHeight;
}
}  // namespace

Kit::Kit(Backend& backend, platform::Clock& clock)
    : backend_(backend), clock_(clock), colour_(backend.ColourDisplay()) {
  std::fill(std::begin(screen_), std::end(screen_), Cell{' ', 0x07});
  std::fill(std::begin(dirty_), std::end(dirty_), true);
}

Kit::~Kit() = default;

// ---- Display type and colours ----

bool Kit::ColourDisplay() const { return colour_; }

std::uint8_t Kit::PickAttr(const ColourPair& pair) const { return colour_ ? pair.colour : pair.mono; }

std::uint8_t Kit::PickAttr(std::uint8_t colour, std::uint8_t mono) const { return colour_ ? colour : mono; }

// ---- Raw screen ----

Cell Kit::ScreenCell(int col, int row) const {
  if (!OnScreen(col, row)) return kOutsideCell;
  return screen_[Index(col, row)];
}

void Kit::PutScreenCell(int col, int row, Cell cell) {
  if (OnScreen(col, row)) SetCell(col, row, cell);
}

std::unique_ptr<ScreenBuffer> Kit::SaveRect(int left, int top, int right, int bottom) {
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, kScreenWidth);
  bottom = std::min(bottom, kScreenHeight);
  if (left > right || top > bottom) return nullptr;
  if (!AllowCreation()) return nullptr;
  std::unique_ptr<ScreenBuffer> buffer(new (std::nothrow) ScreenBuffer);
  if (!buffer) return nullptr;
  try {
    buffer->cells.reserve(static_cast<std::size_t>((right - left + 1) * (bottom - top + 1)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  buffer->left = left;
  buffer->top = top;
  buffer->right = right;
  buffer->bottom = bottom;
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) buffer->cells.push_back(screen_[Index(col, row)]);
  return buffer;
}

void Kit::RestoreRect(const ScreenBuffer& buffer) {
  std::size_t i = 0;
  for (int row = buffer.top; row <= buffer.bottom; ++row)
    for (int col = buffer.left; col <= buffer.right && i < buffer.cells.size(); ++col, ++i)
      PutScreenCell(col, row, buffer.cells[i]);
}

// ---- The console ----

void Kit::SetOutputWindow(int left, int top, int right, int bottom) {
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, kScreenWidth);
  bottom = std::min(bottom, kScreenHeight);
  if (left > right || top > bottom) return;
  if (outWindow_ != nullptr) outWindow_->SaveCursor(curX_, curY_);
  outWindow_ = nullptr;
  curX_ = 1;
  curY_ = 1;
  SetOutRect(left, top, right, bottom);
  UpdateOutPath();
}

void Kit::SetOutRect(int left, int top, int right, int bottom) {
  outLeft_ = left;
  outTop_ = top;
  outRight_ = right;
  outBottom_ = bottom;
  outWidth_ = right - left + 1;
  outHeight_ = bottom - top + 1;
  curX_ = std::clamp(curX_, 1, outWidth_);
  curY_ = std::clamp(curY_, 1, outHeight_);
  SyncCursor();
}

Cell Kit::OutGet(int col, int row) const {
  if (outDirect_) return screen_[Index(col, row)];
  return *outSlots_[static_cast<std::size_t>((row - outTop_) * outWidth_ + (col - outLeft_))].cell;
}

void Kit::OutPut(int col, int row, Cell cell) {
  if (outDirect_)
    SetCell(col, row, cell);
  else
    PutSlot(col, row, cell);
}

void Kit::PutSlot(int col, int row, Cell cell) {
  const OutSlot& slot = outSlots_[static_cast<std::size_t>((row - outTop_) * outWidth_ + (col - outLeft_))];
  if (slot.viaShadow) {
    PutWindowCell(outWindow_, col, row, cell);
    return;
  }
  *slot.cell = cell;
  if (slot.dirty != nullptr) *slot.dirty = true;
}

void Kit::Write(std::string_view bytes) {
  for (char c : bytes) WriteByte(static_cast<std::uint8_t>(c));
}

void Kit::WriteByte(std::uint8_t byte) {
  switch (byte) {
    case 0x07:  // BEL
      Beep();
      return;
    case 0x08:  // BS
      if (curX_ > 1) --curX_;
      return;
    case 0x0D:  // CR
      curX_ = 1;
      return;
    case 0x0A:  // LF
      LineFeed();
      return;
    default:
      PutChar(byte);
      return;
  }
}

// PutChars for a run that wraps, or an output window that is covered.
void Kit::PutCharsWrapping(const std::uint8_t* bytes, std::size_t count) {
  if (!outDirect_) {
    for (std::size_t i = 0; i < count; ++i) PutCharCovered(bytes[i]);
    return;
  }
  while (count > 0) {
    const std::size_t n = std::min(count, static_cast<std::size_t>(outWidth_ - curX_ + 1));
    PutChars(bytes, n);
    bytes += n;
    count -= n;
  }
}

void Kit::PutRepeated(std::uint8_t byte, std::size_t count) {
  if (!outDirect_) {
    for (std::size_t i = 0; i < count; ++i) PutCharCovered(byte);
    return;
  }
  while (count > 0) {
    const std::size_t n = std::min(count, static_cast<std::size_t>(outWidth_ - curX_ + 1));
    const int first = cursorBase_ + curX_;
    std::fill_n(&screen_[first], n, Cell{byte, textAttr_});
    std::fill_n(&dirty_[first], n, true);
    curX_ += static_cast<int>(n);
    count -= n;
    if (curX_ > outWidth_) WrapLine();
  }
}

// PutChar for an output window that is covered or erased.
void Kit::PutCharCovered(std::uint8_t byte) {
  PutSlot(outLeft_ + curX_ - 1, outTop_ + curY_ - 1, Cell{byte, textAttr_});
  if (++curX_ > outWidth_) WrapLine();
}

// After the last column: column 1 of the next row, scrolling on the last.
void Kit::WrapLine() {
  curX_ = 1;
  LineFeed();
}

void Kit::LineFeed() {
  if (curY_ < outHeight_) {
    ++curY_;
    cursorBase_ += kScreenWidth;
  } else {
    ScrollOutUp();
  }
}

void Kit::ScrollOutUp() { ScrollRect(outLeft_, outTop_, outRight_, outBottom_, 1, true); }

void Kit::Beep() { backend_.Beep(); }

void Kit::GotoXY(int col, int row) {
  if (col < 1 || col > OutWidth() || row < 1 || row > OutHeight()) return;
  curX_ = col;
  curY_ = row;
  SyncCursor();
}

void Kit::ClrScr() {
  Fill(1, 1, OutWidth(), OutHeight(), ' ');
  curX_ = 1;
  curY_ = 1;
  SyncCursor();
}

void Kit::ClrEol() { Fill(curX_, curY_, OutWidth(), curY_, ' '); }

// Clips a rectangle in output-window coordinates and turns it into screen
// coordinates; false when nothing of it is left.
bool Kit::ClipToOut(int& left, int& top, int& right, int& bottom) const {
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, OutWidth());
  bottom = std::min(bottom, OutHeight());
  if (left > right || top > bottom) return false;
  left += outLeft_ - 1;
  right += outLeft_ - 1;
  top += outTop_ - 1;
  bottom += outTop_ - 1;
  return true;
}

void Kit::ScrollUp(int left, int top, int right, int bottom, int n) {
  if (ClipToOut(left, top, right, bottom)) ScrollRect(left, top, right, bottom, n, true);
}

void Kit::ScrollDown(int left, int top, int right, int bottom, int n) {
  if (ClipToOut(left, top, right, bottom)) ScrollRect(left, top, right, bottom, n, false);
}

// Scrolls a screen rectangle inside the output window by n rows; the rows
// that come free are blank in the output attribute.
void Kit::ScrollRect(int left, int top, int right, int bottom, int n, bool up) {
  const int height = bottom - top + 1;
  if (n <= 0 || n >= height) n = height;
  const Cell blank{' ', textAttr_};
  if (outDirect_ && left == 1 && right == kScreenWidth) {
    // Whole screen rows are contiguous: one move, one fill.
    const auto moved = static_cast<std::size_t>((height - n) * kScreenWidth);
    const auto freed = static_cast<std::size_t>(n * kScreenWidth);
    Cell* first = &screen_[Index(1, top)];
    if (up) {
      std::memmove(first, first + freed, moved * sizeof(Cell));
      std::fill_n(first + moved, freed, blank);
    } else {
      std::memmove(first + freed, first, moved * sizeof(Cell));
      std::fill_n(first, freed, blank);
    }
    std::fill_n(&dirty_[Index(1, top)], moved + freed, true);
    return;
  }
  if (outDirect_) {
    const auto width = static_cast<std::size_t>(right - left + 1);
    if (up) {
      for (int row = top; row + n <= bottom; ++row)
        std::memmove(&screen_[Index(left, row)], &screen_[Index(left, row + n)], width * sizeof(Cell));
    } else {
      for (int row = bottom; row - n >= top; --row)
        std::memmove(&screen_[Index(left, row)], &screen_[Index(left, row - n)], width * sizeof(Cell));
    }
    const int freeTop = up ? bottom - n + 1 : top;
    for (int row = freeTop; row < freeTop + n; ++row) std::fill_n(&screen_[Index(left, row)], width, blank);
    for (int row = top; row <= bottom; ++row) std::fill_n(&dirty_[Index(left, row)], width, true);
    return;
  }
  // Covered or erased: cell by cell through the slots.
  auto slot = [&](int col, int row) -> const OutSlot& {
    return outSlots_[static_cast<std::size_t>((row - outTop_) * outWidth_ + (col - outLeft_))];
  };
  auto put = [&](int col, int row, Cell cell) {
    const OutSlot& dst = slot(col, row);
    if (dst.viaShadow) {
      PutWindowCell(outWindow_, col, row, cell);
      return;
    }
    *dst.cell = cell;
    if (dst.dirty != nullptr) *dst.dirty = true;
  };
  if (up) {
    for (int row = top; row + n <= bottom; ++row)
      for (int col = left; col <= right; ++col) put(col, row, *slot(col, row + n).cell);
    for (int row = bottom - n + 1; row <= bottom; ++row)
      for (int col = left; col <= right; ++col) put(col, row, blank);
  } else {
    for (int row = bottom; row - n >= top; --row)
      for (int col = left; col <= right; ++col) put(col, row, *slot(col, row - n).cell);
    for (int row = top; row < top + n; ++row)
      for (int col = left; col <= right; ++col) put(col, row, blank);
  }
}

void Kit::Fill(int left, int top, int right, int bottom, std::uint8_t ch) {
  if (!ClipToOut(left, top, right, bottom)) return;
  const Cell cell{ch, textAttr_};
  if (outDirect_ && left == 1 && right == kScreenWidth) {
    // Whole screen rows are contiguous, as when the window is cleared (the
    // most common fill): the first row is filled, then what is filled is
    // copied after itself, doubling each time.
    Cell* first = &screen_[Index(1, top)];
    const auto total = static_cast<std::size_t>(bottom - top + 1) * kScreenWidth;
    std::size_t done = std::min<std::size_t>(total, kScreenWidth);
    std::fill_n(first, done, cell);
    while (done < total) {
      const std::size_t more = std::min(done, total - done);
      std::memcpy(first + done, first, more * sizeof(Cell));
      done += more;
    }
    std::fill_n(&dirty_[Index(1, top)], total, true);
    return;
  }
  if (outDirect_) {
    const auto width = static_cast<std::size_t>(right - left + 1);
    for (int row = top; row <= bottom; ++row) {
      std::fill_n(&screen_[Index(left, row)], width, cell);
      std::fill_n(&dirty_[Index(left, row)], width, true);
    }
    return;
  }
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) OutPut(col, row, cell);
}

void Kit::InsertCells(int col, int row, int count, Cell fill) {
  if (row < 1 || row > OutHeight()) return;
  const int y = outTop_ + row - 1;
  const int room = ShiftRowRight(
      OutWidth(), col, count, [&](int c) { return OutGet(outLeft_ + c - 1, y); },
      [&](int c, Cell cell) { OutPut(outLeft_ + c - 1, y, cell); });
  for (int c = col; c < col + room; ++c) OutPut(outLeft_ + c - 1, y, fill);
}

void Kit::DeleteCells(int col, int row, int count, Cell fill) {
  if (row < 1 || row > OutHeight()) return;
  const int y = outTop_ + row - 1;
  ShiftRowLeft(
      OutWidth(), col, count, fill, [&](int c) { return OutGet(outLeft_ + c - 1, y); },
      [&](int c, Cell cell) { OutPut(outLeft_ + c - 1, y, cell); });
}

Cell Kit::OutCell(int col, int row) const {
  if (col < 1 || col > OutWidth() || row < 1 || row > OutHeight()) return kOutsideCell;
  return OutGet(outLeft_ + col - 1, outTop_ + row - 1);
}

void Kit::PutOutCell(int col, int row, Cell cell) {
  if (col < 1 || col > OutWidth() || row < 1 || row > OutHeight()) return;
  OutPut(outLeft_ + col - 1, outTop_ + row - 1, cell);
}

std::uint8_t Kit::AttrUnderCursor() const { return OutCell(curX_, curY_).attr; }

// ---- Cursor shape ----

void Kit::SetCursorShape(CursorShape shape) {
  if (shape == CursorShape::Other) return;  // not a shape that can be set
  cursorShape_ = shape;
}

CursorShape Kit::VisibleCursorShape() const {
  if (current_ != nullptr && current_->CursorHidden()) return CursorShape::Hidden;
  return cursorShape_;
}

// ---- Keys ----

void Kit::Present() {
  Frame frame;
  frame.cells = screen_;
  frame.dirty = dirty_;
  frame.cursorCol = outLeft_ + curX_ - 1;
  frame.cursorRow = outTop_ + curY_ - 1;
  frame.cursorShape = VisibleCursorShape();
  frame.pointerVisible = mouseVisible_ && !pointerHiddenByKey_;
  frame.pointerCol = mouseX_;
  frame.pointerRow = mouseY_;
  frame.pointer = pointer_;
  frame.iceColours = iceColours_;
  frame.topRowPlain = TopRowPlain();
  backend_.Present(frame);
  std::fill(std::begin(dirty_), std::end(dirty_), false);
}

bool Kit::KeyWaiting() { return backend_.InputWaiting(); }

std::optional<KeyWord> Kit::PollKey(bool mouseButtons) {
  while (backend_.InputWaiting()) {
    if (const std::optional<KeyWord> key = TakeEvent(mouseButtons)) return key;
  }
  return std::nullopt;
}

void Kit::RunIdle() {
  if (idle_ == nullptr) return;
  bool ranAtOnce = false;
  while (!backend_.InputWaiting()) {
    int wait = idle_->IdleWaitMs();
    if (wait < 0) return;
    // Work that asks to run at once twice running gets a moment's wait,
    // so that the loop never spins.
    if (wait == 0 && ranAtOnce) wait = 1;
    ranAtOnce = wait == 0;
    if (wait > 0 && backend_.WaitForInput(wait)) return;
    idle_->OnIdle();
    Present();
  }
}

KeyWord Kit::WaitKey(bool mouseButtons) {
  for (;;) {
    if (!backend_.InputWaiting()) {
      Present();
      RunIdle();
    }
    if (const std::optional<KeyWord> key = TakeEvent(mouseButtons)) return *key;
  }
}

// The next input event: a key (or a mouse button, when asked for) for the
// program, or nothing when the event only moved the pointer or went to the
// too-small notice.
std::optional<KeyWord> Kit::TakeEvent(bool mouseButtons) {
  const InputEvent event = backend_.NextEvent();
  const bool mouse = event.IsMouse();
  if (backend_.ShowingNotice()) {
    // The picture is not in sight: nothing may change it.
    if (!mouse && noticeKeys_) noticeKeys_(event.key);
    return std::nullopt;
  }
  pointerHiddenByKey_ = !mouse;
  if (mouse) {
    mouseX_ = std::clamp(event.mouseCol, 1, kScreenWidth);
    mouseY_ = std::clamp(event.mouseRow, 1, kScreenHeight);
    if (event.kind == InputEvent::Kind::MouseMove || !mouseButtons) return std::nullopt;
  }
  return event.key;
}

bool Kit::TopRowPlain() const {
  if (plainTopRowOwner_ == nullptr || !plainTopRowOwner_->IsShown()) return false;
  const auto above = std::find(shown_.begin(), shown_.end(), plainTopRowOwner_);
  return std::none_of(above + 1, shown_.end(), [](const Window* w) { return w->OuterTop() <= 1; });
}

// ---- Mouse ----

bool Kit::MousePresent() const { return backend_.MousePresent(); }

void Kit::ShowMouse() {
  if (MousePresent()) mouseVisible_ = true;
}

void Kit::HideMouse() { mouseVisible_ = false; }

void Kit::SetMousePointer(std::uint8_t ch, std::uint8_t attr) { pointer_ = Cell{ch, attr}; }

void Kit::RemoveMouseHandler() {
  mouseHandler_ = false;
  backend_.SetMouseReporting(false);
}

void Kit::InstallMouseHandler() {
  mouseHandler_ = true;
  backend_.SetMouseReporting(true);
}

// ---- Creation failures ----

void Kit::FailCreationAfter(int successes) { failAfter_ = successes; }

// One injected failure: after it, creations succeed again.
bool Kit::AllowCreation() {
  if (failAfter_ < 0) return true;
  if (failAfter_ == 0) {
    failAfter_ = -1;
    return false;
  }
  --failAfter_;
  return true;
}

// ---- Window bookkeeping ----

// Decides between the direct path and the slots, after any change of the
// output window or of the windows shown.
void Kit::UpdateOutPath() {
  outSlots_.clear();
  if (outWindow_ == nullptr) {
    outDirect_ = true;
    return;
  }
  bool covered = !outWindow_->IsShown();
  if (!covered) {
    for (std::size_t i = ShownIndex(outWindow_) + 1; i < shown_.size() && !covered; ++i) {
      const Window* above = shown_[i];
      covered = above->OuterLeft() <= outRight_ && above->OuterRight() >= outLeft_ &&
                above->OuterTop() <= outBottom_ && above->OuterBottom() >= outTop_;
    }
  }
  outDirect_ = !covered;
  if (covered) BuildOutSlots();
}

void Kit::BuildOutSlots() {
  Window* w = outWindow_;
  outSlots_.resize(static_cast<std::size_t>(outWidth_ * outHeight_));
  const std::size_t from = w->IsShown() ? ShownIndex(w) + 1 : shown_.size();
  std::size_t k = 0;
  for (int row = outTop_; row <= outBottom_; ++row) {
    for (int col = outLeft_; col <= outRight_; ++col, ++k) {
      OutSlot& slot = outSlots_[k];
      slot = OutSlot{};
      if (!w->IsShown()) {
        slot.cell = &w->saved().Own(col, row);
        continue;
      }
      for (std::size_t i = from; i < shown_.size() && slot.cell == nullptr; ++i) {
        Window* above = shown_[i];
        if (!above->Extends(col, row)) continue;
        slot.cell = &above->saved().Under(col, row);
        slot.viaShadow = !above->Covers(col, row);
      }
      if (slot.cell == nullptr) {
        slot.cell = &screen_[Index(col, row)];
        slot.dirty = &dirty_[Index(col, row)];
      }
    }
  }
}

std::size_t Kit::ShownIndex(const Window* w) const {
  const auto it = std::find(shown_.begin(), shown_.end(), w);
  return static_cast<std::size_t>(it - shown_.begin());
}

void Kit::RegisterShown(Window* w) {
  if (std::find(shown_.begin(), shown_.end(), w) == shown_.end()) shown_.push_back(w);
  UpdateOutPath();
}

void Kit::UnregisterShown(Window* w) {
  shown_.erase(std::remove(shown_.begin(), shown_.end(), w), shown_.end());
  UpdateOutPath();
}

void Kit::SelectWindow(Window* w) {
  if (outWindow_ != w) {
    if (outWindow_ != nullptr) outWindow_->SaveCursor(curX_, curY_);
    const int col = w->CursorCol();
    const int row = w->CursorRow();
    outWindow_ = w;
    curX_ = col;
    curY_ = row;
  }
  current_ = w;
  SetOutRect(w->Left(), w->Top(), w->Right(), w->Bottom());
  textAttr_ = w->TextAttr();
  UpdateOutPath();
}

void Kit::ForgetWindow(Window* w) {
  if (plainTopRowOwner_ == w) plainTopRowOwner_ = nullptr;
  shown_.erase(std::remove(shown_.begin(), shown_.end(), w), shown_.end());
  if (current_ == w) current_ = nullptr;
  if (outWindow_ == w) {
    outWindow_ = nullptr;
    curX_ = 1;
    curY_ = 1;
    SetOutRect(1, 1, kScreenWidth, kScreenHeight);
  }
  UpdateOutPath();
}

void Kit::Propagate(std::size_t from, int col, int row, Cell v) {
  for (std::size_t i = from; i < shown_.size(); ++i) {
    Window* above = shown_[i];
    if (!above->Extends(col, row)) continue;
    above->saved().Under(col, row) = v;
    if (above->Covers(col, row)) return;  // its own cell stays on top
    v.attr = above->ShadowAttr();         // seen through its shadow
  }
  SetCell(col, row, v);
}

void Kit::PutWindowCell(Window* w, int col, int row, Cell cell) {
  if (!OnScreen(col, row) || !w->Covers(col, row)) return;
  if (!w->IsShown()) {
    w->saved().Own(col, row) = cell;
    return;
  }
  Propagate(ShownIndex(w) + 1, col, row, cell);
}

Cell Kit::GetWindowCell(const Window* w, int col, int row) const {
  if (!OnScreen(col, row) || !w->Covers(col, row)) return kOutsideCell;
  if (!w->IsShown()) return w->saved().Own(col, row);
  for (std::size_t i = ShownIndex(w) + 1; i < shown_.size(); ++i)
    if (shown_[i]->Extends(col, row)) return shown_[i]->saved().Under(col, row);
  return screen_[Index(col, row)];
}

void Kit::RestoreUnder(const Window* w) {
  const std::size_t from = ShownIndex(w) + 1;
  const Window::Saved& saved = w->saved();
  for (int row = w->OuterTop(); row <= w->OuterBottom(); ++row)
    for (int col = w->OuterLeft(); col <= w->OuterRight(); ++col)
      if (w->Extends(col, row)) Propagate(from, col, row, saved.Under(col, row));
}

}  // namespace canvaro::kit
