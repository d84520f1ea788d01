// The terminal backend. Every control sequence comes from the terminal's
// terminfo entry (kit/terminal_caps.h); the cell writer (kit/cell_writer.h)
// draws the cells from a record of what the terminal shows, and the bytes
// go out in one write that the backend counts. (ncurses' own screen
// refresh writes straight to the file descriptor behind its output stream,
// so its output cannot be counted.)
//
// Input is read as raw bytes and decoded by the KeyDecoder; the terminal
// is kept in raw mode without keypad transmit mode, and Enter arrives as CR.
//
// The terminal is given back on every way out (kit/terminal_signals.h).

#include "kit/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>

// terminfo access; after the system headers, as it defines many macros.
#include <ncursesw/term.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "kit/cell_writer.h"
#include "kit/cp437.h"
#include "kit/key_decoder.h"
#include "kit/terminal_caps.h"
#include "kit/terminal_signals.h"
#include "platform/signal_exit.h"
#include "platform/utf8.h"

namespace canvaro::kit {

namespace {

std::uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

// The terminal's title: the one it had is pushed on its title stack when
// the program takes the terminal and popped when it gives it back; OSC 2
// sets the program's own.
constexpr char kPushTitle[] = "\x1b[22;0t";
constexpr char kPopTitle[] = "\x1b[23;0t";
constexpr char kTitleStart[] = "\x1b]2;";
constexpr char kTitleEnd[] = "\x07";

// A title as it may go inside OSC 2: UTF-8 without control characters (C0,
// DEL and C1), so that a file name can never end the control string early
// or send controls of its own. Bytes that are not UTF-8 become '?'.
std::string TitleText(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const auto [cp, length] = platform::DecodeUtf8(text);
    if (length == 0) {
      out += '?';
      text.remove_prefix(1);
      continue;
    }
    if (cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0)) AppendUtf8(out, cp);
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace

struct TerminalBackend::Impl {
  SignalState sig;
  int wakeRead = -1;
  LivingSignalHandlers handlers;
  TERMINAL* terminfo = nullptr;
  TerminalCaps caps;
  std::string title;  // the program's title, ready to send

  KeyDecoder decoder;
  std::uint64_t lastByteMs = 0;
  std::string out;
  CellWriter writer{caps, out};
  unsigned long long bytesWritten = 0;
  termios raw{};
  bool suspended = false;
  bool restored = false;
  bool terminalGone = false;
  bool mouseReporting = true;

  // What the kit last asked to show.
  WantedScreen wanted;
  bool haveFrame = false;
  // The pointer is drawn only once the terminal has said where the mouse
  // is; until then its position is a guess that would hide a cell.
  bool pointerKnown = false;

  Impl(std::uint8_t backspace, platform::SignalExit& signalExit, TerminalCaps terminalCaps)
      : caps(std::move(terminalCaps)), decoder(backspace), signals(signalExit) {}

  platform::SignalExit& signals;

  bool Holding() const { return sig.holding != 0; }
  // A deferred termination or hang-up has arrived, or the terminal is gone:
  // the program is to end.
  bool Ending() const { return terminalGone || signals.PendingTermination() != 0; }
  void CheckTermination() const {
    if (const int pending = signals.PendingTermination()) throw platform::TerminationRequest{pending, {}};
    if (terminalGone) throw platform::TerminationRequest{SIGHUP, {}};
  }
  bool Small() const { return writer.Small(wanted.topRowPlain); }

  void BuildLeaveSequence();

