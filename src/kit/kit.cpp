/*
 * Keeps the text screen as an array of cells, sends console output either to it or to a window's
 * content, and trades frames and input events with the backend. The windows on show stand in
 * `shown_` from bottom to top, and what a window hides is kept in its saved cells, so a write to a
 * covered window lands there and not on the screen. Output goes through cached pointers or
 * per-cell slots, which is why a change of the output window or of `shown_` has to end in
 * UpdateOutPath(). Contents reach the screen in SyncViews(), and Present() hands over the cells
 * with their dirty flags and then clears the flags. WaitKey() draws only when no input is waiting,
 * then takes events until one yields a key.
 */
#include "kit/kit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kit/row_shift.h"
#include "kit/window.h"
#include "kit/window_saved.h"
#include "platform/clock.h"

namespace canvaro::kit {

namespace {
constexpr Cell kOutsideCell{' ', 0x07};
// Columns and rows count from 1, and both ends are on the screen.
constexpr bool OnScreen(int col, int row) {
  return col >= 1 && col <= kScreenWidth && row >= 1 && row <= kScreenHeight;
}
}  // namespace

Kit::Kit(Backend& backend, platform::Clock& clock)
    : backend_(backend), clock_(clock), colour_(backend.ColourDisplay()) {
  std::fill(std::begin(screen_), std::end(screen_), Cell{' ', 0x07});
  // Everything starts dirty, so the first frame carries the whole screen.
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
  // A window's content may be newer than the screen's copy, so the copy is brought up to date
  // before it is read.
  SyncViews();
  return screen_[Index(col, row)];
}

void Kit::PutScreenCell(int col, int row, Cell cell) {
  if (OnScreen(col, row)) SetCell(col, row, cell);
}

// The rectangle is clipped to the screen first: columns -3..5 are saved as 1..5. The result is
// null when nothing is left, when a failure is injected or when memory runs out, so callers have
// to test it.
std::unique_ptr<ScreenBuffer> Kit::SaveRect(int left, int top, int right, int bottom) {
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, kScreenWidth);
  bottom = std::min(bottom, kScreenHeight);
  if (left > right || top > bottom) return nullptr;
  // Asked after the empty test, so a rectangle off the screen does not use up a count of
  // FailCreationAfter().
  if (!AllowCreation()) return nullptr;
  std::unique_ptr<ScreenBuffer> buffer(new (std::nothrow) ScreenBuffer);
  if (!buffer) return nullptr;
  try {
    // The exact number of cells is reserved here, inside the try, so the push_back calls below
    // have no need to allocate and cannot throw.
    buffer->cells.reserve(static_cast<std::size_t>((right - left + 1) * (bottom - top + 1)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  SyncViews();
  buffer->left = left;
  buffer->top = top;
  buffer->right = right;
  buffer->bottom = bottom;
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) buffer->cells.push_back(screen_[Index(col, row)]);
  return buffer;
}

void Kit::RestoreRect(const ScreenBuffer& buffer) {
  // The cells lie row by row in the order SaveRect() stored them, so one running index follows
  // both loops. Its bound stops the copy if the buffer holds fewer cells than its rectangle.
  std::size_t i = 0;
  for (int row = buffer.top; row <= buffer.bottom; ++row)
    for (int col = buffer.left; col <= buffer.right && i < buffer.cells.size(); ++col, ++i)
      PutScreenCell(col, row, buffer.cells[i]);
}

// ---- Windows taller than their interior ----

// The screen is what the windows hold: syncing only brings the copy on the
// screen up to date, which is why it may run where the kit is read.
void Kit::SyncViews() const {
  Kit& self = const_cast<Kit&>(*this);
  for (Window* w : shown_) {
    const Window::Content* c = w->content();
    if (c != nullptr && (c->anyUnsynced || c->viewMoved)) self.SyncWindow(w);
  }
}

void Kit::SyncWindow(Window* w) {
  Window::Content& c = *w->content();
  // A view moved by fewer rows than it shows: the rows still in view move
  // on the screen as they are, when nothing covers them.
  if (c.viewMoved && c.scrolled != 0 && std::abs(c.scrolled) < w->Height()) ScrollShownRows(w, c.scrolled);
  for (int r = 0; r < w->Height(); ++r) {
    const int row = c.viewTop + r;
    const Cell* cells = c.Row(row);
    bool* unsynced = c.UnsyncedRow(row);
    const int y = w->Top() + r;
    for (int col = 0; col < w->Width(); ++col) {
      // After a move of the view each screen place shows another content row, so all cells are
      // looked at; otherwise only the flagged ones are.
      if (!c.viewMoved && !unsynced[col]) continue;
      unsynced[col] = false;
      const int x = w->Left() + col;
      // Skips cells that are already right, such as those ScrollShownRows() has just moved. If it
      // refused to move anything, this comparison still finds and writes every difference, so its
      // result can be ignored.
      if (c.viewMoved && GetWindowCell(w, x, y) == cells[col]) continue;
      PutWindowCell(w, x, y, cells[col]);
    }
  }
  // Rows outside the view may keep their unsynced flags although `anyUnsynced` goes false. They
  // are not lost: bringing them into view sets off the full comparison above.
  c.viewMoved = false;
  c.scrolled = 0;
  c.anyUnsynced = false;
}

// A positive n moves the picture up, a negative one down. With rows 5..10 and n = 2, row 5 takes
// row 7 and so on to row 8, which takes row 10; rows 9 and 10 keep their old cells until
// SyncWindow() writes them. False means that nothing was moved.
bool Kit::ScrollShownRows(const Window* w, int n) {
  if (n == 0) return true;
  // Only rows nothing lies over can move as they are.
  for (std::size_t i = ShownIndex(w) + 1; i < shown_.size(); ++i) {
    const Window* above = shown_[i];
    // Two rectangles overlap when each starts no later than the other ends; a single shared row
    // and column is enough.
    if (above->OuterLeft() <= w->Right() && above->OuterRight() >= w->Left() && above->OuterTop() <= w->Bottom() &&
        above->OuterBottom() >= w->Top())
      return false;
  }
  const int top = w->Top();
  const int bottom = w->Bottom();
  const int height = bottom - top + 1;
  if (std::abs(n) >= height) return false;
  const auto width = static_cast<std::size_t>(w->Width());
  // The walk goes from the end that is overwritten first, so each source row is read before it is
  // itself replaced. A negative n therefore needs the opposite order.
  if (n > 0) {
    for (int row = top; row + n <= bottom; ++row)
      std::memmove(&screen_[Index(w->Left(), row)], &screen_[Index(w->Left(), row + n)], width * sizeof(Cell));
  } else {
    for (int row = bottom; row + n >= top; --row)
      std::memmove(&screen_[Index(w->Left(), row)], &screen_[Index(w->Left(), row + n)], width * sizeof(Cell));
  }
  // The moved rows are marked too, so the frame is complete even where the scroll hint is not
  // used.
  for (int row = top; row <= bottom; ++row) std::fill_n(&dirty_[Index(w->Left(), row)], width, true);
  // The backend hears of one region of whole screen rows; moves of another
  // since the last frame spoil the hint.
  const bool wholeRows = w->Left() == 1 && w->Right() == kScreenWidth;
  const bool otherRegion = scrollHint_.n != 0 && (scrollHint_.top != top || scrollHint_.bottom != bottom);
  // Once spoilt, the hint stays empty until Present() resets it, because one region and one
  // distance can no longer describe what happened since the last frame. The rows have still moved,
  // so the result is true.
  if (!wholeRows || otherRegion) scrollHintSpoilt_ = true;
  if (scrollHintSpoilt_) {
    scrollHint_ = ScrollHint{};
    return true;
  }
  scrollHint_.top = top;
  scrollHint_.bottom = bottom;
  // Moves of the same region add up: 3 up and then 1 down leave 2. A sum as large as the region is
  // dropped, since no row of the last frame would remain in it.
  scrollHint_.n += n;
  if (std::abs(scrollHint_.n) >= height) scrollHint_.n = 0;
  return true;
}

// Present() calls this before SyncViews(), so that what the windows change here still gets into
// the same frame.
void Kit::FollowCursors() {
  for (Window* w : shown_) {
    const Window::Content* c = w->content();
    if (c != nullptr && c->followCursor) w->FollowCursor(RowsOutOfSight(*w));
  }
}

// Counts the window's rows below the last row the terminal shows: a bottom at row 25 with rows
// 1..20 in sight gives 5. The clamp gives 0 for a window wholly above that edge and its height for
// one wholly below. During a notice the count is 0.
int Kit::RowsOutOfSight(const Window& w) const {
  const TerminalView view = backend_.ViewOf(TopRowPlain());
  if (view.notice) return 0;
  const int lastShown = view.firstRow + view.rows - 1;
  return std::clamp(w.Bottom() - lastShown, 0, w.Height());
}

void Kit::ContentResized(Window* w) {
  if (outWindow_ != w) return;
  // The output height is the content's row count, not the height shown, so the cursor can stand on
  // rows out of view. UpdateOutPath() must follow to take the content's cell pointers anew.
  SetOutRect(w->Left(), w->Top(), w->Width(), w->Rows());
  UpdateOutPath();
}

void Kit::ContentLogBegun(Window* w) {
  // Rows are otherwise touched when the cursor enters them, and the cursor is already on this one.
  if (outWindow_ == w && outContent_ != nullptr) TouchContentRow(curY_);
}

// Only valid while `outContent_` is set; the callers test that.
void Kit::TouchContentRow(int row) {
  outContent_->Touch(row);
  outContent_->anyUnsynced = true;
}

// ---- The console ----

void Kit::SetOutputWindow(int left, int top, int right, int bottom) {
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, kScreenWidth);
  bottom = std::min(bottom, kScreenHeight);
  // An empty rectangle leaves the present output window and cursor as they are.
  if (left > right || top > bottom) return;
  // The window gets its cursor back from here when SelectWindow() picks it again.
  if (outWindow_ != nullptr) outWindow_->SaveCursor(curX_, curY_);
  // Only the output leaves the window: `current_` stays, so that window still decides whether the
  // cursor is hidden.
  outWindow_ = nullptr;
  curX_ = 1;
  curY_ = 1;
  SetOutRect(left, top, right - left + 1, bottom - top + 1);
  UpdateOutPath();
}

// Clamping keeps the cursor inside a smaller rectangle, which needs a width and height of at least
// 1. The cached pointers are still the old ones afterwards, so each caller goes on to
// UpdateOutPath().
void Kit::SetOutRect(int left, int top, int width, int height) {
  outLeft_ = left;
  outTop_ = top;
  outWidth_ = width;
  outHeight_ = height;
  curX_ = std::clamp(curX_, 1, outWidth_);
  curY_ = std::clamp(curY_, 1, outHeight_);
}

// Where console output goes: a window's content, or the screen's cells of
// the output rectangle.
void Kit::SetOutTarget() {
  Window::Content* content = outWindow_ != nullptr ? outWindow_->content() : nullptr;
  outContent_ = content;
  if (content != nullptr) {
    outCells_ = content->cells.data();
    outChanged_ = content->unsynced.get();
    outStride_ = content->width;
    outAnyChanged_ = &content->anyUnsynced;
  } else {
    // The pointer is at the rectangle's own first cell, but the stride is a full screen row: one
    // row down is `kScreenWidth` cells on, however narrow the rectangle is.
    outCells_ = &screen_[Index(outLeft_, outTop_)];
    outChanged_ = &dirty_[Index(outLeft_, outTop_)];
    outStride_ = kScreenWidth;
    outAnyChanged_ = &screenChanged_;
  }
  SyncCursor();
}

// Caches the start of the cursor's row, so writing needs only the column added. It must run
// whenever the row changes other than by LineFeed(); a change of column alone does not need it.
// With a stride of 80, row 3 starts at offset 160.
void Kit::SyncCursor() {
  const int offset = (curY_ - 1) * outStride_;
  cursorCells_ = outCells_ + offset;
  cursorChanged_ = outChanged_ + offset;
  if (outContent_ != nullptr) TouchContentRow(curY_);
}

// No range is checked here; callers clip first. The slots are packed by the output width, whereas
// direct cells are spaced by the stride.
Cell Kit::OutGet(int col, int row) const {
  if (outDirect_) return outCells_[(row - 1) * outStride_ + (col - 1)];
  return *outSlots_[static_cast<std::size_t>((row - 1) * outWidth_ + (col - 1))].cell;
}

void Kit::OutPut(int col, int row, Cell cell) {
  if (outDirect_) {
    const int i = (row - 1) * outStride_ + (col - 1);
    outCells_[i] = cell;
    outChanged_[i] = true;
    *outAnyChanged_ = true;
    return;
  }
  const OutSlot& slot = outSlots_[static_cast<std::size_t>((row - 1) * outWidth_ + (col - 1))];
  // A cell seen through a shadow has two values: the plain one saved under the shadow and the
  // shaded one on the screen. Storing only the first would leave the screen stale, so the write
  // goes through Propagate().
  if (slot.viaShadow) {
    PutWindowCell(outWindow_, outLeft_ + col - 1, outTop_ + row - 1, cell);
    return;
  }
  *slot.cell = cell;
  // Without a dirty flag the cell is a saved one, and nothing on the screen has changed.
  if (slot.dirty != nullptr) *slot.dirty = true;
}

void Kit::Write(std::string_view bytes) {
  for (char c : bytes) WriteByte(static_cast<std::uint8_t>(c));
}

// Only these four control codes act; any other byte, a tab included, is put as a character. BS
// moves without erasing and stops at column 1, and LF keeps the column.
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
    // Cuts the run at the right edge. With 80 columns, the cursor at 78 and a count of 10, the
    // first piece is 3 cells (78..80) and the second 7 on the next row.
    const std::size_t n = std::min(count, static_cast<std::size_t>(outWidth_ - curX_ + 1));
    FillCells(cursorCells_ + (curX_ - 1), n, Cell{byte, textAttr_});
    std::fill_n(cursorChanged_ + (curX_ - 1), n, true);
    *outAnyChanged_ = true;
    curX_ += static_cast<int>(n);
    count -= n;
    // The wrap comes as soon as the row is full, not with the next character, so filling the
    // bottom right cell scrolls the window at once.
    if (curX_ > outWidth_) WrapLine();
  }
}

