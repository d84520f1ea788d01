/*
 * Runs a scrolling grid of choices inside a framed window. Items are numbered from 1 and fill the
 * grid row by row; the highlighted number and the first visible row are the state that drawing,
 * key movement and mouse hits all work from. The loop turns each command into a new choice,
 * scrolls just far enough to show it and redraws, until a command arrives that it does not handle
 * itself, whose code it returns.
 */
#include "kit/pick_list.h"

#include <algorithm>
#include <new>
#include <utility>

#include "kit/key_bindings.h"
#include "kit/kit.h"

namespace canvaro::kit {

namespace {

// The keys every pick list knows.
constexpr KeyBinding kPickKeys[] = {
    {key::kLeft, cmd::kLeft},   {key::kRight, cmd::kRight},   {key::kUp, cmd::kUp},
    {key::kDown, cmd::kDown},   {key::kHome, cmd::kHome},     {key::kEnd, cmd::kEnd},
    {key::kPgUp, cmd::kPgUp},   {key::kPgDn, cmd::kPgDn},     {key::kEnter, cmd::kSelect},
    {key::kEsc, cmd::kQuit},    {key::kMouseLeft, cmd::kMouseSelect},
    {key::kMouseRight, cmd::kQuit},
};

constexpr bool IsNavigation(std::uint8_t code) {
  switch (code) {
    case cmd::kLeft:
    case cmd::kRight:
    case cmd::kUp:
    case cmd::kDown:
    case cmd::kHome:
    case cmd::kEnd:
    case cmd::kPgUp:
    case cmd::kPgDn:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::unique_ptr<PickList> PickList::Create(Kit& kit, const PickListConfig& config) {
  if (config.colours == nullptr) return nullptr;
  if (!kit.AllowCreation()) return nullptr;
  std::unique_ptr<Window> window =
      Window::Create(kit, config.left, config.top, config.right, config.bottom, *config.colours,
                     WindowOptions{.framed = true, .clearWhenShown = true, .keepContents = true});
  if (!window) return nullptr;
  // The constructor is private, so make_unique cannot reach it; running out of memory here becomes
  // the same nullptr as the other failures.
  try {
    return std::unique_ptr<PickList>(new PickList(kit, config, std::move(window)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

PickList::PickList(Kit& kit, const PickListConfig& config, std::unique_ptr<Window> window)
    : kit_(kit), config_(config), window_(std::move(window)), commands_(kit) {
  // Later code divides by the item width and by the column count, so both are held at 1 or more.
  // The config copy still points at the caller's colour set, which Draw reads each time, so that
  // set must outlive the list.
  config_.itemWidth = std::max(config_.itemWidth, 1);
  config_.itemCount = std::max(config_.itemCount, 0);
  columns_ = std::max(window_->Width() / config_.itemWidth, 1);

  window_->SetFrameChars(config_.frame);
  if (!config_.header.empty()) window_->SetHeader(config_.header, config_.headerColour, config_.headerMono);
  if (config_.shadow) window_->EnableShadow(true);
  if (config_.scrollBar) window_->EnableScrollBar(config_.slider, config_.track);
  // The highlight shows where the list stands; a text cursor would only
  // distract.
  window_->SetCursorHidden(true);

  BindAll(commands_, kPickKeys);
  commands_.SetMouseButtonsAreKeys(config_.mouse && kit_.MousePresent());

  SetChoice(config_.initialItem);
}

PickList::~PickList() = default;

// Out-of-range items are clamped, and 0 is stored only for an empty list. Nothing is redrawn here;
// outside Run the caller has to call Draw.
void PickList::SetChoice(int item) {
  choice_ = config_.itemCount == 0 ? 0 : std::clamp(item, 1, config_.itemCount);
  EnsureVisible();
}

void PickList::SetItems(int count, std::function<std::string(int)> itemText) {
  config_.itemCount = std::max(count, 0);
  config_.itemText = std::move(itemText);
  firstRow_ = 0;
  SetChoice(choice_);
}

// Rounds up so that a partly filled last row counts: 10 items in 3 columns give (10 + 2) / 3 = 4
// rows.
int PickList::RowCount() const { return (config_.itemCount + columns_ - 1) / columns_; }

// Scrolls the rows so that the highlighted item's row is shown.
void PickList::EnsureVisible() {
  const int height = window_->Height();
  const int maxFirst = std::max(RowCount() - height, 0);
  if (choice_ >= 1) {
    const int row = (choice_ - 1) / columns_;
    if (row < firstRow_) firstRow_ = row;
    // Scrolls down only until the row is the last one shown: with height 5, row 7 makes firstRow_
    // 3, showing rows 3 to 7.
    if (row >= firstRow_ + height) firstRow_ = row - height + 1;
  }
  firstRow_ = std::clamp(firstRow_, 0, maxFirst);
}

int PickList::TextWidth() const {
  return config_.separateColumns && columns_ > 1 ? std::max(config_.itemWidth - 1, 1) : config_.itemWidth;
}

std::string PickList::ItemCell(int item) const {
  std::string text = config_.itemText ? config_.itemText(item) : std::string();
  const std::size_t width = static_cast<std::size_t>(TextWidth());
  // Only separated columns get the cut mark; otherwise the resize below simply drops the excess. A
  // width of 1 leaves the mark alone.
  if (config_.separateColumns && text.size() > width) {
    text.resize(width - 1);
    text.push_back(kCutMark);
  }
  text.resize(width, ' ');
  return text;
}

void PickList::Draw() {
  if (!window_->IsShown() && !window_->Show()) return;
  Window& w = *window_;
  const std::uint8_t textAttr = kit_.PickAttr((*config_.colours)[kTextColour]);
  const std::uint8_t selAttr = kit_.PickAttr((*config_.colours)[kSelItemColour]);
  const std::string blankRow(static_cast<std::size_t>(w.Width()), ' ');

  for (int row = 1; row <= w.Height(); ++row) {
    // Blanking the whole row first clears what the item cells do not cover: gaps between columns,
    // the right-hand remainder and places past the last item.
    w.WriteString(1, row, blankRow, textAttr);
    const int itemRow = firstRow_ + row - 1;
    for (int column = 0; column < columns_; ++column) {
      const int item = itemRow * columns_ + column + 1;
      if (item > config_.itemCount) break;
      w.WriteString(column * config_.itemWidth + 1, row, ItemCell(item), item == choice_ ? selAttr : textAttr);
    }
  }
  if (config_.itemCount == 0 && !emptyText_.empty()) {
    const int len = std::min(static_cast<int>(emptyText_.size()), w.Width());
    w.WriteString(1 + (w.Width() - len) / 2, 1, emptyText_.substr(0, static_cast<std::size_t>(len)), textAttr);
  }
  // An empty list has choice 0 and count 0; both are raised to 1 for the scroll bar.
  if (config_.scrollBar) w.SetScrollPosition(std::max(choice_, 1), std::max(config_.itemCount, 1));
}

int PickList::ItemAt(int col, int row) const {
  const Window& w = *window_;
  if (col < w.Left() || col > w.Right() || row < w.Top() || row > w.Bottom()) return 0;
  const int column = (col - w.Left()) / config_.itemWidth;
  // Cells to the right of the last whole column belong to no item: width 25 with item width 10 has
  // 2 columns, and offset 22 gives column 2, which is rejected.
  if (column >= columns_) return 0;
  const int item = (firstRow_ + row - w.Top()) * columns_ + column + 1;
  return item <= config_.itemCount ? item : 0;
}

// The item a navigation command moves the highlight to.
int PickList::Target(std::uint8_t code) const {
  const int count = config_.itemCount;
  const int row = (choice_ - 1) / columns_;
  const int column = (choice_ - 1) % columns_;
  const int lastRow = RowCount() - 1;
  const int page = window_->Height();
  // The item in `column` of item row r, or the last item when that row is
  // shorter.
  auto at = [&](int r) { return std::min(r * columns_ + column + 1, count); };
  switch (code) {
    case cmd::kLeft:
      return std::max(choice_ - 1, 1);
    case cmd::kRight:
      return std::min(choice_ + 1, count);
    case cmd::kUp:
      return row > 0 ? at(row - 1) : choice_;
    case cmd::kDown:
      return row < lastRow ? at(row + 1) : choice_;
    case cmd::kHome:
      return 1;
    case cmd::kEnd:
      return count;
    case cmd::kPgUp:
      return at(std::max(row - page, 0));
    case cmd::kPgDn:
      return at(std::min(row + page, lastRow));
    default:
      return choice_;
  }
}

std::uint8_t PickList::Run() {
  Draw();
  for (;;) {
    const Command command = commands_.GetNext();
    const std::uint8_t code = command.code;
    if (code == cmd::kNone || code == cmd::kChar) continue;
    if (IsNavigation(code)) {
      if (config_.itemCount == 0) continue;
      SetChoice(Target(code));
      Draw();
      continue;
    }
    if (code == cmd::kMouseSelect && command.key == key::kMouseLeft) {
      const int item = ItemAt(kit_.MouseX(), kit_.MouseY());
      if (item == 0) continue;
      // Compared before SetChoice, so the first click on another item only moves the highlight and
      // a second one selects it.
      if (item == choice_) return cmd::kSelect;
      SetChoice(item);
      Draw();
      continue;
    }
    return code;
  }
}

}  // namespace canvaro::kit
