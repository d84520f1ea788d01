/*
 * Keeps a text window on a shared screen of character cells, with optional frame, header, scroll
 * bar and shadow. Showing saves the cells beneath, paints the window's own cells and then
 * registers it with the kit; erasing copies the window's cells back to its own store, has the kit
 * restore what lay beneath and then unregisters it. A change of position or shadow while shown
 * runs as an erase with the old geometry and a show with the new. Interior access goes through the
 * kit until content is enabled; from then on cell writes land in a buffer that may be taller than
 * the interior, are flagged as unsynced, and reach the screen later.
 */
#include "kit/window.h"

#include <algorithm>
#include <new>
#include <utility>

#include "kit/kit.h"
#include "kit/row_shift.h"
#include "kit/window_saved.h"
#include "platform/clock.h"

namespace canvaro::kit {

namespace {
// The answer of CellAt for a position outside the rows and columns, so such a read is harmless and
// needs no error path.
constexpr Cell kOutsideCell{' ', 0x07};

// Writes one byte field (character or attribute) of the cells from (col,
// row) on, keeping the other, clipped to the row.
void WriteField(Window& w, int col, int row, std::string_view bytes, std::uint8_t Cell::*field) {
  // The limit is Rows(), not the height, so content rows scrolled out of view can be written too.
  if (row < 1 || row > w.Rows()) return;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c > w.Width()) break;
    // A start left of the window still uses up bytes: "ABCD" at column -1 drops A and B and puts C
    // in column 1.
    if (c < 1) continue;
    // The whole cell is read and written back, because SetCellAt takes both fields at once.
    Cell cell = w.CellAt(c, row);
    cell.*field = static_cast<std::uint8_t>(bytes[i]);
    w.SetCellAt(c, row, cell);
  }
}

// Reads one byte field of n cells from (col, row), stopping at the end of
// the row; empty outside the interior.
std::string ReadField(const Window& w, int col, int row, int n, std::uint8_t Cell::*field) {
  std::string out;
  // Unlike WriteField, a start left of column 1 is not clipped but gives an empty string.
  if (row < 1 || row > w.Rows() || col < 1 || col > w.Width() || n <= 0) return out;
  // The result can be shorter than n: with width 80, column 78 and n of 5 give the three bytes of
  // columns 78 to 80.
  for (int c = col; c <= w.Width() && c < col + n; ++c)
    out.push_back(static_cast<char>(w.CellAt(c, row).*field));
  return out;
}
}  // namespace

std::unique_ptr<Window> Window::Create(Kit& kit, int left, int top, int right, int bottom,
                                       const ColourSet& colours, WindowOptions options) {
  if (left > right || top > bottom) return nullptr;
  // The coordinates are those of the interior, and a frame takes one more cell on each side: left
  // of 1 is refused with a frame but allowed without one.
  const int edge = options.framed ? 1 : 0;
  if (left - edge < 1 || top - edge < 1 || right + edge > kScreenWidth || bottom + edge > kScreenHeight)
    return nullptr;
  if (!kit.AllowCreation()) return nullptr;
  try {
    return std::unique_ptr<Window>(new Window(kit, left, top, right, bottom, colours, options));
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported like a bad rectangle, by nullptr, so callers have one
    // failure to test for.
    return nullptr;
  }
}

Window::Window(Kit& kit, int left, int top, int right, int bottom, const ColourSet& colours,
               WindowOptions options)
    : kit_(kit),
      left_(left),
      top_(top),
      right_(right),
      bottom_(bottom),
      colours_(colours),
      options_(options),
      attrColour_(colours[kTextColour].colour),
      attrMono_(colours[kTextColour].mono),
      saved_(std::make_unique<Saved>()) {
  Saved& s = *saved_;
  s.ownLeft = FrameLeft();
  s.ownTop = FrameTop();
  // The own store covers frame and interior but not the shadow: a framed interior of 10 by 3 takes
  // 12 * 5 = 60 cells.
  s.ownWidth = FrameRight() - FrameLeft() + 1;
  s.own.assign(static_cast<std::size_t>(s.ownWidth * (FrameBottom() - FrameTop() + 1)),
               Cell{' ', TextAttr()});
  DrawFrame();
}