// PutChar for an output window that is covered or erased.
void Kit::PutCharCovered(std::uint8_t byte) {
  OutPut(curX_, curY_, Cell{byte, textAttr_});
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
    // Stepping the pointers along with `curY_` gives what SyncCursor() would compute, without the
    // multiplication.
    cursorCells_ += outStride_;
    cursorChanged_ += outStride_;
    if (outContent_ != nullptr) TouchContentRow(curY_);
  } else {
    ScrollOutUp();
  }
}

void Kit::ScrollOutUp() { ScrollRect(1, 1, outWidth_, outHeight_, 1, true); }

void Kit::Beep() { backend_.Beep(); }

void Kit::GotoXY(int col, int row) {
  // A position outside is ignored as a whole; neither coordinate is clamped.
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

// Clips a rectangle to the output window (its own coordinates); false when
// nothing of it is left.
bool Kit::ClipToOut(int& left, int& top, int& right, int& bottom) const {
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, OutWidth());
  bottom = std::min(bottom, OutHeight());
  return left <= right && top <= bottom;
}

void Kit::ScrollUp(int left, int top, int right, int bottom, int n) {
  if (ClipToOut(left, top, right, bottom)) ScrollRect(left, top, right, bottom, n, true);
}

void Kit::ScrollDown(int left, int top, int right, int bottom, int n) {
  if (ClipToOut(left, top, right, bottom)) ScrollRect(left, top, right, bottom, n, false);
}