  void Enter();
  void Leave();
  void QuerySize();
  void AppendTitle() {
    out += kTitleStart;
    out += title;
    out += kTitleEnd;
  }
  // A frame's moved rows are moved once, by the first render of it.
  void Render() {
    writer.Render(wanted);
    wanted.scroll = ScrollHint{};
  }
  void Flush();
  void HandleWakeups();
  bool ReadInput();
  void CheckEscDelay();
};

void TerminalBackend::Impl::BuildLeaveSequence() {
  std::string leave;
  if (caps.mouse) leave += kMouseOff;
  if (caps.titles) leave += kPopTitle;
  leave += caps.resetStyle;
  leave += caps.sgr0;
  leave += caps.showCursor;
  leave += caps.exitCa.empty() ? caps.clear : caps.exitCa;
  SetLeaveSequence(sig, leave);
}

// Takes the terminal: raw mode, the alternate screen, mouse reporting, and
// a full redraw; a stop sent meanwhile comes once it is all done.
void TerminalBackend::Impl::Enter() {
  const StopSignalHold hold;
  tcsetattr(sig.inFd, TCSANOW, &raw);
  out += caps.enterCa;
  if (caps.mouse && mouseReporting) out += kMouseOn;
  if (caps.titles) {
    out += kPushTitle;
    if (!title.empty()) AppendTitle();
  }
  sig.stopped = 0;
  sig.holding = 1;
  writer.Forget();
  QuerySize();
  if (haveFrame) Render();
  Flush();
}

// Gives the terminal back as it was before start.
void TerminalBackend::Impl::Leave() {
  if (!Holding()) return;
  const StopSignalHold hold;
  Flush();
  GiveBack(sig);
}

void TerminalBackend::Impl::QuerySize() {
  winsize ws{};
  if (ioctl(sig.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    writer.SetSize(ws.ws_col, ws.ws_row);
    return;
  }
  const int c = tigetnum("cols");
  const int r = tigetnum("lines");
  writer.SetSize(c > 0 ? c : kScreenWidth, r > 0 ? r : kScreenHeight);
}

// A stop waits for the write to end: given back in the middle of it, the
// rest of the frame would land on the shell's screen once continued.
void TerminalBackend::Impl::Flush() {
  if (out.empty()) return;
  const StopSignalHold hold;
  WriteAll(sig.outFd, out.data(), out.size());
  bytesWritten += out.size();
  out.clear();
}

// Acts on the signals that arrived: a new size redraws everything; on
// continuing after a stop the terminal is taken back.
void TerminalBackend::Impl::HandleWakeups() {
  char buf[64];
  bool resized = false, continued = false;
  for (;;) {
    const ssize_t n = read(wakeRead, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      resized |= buf[i] == kWakeResize;
      continued |= buf[i] == kWakeContinue;
    }
  }
  if (suspended || restored) return;
  if (continued && (sig.stopped || Holding())) {
    // After a stop the shell had the terminal: take it again, redraw.
    Enter();
  } else if (resized && Holding()) {
    QuerySize();
    writer.Redraw();
    if (haveFrame) Render();
    Flush();
  }
}

// Reads what the terminal has sent; false when nothing was there. A
// terminal that went away is marked gone (a hang-up, whether or not the
// signal came), for the wait for input to act on.
bool TerminalBackend::Impl::ReadInput() {
  char buf[4096];
  const ssize_t n = read(sig.inFd, buf, sizeof buf);
  if (n > 0) {
    decoder.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    lastByteMs = NowMs();
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) terminalGone = true;
  return false;
}

void TerminalBackend::Impl::CheckEscDelay() {
  if (decoder.Waiting() && NowMs() - lastByteMs >= static_cast<std::uint64_t>(KeyDecoder::kEscDelayMs))
    decoder.Timeout();
}

TerminalBackend::TerminalBackend(platform::SignalExit& signals) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw std::runtime_error("standard input and output must be a terminal");
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) throw std::runtime_error("cannot read the terminal settings");