Window::~Window() {
  // Erasing comes before the kit forgets the window, as it still works with the kit's list of
  // shown windows and restores the screen beneath.
  if (shown_) Erase();
  kit_.ForgetWindow(this);
}

// ---- Geometry ----

int Window::OuterLeft() const { return FrameLeft(); }
int Window::OuterTop() const { return FrameTop(); }
// The shadow is cut at the screen's edge: a frame ending one column before it keeps one shadow
// column of the two.
int Window::OuterRight() const { return shadow_ ? std::min(FrameRight() + 2, kScreenWidth) : FrameRight(); }
int Window::OuterBottom() const {
  return shadow_ ? std::min(FrameBottom() + 1, kScreenHeight) : FrameBottom();
}

bool Window::Covers(int col, int row) const {
  return col >= FrameLeft() && col <= FrameRight() && row >= FrameTop() && row <= FrameBottom();
}

// The shadow: two columns right of the frame from its second row down to one
// row below it, and the row below the frame from its third column on.
bool Window::ShadowCovers(int col, int row) const {
  if (!shadow_ || col > OuterRight() || row > OuterBottom()) return false;
  const int fl = FrameLeft(), ft = FrameTop(), fr = FrameRight(), fb = FrameBottom();
  // For a frame from (10, 5) to (20, 8) this test takes columns 21 and 22 of rows 6 to 9, and the
  // next takes columns 12 to 22 of row 9.
  if (col > fr && col <= fr + 2 && row > ft && row <= fb + 1) return true;
  return row == fb + 1 && col >= fl + 2 && col <= fr + 2;
}

std::uint8_t Window::ShadowAttr() const { return kit_.PickAttr(colours_[kShadowColour]); }

// ---- Decoration ----

void Window::DrawFrame() {
  // Without a frame, a header or scroll bar is stored but has no place to be drawn.
  if (!options_.framed) return;
  // The edges are drawn first, since the header then covers part of the top edge and the scroll
  // bar the right one. Redrawing them also wipes the letters of a longer earlier header.
  const int fl = FrameLeft(), ft = FrameTop(), fr = FrameRight(), fb = FrameBottom();
  const std::uint8_t attr = kit_.PickAttr(colours_[kFrameColour]);
  auto put = [&](int col, int row, std::uint8_t ch) { kit_.PutWindowCell(this, col, row, Cell{ch, attr}); };
  // The order in frame_ is top left, bottom left, top right and bottom right corner, then top,
  // bottom, left and right edge. DrawBox relies on the same indices.
  put(fl, ft, frame_[0]);
  put(fl, fb, frame_[1]);
  put(fr, ft, frame_[2]);
  put(fr, fb, frame_[3]);
  for (int col = left_; col <= right_; ++col) {
    put(col, ft, frame_[4]);
    put(col, fb, frame_[5]);
  }
  for (int row = top_; row <= bottom_; ++row) {
    put(fl, row, frame_[6]);
    put(fr, row, frame_[7]);
  }
  if (!header_.empty()) {
    const int len = std::min(static_cast<int>(header_.size()), Width());
    // An odd cell left over goes to the right: 7 characters in a width of 20 start 6 columns in
    // and leave 7 after them.
    const int start = left_ + (Width() - len) / 2;
    const std::uint8_t headerAttr = kit_.PickAttr(headerColour_, headerMono_);
    for (int i = 0; i < len; ++i)
      kit_.PutWindowCell(this, start + i, ft,
                         Cell{static_cast<std::uint8_t>(header_[static_cast<std::size_t>(i)]), headerAttr});
  }
  if (scrollBar_) {
    const std::uint8_t trackAttr = kit_.PickAttr(colours_[kScrollBarColour]);
    const std::uint8_t sliderAttr = kit_.PickAttr(colours_[kSliderColour]);
    int sliderRow = top_;
    // A count of 1 would divide by zero below, so the slider then stays on the top row.
    if (scrollCount_ > 1 && Height() > 1) {
      const int pos = std::clamp(scrollPos_, 1, scrollCount_);
      // Position 1 lands on the top row and the last position exactly on the bottom one. With
      // height 10, position 50 of 100 gives 49 * 9 / 99 = 4 rows down.
      sliderRow = top_ + (pos - 1) * (Height() - 1) / (scrollCount_ - 1);
    }
    for (int row = top_; row <= bottom_; ++row) {
      const bool isSlider = row == sliderRow;
      kit_.PutWindowCell(this, fr, row, Cell{isSlider ? slider_ : track_, isSlider ? sliderAttr : trackAttr});
    }
  }
}

