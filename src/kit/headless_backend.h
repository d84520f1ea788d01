#pragma once
// The headless backend for tests: no terminal. The test queues key words
// and mouse clicks; beeps are counted; what the kit last presented can be
// read back.

#include <deque>
#include <string>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "kit/backend.h"

namespace canvaro::kit {

// Thrown when the kit waits for a key and the queue is empty: the test
// fails at once instead of blocking.
class HeadlessInputExhausted : public std::runtime_error {
 public:
  HeadlessInputExhausted() : std::runtime_error("headless backend: key queue is empty") {}
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(bool colour = true, bool mouse = true) : colour_(colour), mouse_(mouse) {}

  // ---- Test side ----
  void PushKey(KeyWord key);
  void PushKeys(std::initializer_list<KeyWord> keys);
  // Each byte of the text as a key word (the character in the low byte).
  void PushText(std::string_view text);
  // Bytes as a terminal sends them, decoded into keys as the terminal
  // backend decodes them (UTF-8 text, escape sequences, a lone Esc after
  // the Esc delay).
  void PushTerminalInput(std::string_view bytes);
  // A click of the left (0xEF00) or right (0xEE00) button at a screen
  // position (from 1).
  void PushClick(KeyWord button, int col, int row);
  void PushMouseMove(int col, int row);
  // A click or a motion at a position of the terminal (from 1): its row is
  // a screen row as the terminal showed the screen in the last frame.
  void PushTerminalClick(KeyWord button, int col, int terminalRow);
  void PushTerminalMouseMove(int col, int terminalRow);
  std::size_t Pending() const { return queue_.size(); }

  // The terminal's size (80 x 25 unless set); takes effect at once, as a
  // resize does.
  void SetTerminalSize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
  }
  // A resize between the keys queued so far and those queued after.
  void PushResize(int cols, int rows);
  // How the terminal showed the last frame.
  TerminalView View() const { return ViewOf(last_.topRowPlain); }
  TerminalView ViewOf(bool topRowPlain) const override { return ViewFor(cols_, rows_, topRowPlain); }

  int Beeps() const { return beeps_; }
  void ResetBeeps() { beeps_ = 0; }
  int Presents() const { return presents_; }
  // The frame last presented; its cell and dirty pointers point into the
  // kit. PresentedCell reads the copy of the cells taken at that moment.
  const Frame& LastFrame() const { return last_; }
  Cell PresentedCell(int col, int row) const;
  // Whether the last frame marked the cell as changed.
  bool PresentedDirty(int col, int row) const;
  bool MouseReporting() const { return reporting_; }
  int Suspends() const { return suspends_; }
  // The terminal title last set (empty when none was).
  const std::string& Title() const { return title_; }
  bool Suspended() const { return suspended_; }

  // ---- Backend ----
  bool ColourDisplay() const override { return colour_; }
  bool MousePresent() const override { return mouse_; }
  void Present(const Frame& frame) override;
  bool ShowingNotice() const override { return View().notice; }
  bool InputWaiting() override { return !queue_.empty(); }
  bool WaitForInput(int) override {
    if (queue_.empty()) throw HeadlessInputExhausted();
    return true;
  }
  InputEvent NextEvent() override;
  void Beep() override { ++beeps_; }
  void SetMouseReporting(bool on) override { reporting_ = on; }
  void Suspend() override {
    suspended_ = true;
    ++suspends_;
  }
  void Resume() override { suspended_ = false; }
  void SetTitle(std::string_view title) override { title_ = title; }

 private:
  bool colour_;
  bool mouse_;
  struct Queued {
    InputEvent event;
    bool terminalRow = false;  // mouseRow is a terminal row
    int resizeCols = 0;        // a resize, not an event, when set
    int resizeRows = 0;
  };
  void PushEvent(InputEvent event, bool terminalRow);
  std::deque<Queued> queue_;
  int cols_ = kScreenWidth;
  int rows_ = kScreenHeight;
  int beeps_ = 0;
  int presents_ = 0;
  Frame last_{};
  std::string title_;
  std::vector<Cell> presented_;
  std::vector<bool> presentedDirty_;
  bool reporting_ = true;
  int suspends_ = 0;
  bool suspended_ = false;
};

}  // namespace canvaro::kit