// Scrolls a rectangle of the output window by n rows; the rows that come
// free are blank in the output attribute.
void Kit::ScrollRect(int left, int top, int right, int bottom, int n, bool up) {
  const int height = bottom - top + 1;
  // An n of zero or less, or one past the height, blanks the whole rectangle: for rows 3..7 an n
  // of 0 becomes 5, so no row is left to move.
  if (n <= 0 || n >= height) n = height;
  const Cell blank{' ', textAttr_};
  if (outDirect_) {
    TouchOutRows(top, bottom);
    *outAnyChanged_ = true;
    const auto width = static_cast<std::size_t>(right - left + 1);
    auto cell = [&](int col, int row) { return &outCells_[(row - 1) * outStride_ + (col - 1)]; };
    auto changed = [&](int col, int row) { return &outChanged_[(row - 1) * outStride_ + (col - 1)]; };
    if (static_cast<int>(width) == outStride_) {
      // Whole rows are contiguous: one move, one fill.
      const auto moved = static_cast<std::size_t>(height - n) * width;
      // For 25 rows of 80 and n = 1, 1920 cells move and 80 come free. Scrolling up blanks from
      // cell 1920 on, scrolling down from cell 0.
      const auto freed = static_cast<std::size_t>(n) * width;
      Cell* first = cell(1, top);
      if (up) {
        std::memmove(first, first + freed, moved * sizeof(Cell));
        FillCells(first + moved, freed, blank);
      } else {
        std::memmove(first + freed, first, moved * sizeof(Cell));
        FillCells(first, freed, blank);
      }
      std::fill_n(changed(1, top), moved + freed, true);
      return;
    }
    // As the rows overlap, each direction starts at the edge it moves towards and reads a row
    // before overwriting it.
    if (up) {
      for (int row = top; row + n <= bottom; ++row)
        std::memmove(cell(left, row), cell(left, row + n), width * sizeof(Cell));
    } else {
      for (int row = bottom; row - n >= top; --row)
        std::memmove(cell(left, row), cell(left, row - n), width * sizeof(Cell));
    }
    // For rows 3..10 and n = 2, scrolling up frees rows 9 and 10, scrolling down rows 3 and 4.
    const int freeTop = up ? bottom - n + 1 : top;
    for (int row = freeTop; row < freeTop + n; ++row) FillCells(cell(left, row), width, blank);
    for (int row = top; row <= bottom; ++row) std::fill_n(changed(left, row), width, true);
    return;
  }
  // Covered or erased: cell by cell through the slots.
  if (up) {
    for (int row = top; row + n <= bottom; ++row)
      for (int col = left; col <= right; ++col) OutPut(col, row, OutGet(col, row + n));
    for (int row = bottom - n + 1; row <= bottom; ++row)
      for (int col = left; col <= right; ++col) OutPut(col, row, blank);
  } else {
    for (int row = bottom; row - n >= top; --row)
      for (int col = left; col <= right; ++col) OutPut(col, row, OutGet(col, row - n));
    for (int row = top; row < top + n; ++row)
      for (int col = left; col <= right; ++col) OutPut(col, row, blank);
  }
}