  // The description of $TERM; with an error slot, setupterm reports a
  // failure instead of printing and exiting.
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != 0) {
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("unknown terminal type \"") + (term ? term : "") + "\"");
  }
  TERMINAL* terminfo = cur_term;
  auto dropTerminfo = [&] {
    set_curterm(nullptr);
    del_curterm(terminfo);
  };

  // The Backspace key: the erase character of the line settings, else the
  // terminal description's.
  std::uint8_t backspace = 0x7F;
  const cc_t erase = saved.c_cc[VERASE];
  const std::string kbs = StringCap("kbs");
  if (erase == 0x08 || erase == 0x7F)
    backspace = erase;
  else if (kbs.size() == 1)
    backspace = static_cast<std::uint8_t>(kbs[0]);

  impl_ = std::make_unique<Impl>(backspace, signals, ReadTerminalCaps());
  Impl& m = *impl_;
  m.terminfo = terminfo;
  m.sig.saved = saved;
  if (m.caps.cup.empty()) {
    dropTerminfo();
    throw std::runtime_error("the terminal cannot place its cursor");
  }

  m.raw = saved;
  m.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  m.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  m.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  m.raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  m.raw.c_cflag |= CS8;
  m.raw.c_cc[VMIN] = 1;
  m.raw.c_cc[VTIME] = 0;

  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    dropTerminfo();
    throw std::runtime_error("cannot create the wake-up pipe");
  }
  m.wakeRead = wake[0];
  m.sig.wakeFd = wake[1];
  m.BuildLeaveSequence();

  if (!ClaimSignalState(m.sig)) {
    close(wake[0]);
    close(wake[1]);
    dropTerminfo();
    throw std::runtime_error("the terminal is already in use");
  }
  m.handlers.Install(m.signals, m.sig);
  std::atexit(&GiveBackAtExit);
  m.Enter();
}

TerminalBackend::~TerminalBackend() {
  Restore();
  close(impl_->wakeRead);
  close(impl_->sig.wakeFd);
  set_curterm(nullptr);
  del_curterm(impl_->terminfo);
}

void TerminalBackend::Restore() {
  Impl& m = *impl_;
  if (m.restored) return;
  m.Leave();
  m.handlers.Remove(m.signals);
  ReleaseSignalState(m.sig);
  m.restored = true;
}

bool TerminalBackend::ColourDisplay() const { return impl_->caps.colour; }

bool TerminalBackend::MousePresent() const { return impl_->caps.mouse; }

bool TerminalBackend::ShowingNotice() const { return impl_->Holding() && impl_->Small(); }

TerminalView TerminalBackend::ViewOf(bool topRowPlain) const {
  return impl_->writer.ViewOf(topRowPlain);
}

void TerminalBackend::Present(const Frame& frame) {
  Impl& m = *impl_;
  if (frame.cells == nullptr) return;
  WantedScreen& w = m.wanted;
  std::copy(frame.cells, frame.cells + kScreenCells, w.cells.begin());
  m.haveFrame = true;
  w.cursorCol = frame.cursorCol;
  w.cursorRow = frame.cursorRow;
  w.cursorShape = frame.cursorShape;
  w.pointerVisible = frame.pointerVisible && m.caps.mouse && m.pointerKnown && frame.pointerCol >= 1 &&
                     frame.pointerCol <= kScreenWidth && frame.pointerRow >= 1 &&
                     frame.pointerRow <= kScreenHeight;
  w.pointerCol = frame.pointerCol;
  w.pointerRow = frame.pointerRow;
  w.pointer = frame.pointer;
  w.topRowPlain = frame.topRowPlain;
  w.iceColours = frame.iceColours;
  // Moves of frames not drawn (while the terminal was away) are not
  // known to the terminal either: it is drawn again in full then.
  w.scroll = frame.scroll;
  if (m.restored || m.suspended) return;
  m.HandleWakeups();
  if (!m.Holding()) return;
  m.Render();
  m.Flush();
}

// A pending termination counts as input, so that the next wait comes at
// once and throws; this check itself never throws, as window effects call it
// while windows are taken down.
bool TerminalBackend::InputWaiting() {
  Impl& m = *impl_;
  if (m.Ending() || m.decoder.HasEvent()) return true;
  if (m.restored || m.suspended) return false;
  pollfd pfd{m.sig.inFd, POLLIN, 0};
  if (poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR))) m.ReadInput();
  m.CheckEscDelay();
  return m.Ending() || m.decoder.HasEvent();
}

