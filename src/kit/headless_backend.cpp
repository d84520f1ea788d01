#include "kit/headless_backend.h"

namespace canvaro::kit {

void HeadlessBackend::PushKey(KeyWord key) {
  InputEvent event;
  event.key = key;
  queue_.push_back(event);
}

void HeadlessBackend::PushKeys(std::initializer_list<KeyWord> keys) {
  for (KeyWord k : keys) PushKey(k);
}

void HeadlessBackend::PushText(std::string_view text) {
  for (char c : text) PushKey(static_cast<KeyWord>(static_cast<std::uint8_t>(c)));
}

void HeadlessBackend::PushClick(KeyWord button, int col, int row) {
  InputEvent event;
  event.key = button;
  event.mouseCol = col;
  event.mouseRow = row;
  queue_.push_back(event);
}

void HeadlessBackend::PushMouseMove(int col, int row) {
  InputEvent event;
  event.kind = InputEvent::Kind::MouseMove;
  event.mouseCol = col;
  event.mouseRow = row;
  queue_.push_back(event);
}

void HeadlessBackend::Present(const Frame& frame) {
  ++presents_;
  last_ = frame;
  presented_.assign(frame.cells, frame.cells + kScreenWidth * kScreenHeight);
  presentedDirty_.assign(frame.dirty, frame.dirty + kScreenWidth * kScreenHeight);
}

Cell HeadlessBackend::PresentedCell(int col, int row) const {
  if (presented_.empty() || col < 1 || col > kScreenWidth || row < 1 || row > kScreenHeight)
    return Cell{' ', 0x07};
  return presented_[static_cast<std::size_t>((row - 1) * kScreenWidth + (col - 1))];
}

bool HeadlessBackend::PresentedDirty(int col, int row) const {
  if (presentedDirty_.empty() || col < 1 || col > kScreenWidth || row < 1 || row > kScreenHeight)
    return false;
  return presentedDirty_[static_cast<std::size_t>((row - 1) * kScreenWidth + (col - 1))];
}

InputEvent HeadlessBackend::NextEvent() {
  if (queue_.empty()) throw HeadlessInputExhausted();
  const InputEvent event = queue_.front();
  queue_.pop_front();
  return event;
}

}  // namespace canvaro::kit