// Whole rows of the output window (it is written straight) are contiguous,
// as when the window is cleared (the most common fill): the first row is
// filled, then what is filled is copied after itself, doubling each time.
void Kit::FillRows(int top, int bottom, Cell cell) {
  // Fill() passes such a range when the rows asked for are already blank.
  if (top > bottom) return;
  TouchOutRows(top, bottom);
  const int firstIndex = (top - 1) * outStride_;
  Cell* first = &outCells_[firstIndex];
  const auto total = static_cast<std::size_t>(bottom - top + 1) * static_cast<std::size_t>(outStride_);
  std::size_t done = std::min<std::size_t>(total, static_cast<std::size_t>(outStride_));
  FillCells(first, done, cell);
  while (done < total) {
    const std::size_t more = std::min(done, total - done);
    // The piece copied is no longer than what is already filled, so source and target do not
    // overlap. Five rows of 80 grow as 80, 160, 320, 400.
    std::memcpy(static_cast<void*>(first + done), first, more * sizeof(Cell));
    done += more;
  }
  std::fill_n(&outChanged_[firstIndex], total, true);
  *outAnyChanged_ = true;
}

void Kit::Fill(int left, int top, int right, int bottom, std::uint8_t ch) {
  if (!ClipToOut(left, top, right, bottom)) return;
  const Cell cell{ch, textAttr_};
  if (outContent_ != nullptr && left == 1 && right == outStride_ && ch == ' ') {
    // Blank rows of a content to its last: the rows already blank in this
    // attribute stay as they are, and from `top` on all of them are.
    Window::Content& content = *outContent_;
    // Must be noted before `bottom` is cut, or a fill to the last row would no longer be known as
    // one.
    const bool toTheEnd = bottom == outHeight_;
    // With 25 rows and `blankFrom` at 10, clearing all of them in the same attribute fills only
    // rows 1..9. Clearing 12..25 fills nothing and sets `blankFrom` to 12, which is still true
    // though rows 10 and 11 are blank as well.
    if (content.blankAttr == textAttr_) bottom = std::min(bottom, content.blankFrom - 1);
    if (toTheEnd) {
      FillRows(top, bottom, cell);
      content.blankFrom = top;
      content.blankAttr = textAttr_;
      return;
    }
  }
  if (outDirect_ && left == 1 && right == outStride_) {
    FillRows(top, bottom, cell);
    return;
  }
  TouchOutRows(top, bottom);
  if (outDirect_) {
    const auto width = static_cast<std::size_t>(right - left + 1);
    for (int row = top; row <= bottom; ++row) {
      const int first = (row - 1) * outStride_ + (left - 1);
      FillCells(&outCells_[first], width, cell);
      std::fill_n(&outChanged_[first], width, true);
    }
    *outAnyChanged_ = true;
    return;
  }
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) OutPut(col, row, cell);
}