void Window::SetFrameChars(const FrameChars& chars) {
  frame_ = chars;
  DrawFrame();
}

void Window::SetHeader(std::string_view text, std::uint8_t colour, std::uint8_t mono) {
  header_ = std::string(text);
  headerColour_ = colour;
  headerMono_ = mono;
  DrawFrame();
}

void Window::EnableShadow(bool on) {
  if (shadow_ == on) return;
  const bool wasShown = shown_;
  // The saved cells beneath were taken for the old outer rectangle, so they must go back before
  // shadow_ changes that rectangle.
  if (wasShown) EraseNow(false);
  shadow_ = on;
  if (wasShown) ShowNow(false, false);
}

void Window::EnableExplode(bool on, unsigned stepDelayMs) {
  explode_ = on;
  explodeDelay_ = stepDelayMs;
}

void Window::EnableScrollBar(std::uint8_t slider, std::uint8_t track) {
  scrollBar_ = true;
  slider_ = slider;
  track_ = track;
  DrawFrame();
}

void Window::SetScrollPosition(int pos, int count) {
  // The position is stored as given and clamped when drawn, so it may be out of range here.
  scrollPos_ = pos;
  scrollCount_ = std::max(count, 1);
  DrawFrame();
}

// ---- Life cycle ----

bool Window::Show() {
  // The interior starts afresh on the first showing, and on later ones too unless the window keeps
  // its contents. A window already shown is just selected.
  if (!shown_ && !ShowNow(true, !everShown_ || !options_.keepContents)) return false;
  Select();
  return true;
}

// Puts the window's interior back to its state for a first showing: blank,
// or taken over from the screen when it is not cleared.
void Window::ResetOwn(bool fresh) {
  if (!fresh) return;
  // The frame cells stay as DrawFrame left them. This must run before the window is painted, while
  // the screen still holds what an uncleared interior takes over.
  Saved& s = *saved_;
  const Cell blank{' ', TextAttr()};
  for (int row = top_; row <= bottom_; ++row)
    for (int col = left_; col <= right_; ++col)
      s.Own(col, row) = options_.clearWhenShown ? blank : kit_.ScreenCell(col, row);
}

