/*
 * Feeds scripted input to the kit through one queue and keeps a copy of each presented frame for
 * reading back. Keys, mouse events and resizes share the queue, so they take effect in the order
 * they were pushed, when NextEvent reaches them.
 */
#include "kit/headless_backend.h"

#include "kit/key_decoder.h"

namespace canvaro::kit {

void HeadlessBackend::PushEvent(InputEvent event, bool terminalRow) {
  queue_.push_back(Queued{event, terminalRow});
}

void HeadlessBackend::PushKey(KeyWord key) {
  InputEvent event;
  event.key = key;
  PushEvent(event, false);
}

void HeadlessBackend::PushKeys(std::initializer_list<KeyWord> keys) {
  for (KeyWord k : keys) PushKey(k);
}

void HeadlessBackend::PushText(std::string_view text) {
  // Going through std::uint8_t keeps a byte such as 0xE9 at 0x00E9 where char is signed.
  for (char c : text) PushKey(static_cast<KeyWord>(static_cast<std::uint8_t>(c)));
}

void HeadlessBackend::PushTerminalInput(std::string_view bytes) {
  // The decoder lives for this call only, so a sequence split over two calls is not joined;
  // Timeout settles an unfinished end at once, such as a lone Esc.
  KeyDecoder decoder;
  decoder.Feed(bytes);
  decoder.Timeout();
  while (decoder.HasEvent()) PushEvent(decoder.PopEvent(), false);
}

namespace {
InputEvent Click(KeyWord button, int col, int row) {
  InputEvent event;
  event.key = button;
  event.mouseCol = col;
  event.mouseRow = row;
  return event;
}

InputEvent Motion(int col, int row) {
  InputEvent event;
  event.kind = InputEvent::Kind::MouseMove;
  event.mouseCol = col;
  event.mouseRow = row;
  return event;
}
}  // namespace

void HeadlessBackend::PushClick(KeyWord button, int col, int row) {
  PushEvent(Click(button, col, row), false);
}

void HeadlessBackend::PushMouseMove(int col, int row) { PushEvent(Motion(col, row), false); }

void HeadlessBackend::PushTerminalClick(KeyWord button, int col, int terminalRow) {
  PushEvent(Click(button, col, terminalRow), true);
}

void HeadlessBackend::PushTerminalMouseMove(int col, int terminalRow) {
  PushEvent(Motion(col, terminalRow), true);
}

void HeadlessBackend::Present(const Frame& frame) {
  ++presents_;
  last_ = frame;
  // The frame's pointers lead into the kit, whose cells may change later, so the contents are
  // copied.
  presented_.assign(frame.cells, frame.cells + kScreenWidth * kScreenHeight);
  presentedDirty_.assign(frame.dirty, frame.dirty + kScreenWidth * kScreenHeight);
}

Cell HeadlessBackend::PresentedCell(int col, int row) const {
  if (presented_.empty() || col < 1 || col > kScreenWidth || row < 1 || row > kScreenHeight)
    return Cell{' ', 0x07};
  // Row by row from 0: with 80 columns, column 3 of row 2 is index 82.
  return presented_[static_cast<std::size_t>((row - 1) * kScreenWidth + (col - 1))];
}

bool HeadlessBackend::PresentedDirty(int col, int row) const {
  if (presentedDirty_.empty() || col < 1 || col > kScreenWidth || row < 1 || row > kScreenHeight)
    return false;
  return presentedDirty_[static_cast<std::size_t>((row - 1) * kScreenWidth + (col - 1))];
}

// The width must be above 0, since that is how NextEvent tells a resize from an event.
void HeadlessBackend::PushResize(int cols, int rows) {
  Queued resize;
  resize.resizeCols = cols;
  resize.resizeRows = rows;
  queue_.push_back(resize);
}

InputEvent HeadlessBackend::NextEvent() {
  // Resizes at the head are applied without being returned; if nothing follows them, the new size
  // is set and the call still throws.
  while (!queue_.empty() && queue_.front().resizeCols > 0) {
    SetTerminalSize(queue_.front().resizeCols, queue_.front().resizeRows);
    queue_.pop_front();
  }
  if (queue_.empty()) throw HeadlessInputExhausted();
  const Queued queued = queue_.front();
  queue_.pop_front();
  InputEvent event = queued.event;
  // Converted only now, because the mapping depends on the last frame and on resizes queued ahead
  // of this event.
  if (queued.terminalRow) event.mouseRow = View().ScreenRow(event.mouseRow);
  return event;
}

}  // namespace canvaro::kit