void Kit::InsertCells(int col, int row, int count, Cell fill) {
  if (row < 1 || row > OutHeight()) return;
  // OutPut() does not touch content rows itself, so the row is touched before the shift.
  TouchOutRows(row, row);
  const int room = ShiftRowRight(
      OutWidth(), col, count, [&](int c) { return OutGet(c, row); }, [&](int c, Cell cell) { OutPut(c, row, cell); });
  // `room` is the number of cells the shift left free from `col` on.
  for (int c = col; c < col + room; ++c) OutPut(c, row, fill);
}

void Kit::DeleteCells(int col, int row, int count, Cell fill) {
  if (row < 1 || row > OutHeight()) return;
  TouchOutRows(row, row);
  ShiftRowLeft(
      OutWidth(), col, count, fill, [&](int c) { return OutGet(c, row); },
      [&](int c, Cell cell) { OutPut(c, row, cell); });
}

Cell Kit::OutCell(int col, int row) const {
  if (col < 1 || col > OutWidth() || row < 1 || row > OutHeight()) return kOutsideCell;
  return OutGet(col, row);
}

void Kit::PutOutCell(int col, int row, Cell cell) {
  if (col < 1 || col > OutWidth() || row < 1 || row > OutHeight()) return;
  TouchOutRows(row, row);
  OutPut(col, row, cell);
}