bool TerminalBackend::WaitForInput(int timeoutMs) {
  Impl& m = *impl_;
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(timeoutMs, 0));
  for (;;) {
    if (InputWaiting()) return true;
    const std::uint64_t now = NowMs();
    if (now >= deadline) return false;
    if (m.restored || m.suspended) {
      // No input comes from a terminal given away: the time passes all
      // the same, so that a caller waiting on it does not spin.
      poll(nullptr, 0, static_cast<int>(deadline - now));
      return false;
    }
    int timeout = static_cast<int>(deadline - now);
    if (m.decoder.Waiting()) {
      // A lone Esc is told apart from a key sequence by its delay.
      const std::uint64_t waited = now - m.lastByteMs;
      const std::uint64_t delay = static_cast<std::uint64_t>(KeyDecoder::kEscDelayMs);
      timeout = std::min(timeout, waited >= delay ? 1 : static_cast<int>(delay - waited));
    }
    pollfd fds[3] = {{m.sig.inFd, POLLIN, 0}, {m.wakeRead, POLLIN, 0}, {m.signals.WakeFd(), POLLIN, 0}};
    const int ready = poll(fds, 3, timeout);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && (fds[1].revents & POLLIN)) m.HandleWakeups();
  }
}

InputEvent TerminalBackend::NextEvent() {
  Impl& m = *impl_;
  for (;;) {
    m.CheckTermination();
    if (m.decoder.HasEvent()) {
      InputEvent event = m.decoder.PopEvent();
      if (event.IsMouse()) {
        m.pointerKnown = true;
        // The terminal's row as the screen row it showed there.
        event.mouseRow = m.writer.View().ScreenRow(event.mouseRow);
      }
      return event;
    }
    if (m.restored) throw std::runtime_error("the terminal has been given back");
    int timeout = -1;
    if (m.decoder.Waiting()) {
      const std::uint64_t waited = NowMs() - m.lastByteMs;
      if (waited >= static_cast<std::uint64_t>(KeyDecoder::kEscDelayMs)) {
        m.decoder.Timeout();
        continue;
      }
      timeout = KeyDecoder::kEscDelayMs - static_cast<int>(waited);
    }
    pollfd fds[3] = {{m.sig.inFd, POLLIN, 0}, {m.wakeRead, POLLIN, 0}, {m.signals.WakeFd(), POLLIN, 0}};
    const int ready = poll(fds, 3, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("waiting for the terminal failed");
    }
    if (ready == 0) {
      m.decoder.Timeout();
      continue;
    }
    if (fds[1].revents & POLLIN) m.HandleWakeups();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) m.ReadInput();
  }
}

void TerminalBackend::Beep() {
  Impl& m = *impl_;
  if (!m.Holding()) return;
  m.out += m.caps.bellCap.empty() ? std::string("\a") : m.caps.bellCap;
  m.Flush();
}

void TerminalBackend::SetMouseReporting(bool on) {
  Impl& m = *impl_;
  if (m.mouseReporting == on) return;
  m.mouseReporting = on;
  if (!m.caps.mouse || !m.Holding()) return;
  m.out += on ? kMouseOn : kMouseOff;
  m.Flush();
}

// From the moment the terminal is in its normal mode until it is raw again,
// Ctrl-C and Ctrl-\ typed there would be signals to the program: they are
// ignored for that whole time (a child run meanwhile gets them as usual).
void TerminalBackend::Suspend() {
  Impl& m = *impl_;
  if (m.restored || m.suspended) return;
  m.suspended = true;
  m.signals.IgnoreKeyboardInterrupts(true);
  m.Leave();
}

void TerminalBackend::Resume() {
  Impl& m = *impl_;
  if (m.restored || !m.suspended) return;
  m.suspended = false;
  m.Enter();
  m.signals.IgnoreKeyboardInterrupts(false);
}

void TerminalBackend::SetTitle(std::string_view text) {
  Impl& m = *impl_;
  m.title = TitleText(text);
  if (!m.caps.titles || !m.Holding() || m.suspended) return;
  m.AppendTitle();
  m.Flush();
}

unsigned long long TerminalBackend::BytesWritten() const { return impl_->bytesWritten; }

}  // namespace canvaro::kit
