#pragma once
// Turns the bytes a terminal sends for keys and mouse reports into PC key
// words. It knows the forms of xterm, tmux, screen, rxvt, the Linux console
// and common desktop terminals, whatever the terminal description says.
// The decoder never waits: a lone Esc (or any unfinished sequence) is held
// until more bytes come or the caller reports that the Esc delay passed.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "kit/backend.h"

namespace canvaro::kit {

class KeyDecoder {
 public:
  // How long an Esc waits for the rest of a sequence before it counts as
  // the Esc key.
  static constexpr int kEscDelayMs = 25;

  // `backspaceByte` is the byte the terminal's Backspace key sends (0x7F or
  // 0x08); it becomes 0x0008. A 0x7F that is not the Backspace key stays
  // 0x007F.
  explicit KeyDecoder(std::uint8_t backspaceByte = 0x7F) : backspace_(backspaceByte) {}

  // Adds bytes read from the terminal and decodes every complete key.
  void Feed(std::string_view bytes);
  // No further byte came within the Esc delay: decides the held bytes (a
  // lone Esc is the Esc key; an unfinished sequence is dropped).
  void Timeout();

  // True when bytes are held that need more input or a Timeout().
  bool Waiting() const { return !held_.empty(); }
  bool HasEvent() const { return !events_.empty(); }
  // The oldest decoded event; only when HasEvent().
  InputEvent PopEvent();

 private:
  void Decode(bool timedOut);

  std::uint8_t backspace_;
  std::string held_;
  std::deque<InputEvent> events_;
};

}  // namespace canvaro::kit