// Reads the cell itself, which may differ from the attribute that new output gets.
std::uint8_t Kit::AttrUnderCursor() const { return OutCell(curX_, curY_).attr; }

// ---- Cursor shape ----

void Kit::SetCursorShape(CursorShape shape) {
  if (shape == CursorShape::Other) return;  // not a shape that can be set
  cursorShape_ = shape;
}

CursorShape Kit::VisibleCursorShape() const {
  // A window that hides the cursor overrides the set shape without changing it, so the shape is
  // back once another window is current.
  if (current_ != nullptr && current_->CursorHidden()) return CursorShape::Hidden;
  return cursorShape_;
}

// ---- Keys ----

void Kit::Present() {
  FollowCursors();
  SyncViews();
  Frame frame;
  frame.cells = screen_;
  frame.dirty = dirty_;
  frame.cursorCol = outLeft_ + curX_ - 1;
  frame.cursorRow = outTop_ + curY_ - 1;
  frame.cursorShape = VisibleCursorShape();
  if (outWindow_ != nullptr && outWindow_->HasContent()) {
    // The cursor in the content shows on the row that shows its row.
    const int row = outWindow_->ScreenRowOf(curY_);
    // Row 0 means that the cursor's content row is not in view, so the cursor is hidden.
    frame.cursorRow = row;
    if (row == 0) frame.cursorShape = CursorShape::Hidden;
  }
  frame.scroll = scrollHint_;
  // The hint tells of moves since the last frame; kept any longer, it would be applied a second
  // time.
  scrollHint_ = ScrollHint{};
  scrollHintSpoilt_ = false;
  frame.pointerVisible = mouseVisible_ && !pointerHiddenByKey_;
  frame.pointerCol = mouseX_;
  frame.pointerRow = mouseY_;
  frame.pointer = pointer_;
  frame.iceColours = iceColours_;
  frame.topRowPlain = TopRowPlain();
  backend_.Present(frame);
  // Cleared only after the backend has had the frame, or the changes would be lost to it.
  std::fill(std::begin(dirty_), std::end(dirty_), false);
}