bool Window::ShowNow(bool effect, bool fresh) {
  if (shown_) return true;
  // Writes still waiting in other windows' content must reach the screen first, or stale cells
  // would be saved as what lies beneath.
  kit_.SyncViews();
  Saved& s = *saved_;
  s.underLeft = OuterLeft();
  s.underTop = OuterTop();
  s.underWidth = OuterRight() - OuterLeft() + 1;
  try {
    // The room is taken before this window draws anything, so a failure leaves it hidden with
    // nothing to undo.
    s.under.assign(static_cast<std::size_t>(s.underWidth * (OuterBottom() - OuterTop() + 1)), Cell{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int row = OuterTop(); row <= OuterBottom(); ++row)
    for (int col = OuterLeft(); col <= OuterRight(); ++col) s.Under(col, row) = kit_.ScreenCell(col, row);
  ResetOwn(fresh);
  everShown_ = true;
  // The effect draws straight on the screen, so it has to wait until the cells beneath are saved.
  if (effect && explode_) Explode();
  PaintShown();
  shown_ = true;
  kit_.RegisterShown(this);
  return true;
}

// Puts the window's own cells and its shadow on the screen (it is on top);
// the interior of a window with content shows the rows in view.
void Window::PaintShown() {
  const Saved& s = *saved_;
  for (int row = FrameTop(); row <= FrameBottom(); ++row)
    for (int col = FrameLeft(); col <= FrameRight(); ++col) kit_.PutScreenCell(col, row, s.Own(col, row));
  if (content_) {
    Content& c = *content_;
    for (int r = 0; r < Height(); ++r) {
      // View rows count from 0 and content rows from 1: with viewTop at 40, the first interior row
      // shows content row 40.
      const int row = c.viewTop + r;
      for (int col = 1; col <= Width(); ++col) kit_.PutScreenCell(left_ + col - 1, top_ + r, c.Row(row)[col - 1]);
      std::fill_n(c.UnsyncedRow(row), Width(), false);
    }
    // The rows in view have just been drawn whole, so pending scrolls and unsynced cells would
    // only repeat that work.
    c.viewMoved = false;
    c.scrolled = 0;
    c.anyUnsynced = false;
  }
  if (!shadow_) return;
  // The characters come from the saved cells beneath and just the attribute changes, so text under
  // the shadow stays readable.
  const std::uint8_t attr = ShadowAttr();
  for (int row = OuterTop(); row <= OuterBottom(); ++row)
    for (int col = OuterLeft(); col <= OuterRight(); ++col)
      if (ShadowCovers(col, row)) kit_.PutScreenCell(col, row, Cell{s.Under(col, row).ch, attr});
}

void Window::Select() { kit_.SelectWindow(this); }

void Window::Erase() {
  if (!shown_) return;
  // Asked before the erase, because unregistering the window may change which one is current.
  const bool wasCurrent = kit_.Current() == this;
  EraseNow(true);
  if (wasCurrent && !kit_.ShownWindows().empty()) kit_.ShownWindows().back()->Select();
}

void Window::EraseNow(bool effect) {
  if (!shown_) return;
  // What the windows below show must be up to date before this window's
  // save-under goes back over them.
  kit_.SyncViews();
  // The window's cells are copied back before the screen is restored; a later show without a reset
  // paints from this copy.
  Saved& s = *saved_;
  for (int row = FrameTop(); row <= FrameBottom(); ++row)
    for (int col = FrameLeft(); col <= FrameRight(); ++col)
      s.Own(col, row) = kit_.GetWindowCell(this, col, row);
  // Imploding draws straight on the screen and would paint over windows above, so it is left to
  // the topmost one.
  if (effect && explode_ && kit_.ShownWindows().back() == this) Implode();
  kit_.RestoreUnder(this);
  shown_ = false;
  kit_.UnregisterShown(this);
  // The saved cells are needed until RestoreUnder has run. Clearing alone would keep the capacity,
  // hence the request to shrink.
  s.under.clear();
  s.under.shrink_to_fit();
}

void Window::MoveTo(int left, int top) {
  const int newRight = left + Width() - 1;
  const int newBottom = top + Height() - 1;
  const int edge = options_.framed ? 1 : 0;
  // A move that would put the frame off the screen is ignored without notice; the shadow is not
  // counted, as it can be cut.
  if (left - edge < 1 || top - edge < 1 || newRight + edge > kScreenWidth || newBottom + edge > kScreenHeight)
    return;
  const bool wasShown = shown_;
  if (wasShown) EraseNow(false);
  left_ = left;
  top_ = top;
  right_ = newRight;
  bottom_ = newBottom;
  // The own store is addressed by screen position, so moving its origin carries the cells along
  // without copying them.
  saved_->ownLeft = FrameLeft();
  saved_->ownTop = FrameTop();
  if (wasShown) ShowNow(false, false);
  if (kit_.OutputWindow() == this) kit_.SelectWindow(this);
}

// ---- Exploding and imploding ----

int Window::EffectSteps() const {
  const int width = FrameRight() - FrameLeft() + 1;
  const int height = FrameBottom() - FrameTop() + 1;
  // The longer side grows by about two cells a step: 40 by 10 gives 20 steps. A single cell gives
  // 0, and both effects then skip their loops, so EffectRect does not divide by zero.
  return std::max(width, height) / 2;
}

// The rectangle of step `step` of `steps`, centred on the frame rectangle.
void Window::EffectRect(int step, int steps, int& l, int& t, int& r, int& b) const {
  const int width = FrameRight() - FrameLeft() + 1;
  const int height = FrameBottom() - FrameTop() + 1;
  // At step 5 of 20, a frame of 40 by 10 gives a box of 10 by 2, set 15 columns and 4 rows in. The
  // minimum of 1 matters at step 1, where 10 * 1 / 20 is 0.
  const int w = std::max(1, width * step / steps);
  const int h = std::max(1, height * step / steps);
  l = FrameLeft() + (width - w) / 2;
  t = FrameTop() + (height - h) / 2;
  r = l + w - 1;
  b = t + h - 1;
}

// A blank box in the text attribute, framed like the window when it is
// framed and big enough.
void Window::DrawBox(int l, int t, int r, int b) {
  const Cell blank{' ', TextAttr()};
  // Below two columns or two rows the corners would fall on each other, so the box stays plain.
  const bool frame = options_.framed && r > l && b > t;
  const std::uint8_t attr = kit_.PickAttr(colours_[kFrameColour]);
  for (int row = t; row <= b; ++row) {
    for (int col = l; col <= r; ++col) {
      Cell cell = blank;
      if (frame) {
        const bool topEdge = row == t, bottomEdge = row == b, leftEdge = col == l, rightEdge = col == r;
        // Corners are tested before edges, since a corner cell lies on two edges as well.
        int index = -1;
        if (topEdge && leftEdge)
          index = 0;
        else if (bottomEdge && leftEdge)
          index = 1;
        else if (topEdge && rightEdge)
          index = 2;
        else if (bottomEdge && rightEdge)
          index = 3;
        else if (topEdge)
          index = 4;
        else if (bottomEdge)
          index = 5;
        else if (leftEdge)
          index = 6;
        else if (rightEdge)
          index = 7;
        if (index >= 0) cell = Cell{frame_[static_cast<std::size_t>(index)], attr};
      }
      kit_.PutScreenCell(col, row, cell);
    }
  }
}

void Window::Explode() {
  const int steps = EffectSteps();
  // The loop stops one step short, because PaintShown then draws the window at full size.
  for (int step = 1; step < steps; ++step) {
    int l, t, r, b;
    EffectRect(step, steps, l, t, r, b);
    DrawBox(l, t, r, b);
    // While a key waits, the steps are still drawn but not presented.
    if (!kit_.KeyWaiting()) kit_.Present();
    kit_.clock().SleepMs(explodeDelay_);
  }
}

void Window::Implode() {
  const Saved& s = *saved_;
  const int steps = EffectSteps();
  for (int step = steps - 1; step >= 1; --step) {
    // The cells beneath come back before each smaller box; otherwise the rim of the larger one
    // would remain. The last box goes when EraseNow restores the screen.
    for (int row = OuterTop(); row <= OuterBottom(); ++row)
      for (int col = OuterLeft(); col <= OuterRight(); ++col)
        if (Extends(col, row)) kit_.PutScreenCell(col, row, s.Under(col, row));
    int l, t, r, b;
    EffectRect(step, steps, l, t, r, b);
    DrawBox(l, t, r, b);
    if (!kit_.KeyWaiting()) kit_.Present();
    kit_.clock().SleepMs(explodeDelay_);
  }
}

// ---- Text attribute, cursor ----

std::uint8_t Window::TextAttr() const { return kit_.PickAttr(attrColour_, attrMono_); }

void Window::SetTextAttr(std::uint8_t colour, std::uint8_t mono) {
  attrColour_ = colour;
  attrMono_ = mono;
  // The kit holds the attribute in use for its output window; another window just stores its
  // choice.
  if (kit_.OutputWindow() == this) kit_.SetTextAttr(TextAttr());
}

void Window::SetCursorHidden(bool hidden) { cursorHidden_ = hidden; }

// While this is the output window the kit's cursor is the live one; curCol_ and curRow_ serve at
// other times.
int Window::CursorCol() const { return kit_.OutputWindow() == this ? kit_.WhereX() : curCol_; }
int Window::CursorRow() const { return kit_.OutputWindow() == this ? kit_.WhereY() : curRow_; }

// ---- Cells of the interior ----

void Window::WriteString(int col, int row, std::string_view text, std::uint8_t attr) {
  if (row < 1 || row > Rows()) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Text is clipped at both sides of the row; it does not wrap, and the cursor is not moved.
    const int c = col + static_cast<int>(i);
    if (c > Width()) break;
    if (c >= 1) SetCellAt(c, row, Cell{static_cast<std::uint8_t>(text[i]), attr});
  }
}

void Window::WriteChars(int col, int row, std::string_view chars) {
  WriteField(*this, col, row, chars, &Cell::ch);
}

void Window::WriteAttrs(int col, int row, std::string_view attrs) {
  WriteField(*this, col, row, attrs, &Cell::attr);
}

std::string Window::ReadChars(int col, int row, int n) const {
  return ReadField(*this, col, row, n, &Cell::ch);
}

std::string Window::ReadAttrs(int col, int row, int n) const {
  return ReadField(*this, col, row, n, &Cell::attr);
}

std::vector<Cell> Window::ReadCells(int col, int row, int n) const {
  std::vector<Cell> out;
  if (row < 1 || row > Rows() || col < 1 || col > Width() || n <= 0) return out;
  for (int c = col; c <= Width() && c < col + n; ++c) out.push_back(CellAt(c, row));
  return out;
}

void Window::InsertCells(int col, int row, int count) {
  if (row < 1 || row > Rows()) return;
  ShiftRowRight(
      Width(), col, count, [&](int c) { return CellAt(c, row); },
      [&](int c, Cell cell) { SetCellAt(c, row, cell); });
}

void Window::DeleteCells(int col, int row, int count, Cell fill) {
  if (row < 1 || row > Rows()) return;
  ShiftRowLeft(
      Width(), col, count, fill, [&](int c) { return CellAt(c, row); },
      [&](int c, Cell cell) { SetCellAt(c, row, cell); });
}

void Window::CopyRow(int from, int to) {
  if (from < 1 || from > Rows() || to < 1 || to > Rows() || from == to) return;
  for (int c = 1; c <= Width(); ++c) SetCellAt(c, to, CellAt(c, from));
}

void Window::ChangeAttr(int col, int row, int n, std::uint8_t attr) {
  if (row < 1 || row > Rows() || col < 1 || col > Width()) return;
  int r = row, c = col;
  for (int i = 0; i < n && r <= Rows(); ++i) {
    Cell cell = CellAt(c, r);
    cell.attr = attr;
    SetCellAt(c, r, cell);
    // The run goes on in the next row, unlike the other writes: with width 10, 5 cells from column
    // 8 take columns 8 to 10 and then 1 and 2 below.
    if (++c > Width()) {
      c = 1;
      ++r;
    }
  }
}

Cell Window::CellAt(int col, int row) const {
  if (row < 1 || row > Rows() || col < 1 || col > Width()) return kOutsideCell;
  if (content_) return content_->Row(row)[col - 1];
  return kit_.GetWindowCell(this, left_ + col - 1, top_ + row - 1);
}

void Window::SetCellAt(int col, int row, Cell cell) {
  if (row < 1 || row > Rows() || col < 1 || col > Width()) return;
  if (content_) {
    Content& c = *content_;
    // The row is logged before its cell changes, so the log can keep the old contents. This
    // happens even when the new cell turns out equal.
    c.Touch(row);
    Cell& at = c.Row(row)[col - 1];
    // An equal cell is not flagged, which spares the screen a needless update.
    if (at == cell) return;
    at = cell;
    c.UnsyncedRow(row)[col - 1] = true;
    c.anyUnsynced = true;
    return;
  }
  kit_.PutWindowCell(this, left_ + col - 1, top_ + row - 1, cell);
}

void Window::Clear() {
  const Cell blank{' ', TextAttr()};
  if (content_) {
    // With content, the rows out of view are cleared too, and going through SetCellAt logs them
    // and flags what changed.
    for (int row = 1; row <= Rows(); ++row)
      for (int col = 1; col <= Width(); ++col) SetCellAt(col, row, blank);
    return;
  }
  for (int row = top_; row <= bottom_; ++row)
    for (int col = left_; col <= right_; ++col) kit_.PutWindowCell(this, col, row, blank);
}

// ---- Content taller than the interior ----

bool Window::EnableContent(int maxRows, std::pmr::memory_resource* memory) {
  // Content can be enabled once, and its buffer must hold at least the rows the interior shows.
  if (content_ || maxRows < Height()) return false;
  // It is built aside and put in place last: CellAt reads the interior from the kit as long as
  // content_ is empty, which the copy below needs. A failed allocation leaves the window as it
  // was.
  std::unique_ptr<Content> content;
  try {
    content = std::make_unique<Content>(Width(), maxRows, memory);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The content starts with what the interior holds.
  for (int row = 1; row <= Height(); ++row)
    for (int col = 1; col <= Width(); ++col) content->Row(row)[col - 1] = CellAt(col, row);
  content->rows = Height();
  content->rowsAtBegin = Height();
  content_ = std::move(content);
  kit_.ContentResized(this);
  return true;
}

int Window::Rows() const { return content_ ? content_->rows : Height(); }

int Window::MaxRows() const { return content_ ? content_->maxRows : Height(); }

void Window::SetRows(int rows, Cell fill) {
  if (!content_) return;
  Content& c = *content_;
  rows = std::clamp(rows, Height(), c.maxRows);
  // Rows cut are blank behind the window; rows added are the fill. Both
  // are written, so the change log keeps what they held.
  const int first = std::min(c.rows, rows) + 1;
  // Growing from 25 to 30 and cutting from 30 to 25 both give rows 26 to 30. With no change, first
  // is last + 1 and no row is written.
  const int last = std::max(c.rows, rows);
  // Taken before the loop touches the rows, so that the code below works from the value as it
  // stood.
  const int blankFrom = c.blankFrom;
  for (int row = first; row <= last; ++row) {
    c.Touch(row);
    std::fill_n(c.Row(row), Width(), row > c.rows ? fill : Cell{});
  }
  // Only the rows in view need be drawn again: a row that comes into view
  // later does so by a move of the view, which draws every row anew.
  const int shownFirst = std::max(first, c.viewTop);
  const int shownLast = std::min(last, c.viewTop + Height() - 1);
  for (int row = shownFirst; row <= shownLast; ++row) std::fill_n(c.UnsyncedRow(row), Width(), true);
  if (shownFirst <= shownLast) c.anyUnsynced = true;
  // The rows known blank stay known: those cut take nothing from them, and
  // rows added as spaces join them (or start them).
  if (rows < c.rows) {
    c.blankFrom = blankFrom;
  } else if (rows > c.rows && fill.ch == ' ') {
    // With 25 rows of which 20 onwards are blank, added rows in the same attribute keep the start
    // at 20; in another attribute the blank rows start at 26.
    const bool joined = blankFrom <= c.rows + 1 && c.blankAttr == fill.attr;
    c.blankFrom = joined ? blankFrom : c.rows + 1;
    c.blankAttr = fill.attr;
  }
  // The row count changes last, because the steps above compare against the old one.
  RestoreRows(rows);
}

void Window::RestoreRows(int rows) {
  if (!content_) return;
  // This changes the count alone and writes no cells. The view is clamped afterwards, as it may
  // now reach past the last row.
  content_->rows = std::clamp(rows, Height(), content_->maxRows);
  ClampView();
  kit_.ContentResized(this);
}

int Window::ViewTop() const { return content_ ? content_->viewTop : 1; }

void Window::ClampView() { SetViewTop(content_->viewTop); }

void Window::SetViewTop(int row) {
  if (!content_) return;
  Content& c = *content_;
  // With 100 rows and height 25 the top row ranges from 1 to 76, so the view does not run past the
  // end.
  row = std::clamp(row, 1, std::max(1, c.rows - Height() + 1));
  if (row == c.viewTop) return;
  const int by = row - c.viewTop;
  c.viewTop = row;
  c.viewMoved = true;
  // Moves add up until the window is painted: 3 rows down and 1 up leave 2. The moved flag stays
  // set even when they cancel out.
  c.scrolled += by;
}

void Window::SetFollowCursor(bool on) {
  if (content_) content_->followCursor = on;
}

void Window::FollowCursor(int rowsOutOfSight) {
  if (!content_) return;
  const int row = CursorRow();
  // The bottom rows given count as hidden. With height 25, 5 of them hidden and the view at 1, a
  // cursor on row 23 moves the view to 23 - 20 + 1 = 4.
  const int inSight = std::max(1, Height() - rowsOutOfSight);
  // SetViewTop stops at the content's last rows: on them the cursor may
  // stay on a row out of sight, as no view shows it.
  if (row < content_->viewTop)
    SetViewTop(row);
  else if (row > content_->viewTop + inSight - 1)
    SetViewTop(row - inSight + 1);
}

int Window::ScreenRowOf(int row) const {
  const int top = ViewTop();
  // Screen rows count from 1, so 0 can stand for a row not in view. With top_ at 3 and the view at
  // 40, row 42 is on screen row 5.
  if (row < top || row > top + Height() - 1) return 0;
  return top_ + row - top;
}

void Window::BeginChanges() {
  if (!content_) return;
  content_->ResetLog();
  kit_.ContentLogBegun(this);
}

int Window::RowsAtBegin() const { return content_ ? content_->rowsAtBegin : Height(); }

const std::vector<int>& Window::ChangedRows() const {
  // The function returns a reference, so a window without content needs an empty list that
  // outlives the call.
  static const std::vector<int> kNone;
  return content_ ? content_->touchedRows : kNone;
}

std::span<const Cell> Window::RowBefore(std::size_t i) const {
  // The window must have content and i must be a valid index into the log, as neither is checked.
  const Content& c = *content_;
  const std::ptrdiff_t at = c.beforeAt[i];
  // A negative place means no copy was stored for the row, and the shared blank row stands in for
  // it.
  if (at < 0) return c.blankRow;
  return {&c.before[static_cast<std::size_t>(at)], static_cast<std::size_t>(Width())};
}

std::span<const Cell> Window::ContentRow(int row) const {
  // The limit is the buffer's size, not the current row count, so rows beyond the present end can
  // be read as well.
  if (!content_ || row < 1 || row > content_->maxRows) return {};
  return {content_->Row(row), static_cast<std::size_t>(Width())};
}

void Window::PutContentRow(int row, std::span<const Cell> cells) {
  if (!content_ || row < 1 || row > content_->maxRows) return;
  Content& c = *content_;
  c.Touch(row);
  // Fewer cells than the width leave the rest of the row as it is, and extra ones are ignored.
  const std::size_t n = std::min(cells.size(), static_cast<std::size_t>(Width()));
  Cell* to = c.Row(row);
  bool* unsynced = c.UnsyncedRow(row);
  for (std::size_t i = 0; i < n; ++i) {
    if (to[i] == cells[i]) continue;
    to[i] = cells[i];
    unsynced[i] = true;
    c.anyUnsynced = true;
  }
}

KeepCurrentWindow::KeepCurrentWindow(const Kit& kit) : window_(kit.Current()) {}

KeepCurrentWindow::~KeepCurrentWindow() {
  // The remembered window must outlive this guard, which holds a bare pointer to it.
  if (window_ != nullptr) window_->Select();
}

}  // namespace canvaro::kit
