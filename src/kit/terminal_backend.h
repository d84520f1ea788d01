#pragma once
// The terminal backend: shows the kit's screen in a terminal through
// ncurses (wide-character build) and turns terminal input into PC key words.
// Nothing outside this file and its source knows about ncurses.

#include <memory>

#include "kit/backend.h"

namespace canvaro::platform {
class SignalExit;
}

namespace canvaro::kit {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal (alternate screen, raw mode, mouse reporting)
  // and hands `signals` the restore that gives it back on every way out by
  // a signal. Throws std::runtime_error when standard input/output is not a
  // terminal. While a termination deferred by `signals` is pending, input
  // is waiting and the wait for it throws platform::TerminationRequest; so
  // does a terminal that went away (as a hang-up).
  explicit TerminalBackend(platform::SignalExit& signals);
  ~TerminalBackend() override;  // restores the terminal
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Restores the terminal as it was before start (idempotent). Also used
  // before a fatal error report.
  void Restore();

  bool ColourDisplay() const override;
  bool MousePresent() const override;
  bool ShowingNotice() const override;
  void Present(const Frame& frame) override;
  bool InputWaiting() override;
  bool WaitForInput(int timeoutMs) override;
  InputEvent NextEvent() override;
  void Beep() override;
  void SetMouseReporting(bool on) override;
  void Suspend() override;
  void Resume() override;
  void SetTitle(std::string_view title) override;
  TerminalView ViewOf(bool topRowPlain) const override;

  // Bytes written to the terminal so far (for the output-size measurements).
  unsigned long long BytesWritten() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace canvaro::kit