bool Kit::KeyWaiting() { return backend_.InputWaiting(); }

std::optional<KeyWord> Kit::PollKey(bool mouseButtons) {
  FollowCursors();
  // Events that give no key, such as pointer moves, are used up here, so nullopt means that no
  // input was left. Nothing is drawn.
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
    // A negative wait means no idle work; the caller then goes on to NextEvent().
    if (wait < 0) return;
    // Work that asks to run at once twice running gets a moment's wait,
    // so that the loop never spins.
    if (wait == 0 && ranAtOnce) wait = 1;
    // With a handler that keeps answering 0, the waits run 0, 1, 0, 1, so every second round gives
    // way for a millisecond.
    ranAtOnce = wait == 0;
    // Input that comes during the wait goes first, and the idle work is left for a later call.
    if (wait > 0 && backend_.WaitForInput(wait)) return;
    idle_->OnIdle();
    Present();
  }
}

KeyWord Kit::WaitKey(bool mouseButtons) {
  FollowCursors();
  for (;;) {
    // While input is queued nothing is drawn, so keys typed ahead are handled without a frame for
    // each.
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
  // A key hides the pointer and the next mouse event brings it back; `mouseVisible_` is not
  // affected.
  pointerHiddenByKey_ = !mouse;
  if (mouse) {
    // The position is stored before the event may be dropped, so the pointer follows the mouse
    // even when the caller wants no buttons.
    mouseX_ = std::clamp(event.mouseCol, 1, kScreenWidth);
    mouseY_ = std::clamp(event.mouseRow, 1, kScreenHeight);
    if (event.kind == InputEvent::Kind::MouseMove || !mouseButtons) return std::nullopt;
  }
  return event.key;
}

bool Kit::TopRowPlain() const {
  if (plainTopRowOwner_ == nullptr || !plainTopRowOwner_->IsShown()) return false;
  const auto above = std::find(shown_.begin(), shown_.end(), plainTopRowOwner_);
  // A window above the owner that reaches row 1 takes the row from it. The owner must be in
  // `shown_` whenever IsShown() is true, because the search starts one place after it.
  return std::none_of(above + 1, shown_.end(), [](const Window* w) { return w->OuterTop() <= 1; });
}

// ---- Mouse ----

bool Kit::MousePresent() const { return backend_.MousePresent(); }

void Kit::ShowMouse() {
  if (MousePresent()) mouseVisible_ = true;
}

// Calls are not counted: one HideMouse() undoes any number of ShowMouse() calls.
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
  // A negative count means that no failure is set. After FailCreationAfter(2) the answers are
  // true, true, false and then true again.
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
  // Slots hold raw pointers into the screen and saved cells, so the old ones go before anything
  // else is decided.
  outSlots_.clear();
  SetOutTarget();
  // A window's content is always written straight: the kit brings it to
  // the screen, covered or not.
  if (outWindow_ == nullptr || outContent_ != nullptr) {
    outDirect_ = true;
    return;
  }
  bool covered = !outWindow_->IsShown();
  if (!covered) {
    for (std::size_t i = ShownIndex(outWindow_) + 1; i < shown_.size() && !covered; ++i) {
      const Window* above = shown_[i];
      // Compares whole outer rectangles, so a window may count as covered where only an unused
      // corner of another meets it. That costs speed only: the slots settle each cell by
      // Extends().
      covered = above->OuterLeft() <= OutRight() && above->OuterRight() >= outLeft_ &&
                above->OuterTop() <= OutBottom() && above->OuterBottom() >= outTop_;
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
  for (int row = outTop_; row <= OutBottom(); ++row) {
    for (int col = outLeft_; col <= OutRight(); ++col, ++k) {
      OutSlot& slot = outSlots_[k];
      slot = OutSlot{};
      if (!w->IsShown()) {
        slot.cell = &w->saved().Own(col, row);
        continue;
      }
      // The lowest window above that reaches the cell is the right one: its saved cell holds this
      // window's value, while those higher up hold what the windows between them show.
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

// Gives `shown_.size()` for a window that is not shown; loops that start one past it then do not
// run.
std::size_t Kit::ShownIndex(const Window* w) const {
  const auto it = std::find(shown_.begin(), shown_.end(), w);
  return static_cast<std::size_t>(it - shown_.begin());
}

void Kit::RegisterShown(Window* w) {
  // A new window goes on top; one already shown keeps its place in the stack.
  if (std::find(shown_.begin(), shown_.end(), w) == shown_.end()) shown_.push_back(w);
  UpdateOutPath();
}

void Kit::UnregisterShown(Window* w) {
  shown_.erase(std::remove(shown_.begin(), shown_.end(), w), shown_.end());
  UpdateOutPath();
}

void Kit::SelectWindow(Window* w) {
  // Selecting the output window again keeps the live cursor, as the position saved in the window
  // may be older.
  if (outWindow_ != w) {
    if (outWindow_ != nullptr) outWindow_->SaveCursor(curX_, curY_);
    const int col = w->CursorCol();
    const int row = w->CursorRow();
    outWindow_ = w;
    curX_ = col;
    curY_ = row;
  }
  current_ = w;
  // Comes after the cursor is loaded, because it also clamps the cursor to the window's size.
  SetOutRect(w->Left(), w->Top(), w->Width(), w->Rows());
  textAttr_ = w->TextAttr();
  UpdateOutPath();
}

// Drops each pointer the kit holds to the window. Output falls back to the whole screen with the
// cursor at its top left; the picture is not restored here.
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

// Carries a value up the stack from index `from`. Each window that reaches the cell first saves it
// as it arrives; a covering window ends the walk, while a shadow replaces the attribute and passes
// it on. Under one shadow, the saved cell keeps its own attribute and the screen gets the
// shadow's.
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

// The result is the window's own cell, without the shade of a shadow above, because the saved cell
// was stored before the shadow's attribute was applied.
Cell Kit::GetWindowCell(const Window* w, int col, int row) const {
  if (!OnScreen(col, row) || !w->Covers(col, row)) return kOutsideCell;
  if (!w->IsShown()) return w->saved().Own(col, row);
  for (std::size_t i = ShownIndex(w) + 1; i < shown_.size(); ++i)
    if (shown_[i]->Extends(col, row)) return shown_[i]->saved().Under(col, row);
  return screen_[Index(col, row)];
}

void Kit::RestoreUnder(const Window* w) {
  // The window must still be in `shown_` here. Once it is taken out, the index would be past the
  // end, and the saved cells would be written straight to the screen, over any windows above.
  const std::size_t from = ShownIndex(w) + 1;
  const Window::Saved& saved = w->saved();
  for (int row = w->OuterTop(); row <= w->OuterBottom(); ++row)
    for (int col = w->OuterLeft(); col <= w->OuterRight(); ++col)
      if (w->Extends(col, row)) Propagate(from, col, row, saved.Under(col, row));
}

}  // namespace canvaro::kit
