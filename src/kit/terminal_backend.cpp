// The terminal backend. Every control sequence comes from the terminal's
// terminfo entry, read through ncurses' terminfo layer (setupterm,
// tigetstr, tiparm). The backend draws the cells itself from a record of
// what the terminal shows, so one changed cell sends one cursor move, at
// most one attribute change and its glyph, and the bytes go out in one
// write that it counts. (ncurses' own screen refresh writes straight to the
// file descriptor behind its output stream, so its output cannot be
// counted.)
//
// Input is read as raw bytes and decoded by the KeyDecoder; the terminal
// is kept in raw mode without keypad transmit mode, and Enter arrives as CR.
//
// The terminal is given back on every way out: the destructor, exit(), and
// every signal that ends the program (through the program's SignalExit,
// which calls the backend's restore first). The stop, continue and resize
// signals are the backend's own. A signal handler gets no argument, so
// these handlers reach the saved terminal state through one global pointer,
// set while a backend holds the terminal.

#include "kit/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

// terminfo access; after the system headers, as it defines many macros.
#include <ncursesw/term.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "kit/cp437.h"
#include "kit/key_decoder.h"
#include "platform/signal_exit.h"

namespace canvaro::kit {

namespace {

constexpr int kCellCount = kScreenWidth * kScreenHeight;

// The terminal's ANSI colour number for each PC colour number.
constexpr std::array<int, 8> kAnsiForPc{0, 4, 2, 6, 1, 5, 3, 7};

// What the signal handlers need: all of it plain data, set up before the
// handlers are installed, so that they touch it async-signal-safely.
struct SignalState {
  int inFd = STDIN_FILENO;
  int outFd = STDOUT_FILENO;
  int wakeFd = -1;         // write end of the backend's wake-up pipe
  termios saved{};         // line settings before start
  char leave[512] = {};    // sequences that give the terminal back
  std::size_t leaveLength = 0;
  volatile sig_atomic_t holding = 0;  // the backend holds the terminal now
  volatile sig_atomic_t stopped = 0;  // given back for a stop signal
};

// The one mutable global: the signal handlers' way to the state of the
// backend that holds the terminal (nullptr while none does).
constinit std::atomic<SignalState*> gSignalState{nullptr};
static_assert(std::atomic<SignalState*>::is_always_lock_free);

// Signals the backend handles and lives on: resize, stop and continue.
constexpr std::array<int, 3> kLivingSignals{SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::size_t kHandledCount = kLivingSignals.size();

constexpr char kWakeResize = 'W';
constexpr char kWakeContinue = 'C';

void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && errno == EAGAIN) {
      pollfd pfd{fd, POLLOUT, 0};
      poll(&pfd, 1, 100);
    } else {
      return;
    }
  }
}

// Async-signal-safe: the restore sequences and the saved line settings.
void GiveBack(SignalState& s) {
  if (!s.holding) return;
  WriteAll(s.outFd, s.leave, s.leaveLength);
  tcsetattr(s.inFd, TCSANOW, &s.saved);
  s.holding = 0;
}

// The restore the program's SignalExit runs before a signal ends it.
void GiveBackOnSignal(void* state) { GiveBack(*static_cast<SignalState*>(state)); }

void OnLivingSignal(int sig) {
  const int savedErrno = errno;
  SignalState* s = gSignalState.load();
  if (s != nullptr && sig == SIGTSTP) {
    if (s->holding) {
      GiveBack(*s);
      s->stopped = 1;
    }
    // Stop now with the default action, and come back here on SIGCONT.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    struct sigaction ours{};
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
  } else if (s != nullptr) {
    const char wake = sig == SIGWINCH ? kWakeResize : kWakeContinue;
    [[maybe_unused]] const ssize_t w = write(s->wakeFd, &wake, 1);
  }
  errno = savedErrno;
}

void GiveBackAtExit() {
  if (SignalState* s = gSignalState.load()) GiveBack(*s);
}

// A terminfo string without its padding ($<5>): the backend writes to a
// terminal, never to a device that needs delays.
std::string WithoutPadding(const char* s) {
  std::string out;
  if (s == nullptr) return out;
  for (; *s != '\0'; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      if (const char* end = std::strchr(s, '>')) {
        s = end;
        continue;
      }
    }
    out += *s;
  }
  return out;
}

bool HasCap(const char* cap) { return cap != nullptr && cap != reinterpret_cast<const char*>(-1); }

// A string capability, empty when the terminal lacks it.
std::string StringCap(const char* name) {
  const char* v = tigetstr(name);
  return HasCap(v) ? WithoutPadding(v) : std::string();
}

// A parameterised capability, kept raw for tiparm.
std::string ParamCap(const char* name) {
  const char* v = tigetstr(name);
  return HasCap(v) ? std::string(v) : std::string();
}

std::string Param1(const std::string& cap, int a) {
  if (cap.empty()) return {};
  return WithoutPadding(tiparm(cap.c_str(), a));
}

std::string Param2(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  return WithoutPadding(tiparm(cap.c_str(), a, b));
}

std::uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// Terminal types of the xterm family: they report the mouse and take the
// title controls even where their description does not say so.
constexpr std::string_view kXtermFamily[] = {
    "xterm", "screen", "tmux", "rxvt", "alacritty", "kitty", "foot", "st-", "wezterm",
    "vte",   "gnome",  "konsole", "putty", "mintty", "iterm", "contour",
};

// Terminal types that take the cursor-style control (DECSCUSR) even where
// their description lacks it (tmux and screen under TERM=screen).
constexpr std::string_view kCursorStyleTerminals[] = {"xterm", "screen", "tmux"};
constexpr char kCursorStyle[] = "\x1b[%p1%d q";

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

// The terminal's title: the one it had is pushed on its title stack when
// the program takes the terminal and popped when it gives it back; OSC 2
// sets the program's own.
constexpr char kPushTitle[] = "\x1b[22;0t";
constexpr char kPopTitle[] = "\x1b[23;0t";
constexpr char kTitleStart[] = "\x1b]2;";
constexpr char kTitleEnd[] = "\x07";

// The code point of the UTF-8 sequence at the head of `s`, and its length;
// a length of 0 when the head is not UTF-8 (overlong forms and surrogates
// included).
std::pair<char32_t, std::size_t> NextCodePoint(std::string_view s) {
  const auto lead = static_cast<std::uint8_t>(s[0]);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || s.size() < length) return {0, 0};
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<std::uint8_t>(s[k]);
    if ((c & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (c & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, length};
}

// A title as it may go inside OSC 2: UTF-8 without control characters (C0,
// DEL and C1), so that a file name can never end the control string early
// or send controls of its own. Bytes that are not UTF-8 become '?'.
std::string TitleText(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const auto [cp, length] = NextCodePoint(text);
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

// DECSCUSR numbers for the cursor shapes. Fat (a half block on the PC) has
// no equal on a terminal: it is shown as a blinking block, the nearest shape
// that still differs from the steady block.
int CursorStyle(CursorShape shape) {
  switch (shape) {
    case CursorShape::Block: return 2;
    case CursorShape::Fat: return 1;
    default: return 4;  // normal: underline
  }
}

}  // namespace

struct TerminalBackend::Impl {
  SignalState sig;
  int wakeRead = -1;
  std::array<struct sigaction, kHandledCount> oldActions{};
  bool handlersInstalled = false;
  TERMINAL* terminfo = nullptr;

  // Capabilities.
  std::string cup, clear, sgr0, bold, blink, reverse, underline, setFg, setBg;
  std::string enterCa, exitCa, hideCursor, showCursor, bellCap, setStyle, resetStyle;
  std::string autoMarginsOff, autoMarginsOn;
  std::string scrollUp, scrollDown;  // the whole terminal one row up or down
  bool ansiColours = true;     // setaf/setab rather than setf/setb
  bool pendingWrap = true;     // the last column does not scroll at once
  bool autoMargins = true;
  int colours = 0;
  bool colour = false;
  bool mouse = false;
  bool titles = false;  // the terminal takes OSC 2 and the title stack
  std::string title;    // the program's title, ready to send
  // Full attribute set-ups, with bit 7 as blinking and as a bright
  // background (iCE colours).
  std::array<std::string, 256> attrSequences;
  std::array<std::string, 256> iceAttrSequences;

  KeyDecoder decoder;
  std::uint64_t lastByteMs = 0;
  std::string out;
  unsigned long long bytesWritten = 0;
  termios raw{};
  int termCols = kScreenWidth, termRows = kScreenHeight;
  bool suspended = false;
  bool restored = false;
  bool terminalGone = false;
  bool mouseReporting = true;

  // What the kit last asked to show.
  std::array<Cell, kCellCount> wanted{};
  bool haveFrame = false;
  bool topRowPlain = false;
  bool ice = false;
  int cursorCol = 1, cursorRow = 1;
  CursorShape cursorShape = CursorShape::Normal;
  bool pointerVisible = false;
  // The pointer is drawn only once the terminal has said where the mouse
  // is; until then its position is a guess that would hide a cell.
  bool pointerKnown = false;
  int pointerCol = 1, pointerRow = 1;
  Cell pointer{};

  // What the terminal shows: its rows from the top, and which screen rows
  // they are.
  std::array<Cell, kCellCount> shown{};
  std::array<bool, kScreenHeight> rowStale{};  // a row to draw whole
  TerminalView view;
  bool shownIce = false;
  bool shownValid = false;
  bool noticeShown = false;
  int termAttr = -1;            // -1: unknown
  int atRow = -1, atCol = -1;   // cursor position, 0-based; -1: unknown
  int shownStyle = -1;          // DECSCUSR number in effect; -1: unknown
  int shownVisible = -1;        // cursor visibility; -1: unknown

  Impl(std::uint8_t backspace, platform::SignalExit& signalExit) : decoder(backspace), signals(signalExit) {}

  platform::SignalExit& signals;

  bool Holding() const { return sig.holding != 0; }
  // A deferred termination or hang-up has arrived, or the terminal is gone:
  // the program is to end.
  bool Ending() const { return terminalGone || signals.PendingTermination() != 0; }
  void CheckTermination() const {
    if (const int pending = signals.PendingTermination()) throw platform::TerminationRequest{pending, {}};
    if (terminalGone) throw platform::TerminationRequest{SIGHUP, {}};
  }
  bool Small() const { return ViewFor(termCols, termRows, topRowPlain).notice; }

  void ReadCapabilities();
  int FgColour(std::uint8_t attr) const;
  int BgColour(std::uint8_t attr, bool iceColours) const;
  bool BrightBackground(bool iceColours) const { return iceColours && colours >= 16; }
  std::string AttrSetup(std::uint8_t attr, bool iceColours) const;
  void BuildLeaveSequence();
  void InstallHandlers();
  void RemoveHandlers();

  void Enter();
  void Leave();
  void QuerySize();
  void AppendTitle() {
    out += kTitleStart;
    out += title;
    out += kTitleEnd;
  }
  void Render();
  void ShiftRows(int delta);
  void MoveTo(int row, int col);
  void SetAttr(std::uint8_t attr);
  void AppendGlyph(Cell cell);
  void DrawCell(int row, int col, Cell cell);
  void PlaceCursor();
  void Flush();
  void HandleWakeups();
  bool ReadInput();
  void CheckEscDelay();
};

void TerminalBackend::Impl::ReadCapabilities() {
  cup = ParamCap("cup");
  clear = StringCap("clear");
  sgr0 = StringCap("sgr0");
  bold = StringCap("bold");
  blink = StringCap("blink");
  reverse = StringCap("rev");
  underline = StringCap("smul");
  enterCa = StringCap("smcup");
  exitCa = StringCap("rmcup");
  hideCursor = StringCap("civis");
  showCursor = StringCap("cnorm");
  bellCap = StringCap("bel");
  const char* termEnv = std::getenv("TERM");
  const std::string_view termName = termEnv != nullptr ? termEnv : "";
  setStyle = ParamCap("Ss");
  resetStyle = StringCap("Se");
  if (setStyle.empty()) {
    for (std::string_view prefix : kCursorStyleTerminals)
      if (termName.rfind(prefix, 0) == 0) setStyle = kCursorStyle;
  }
  if (resetStyle.empty()) resetStyle = Param1(setStyle, 0);
  autoMarginsOff = StringCap("rmam");
  autoMarginsOn = StringCap("smam");
  autoMargins = tigetflag("am") > 0;
  scrollUp = StringCap("ind");
  scrollDown = StringCap("ri");
  pendingWrap = tigetflag("xenl") > 0;

  setFg = ParamCap("setaf");
  setBg = ParamCap("setab");
  if (setFg.empty() || setBg.empty()) {
    // The older capabilities number the colours in the PC's order.
    setFg = ParamCap("setf");
    setBg = ParamCap("setb");
    ansiColours = false;
  }
  colours = tigetnum("colors");
  colour = colours >= 8 && !setFg.empty() && !setBg.empty();

  const char* kmous = tigetstr("kmous");
  mouse = HasCap(kmous) && kmous[0] != '\0';
  titles = HasCap(tigetstr("tsl"));
  for (std::string_view prefix : kXtermFamily)
    if (termName.rfind(prefix, 0) == 0) mouse = titles = true;
  if (termName == "st") mouse = titles = true;

  for (int a = 0; a < 256; ++a) {
    attrSequences[static_cast<std::size_t>(a)] = AttrSetup(static_cast<std::uint8_t>(a), false);
    iceAttrSequences[static_cast<std::size_t>(a)] = AttrSetup(static_cast<std::uint8_t>(a), true);
  }
}

// The terminal's colour numbers for an attribute's foreground (the bright
// half on a terminal with 16 colours; on one with 8 it is bold instead) and
// background (with iCE colours on a terminal with 16, bit 7 is its bright
// half; on one with 8 it stays blink, which consoles such as Linux's show as
// a bright background).
int TerminalBackend::Impl::FgColour(std::uint8_t attr) const {
  const int pc = attr & 0x07;
  const int base = ansiColours ? kAnsiForPc[static_cast<std::size_t>(pc)] : pc;
  return (attr & 0x08) && colours >= 16 ? base + 8 : base;
}

int TerminalBackend::Impl::BgColour(std::uint8_t attr, bool iceColours) const {
  const int pc = (attr >> 4) & 0x07;
  const int base = ansiColours ? kAnsiForPc[static_cast<std::size_t>(pc)] : pc;
  return (attr & 0x80) && BrightBackground(iceColours) ? base + 8 : base;
}

// The sequence that sets a PC attribute from any state: reset, then the
// modes, then the colours.
std::string TerminalBackend::Impl::AttrSetup(std::uint8_t attr, bool iceColours) const {
  std::string s = sgr0;
  if (colour) {
    if ((attr & 0x80) && !BrightBackground(iceColours)) s += blink;
    if ((attr & 0x08) && colours < 16) s += bold;
    s += Param1(setFg, FgColour(attr));
    s += Param1(setBg, BgColour(attr, iceColours));
  } else {
    // A monochrome display: white-on-black text, reverse (0x70), underline
    // (foreground 1), bright and blinking.
    if ((attr & 0x77) == 0x70)
      s += reverse;
    else if ((attr & 0x07) == 0x01)
      s += underline;
    if (attr & 0x08) s += bold;
    if (attr & 0x80) s += blink;
  }
  return s;
}

void TerminalBackend::Impl::BuildLeaveSequence() {
  std::string leave;
  if (mouse) leave += kMouseOff;
  if (titles) leave += kPopTitle;
  leave += resetStyle;
  leave += sgr0;
  leave += showCursor;
  leave += exitCa.empty() ? clear : exitCa;
  if (leave.size() > sizeof sig.leave) leave.resize(sizeof sig.leave);
  std::memcpy(sig.leave, leave.data(), leave.size());
  sig.leaveLength = leave.size();
}

void TerminalBackend::Impl::InstallHandlers() {
  signals.SetRestore(&GiveBackOnSignal, &sig);
  std::size_t i = 0;
  for (int s : kLivingSignals) {
    struct sigaction sa{};
    sa.sa_handler = &OnLivingSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(s, &sa, &oldActions[i++]);
  }
  handlersInstalled = true;
}

void TerminalBackend::Impl::RemoveHandlers() {
  if (!handlersInstalled) return;
  signals.SetRestore(nullptr, nullptr);
  std::size_t i = 0;
  for (int s : kLivingSignals) sigaction(s, &oldActions[i++], nullptr);
  handlersInstalled = false;
}

// Takes the terminal: raw mode, the alternate screen, mouse reporting, and
// a full redraw.
void TerminalBackend::Impl::Enter() {
  tcsetattr(sig.inFd, TCSANOW, &raw);
  out += enterCa;
  if (mouse && mouseReporting) out += kMouseOn;
  if (titles) {
    out += kPushTitle;
    if (!title.empty()) AppendTitle();
  }
  sig.stopped = 0;
  sig.holding = 1;
  shownValid = false;
  noticeShown = false;
  termAttr = -1;
  atRow = atCol = -1;
  shownStyle = -1;
  shownVisible = -1;
  QuerySize();
  if (haveFrame) Render();
  Flush();
}

// Gives the terminal back as it was before start.
void TerminalBackend::Impl::Leave() {
  if (!Holding()) return;
  Flush();
  GiveBack(sig);
}

void TerminalBackend::Impl::QuerySize() {
  winsize ws{};
  if (ioctl(sig.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    termCols = ws.ws_col;
    termRows = ws.ws_row;
    return;
  }
  const int c = tigetnum("cols");
  const int r = tigetnum("lines");
  termCols = c > 0 ? c : kScreenWidth;
  termRows = r > 0 ? r : kScreenHeight;
}

void TerminalBackend::Impl::MoveTo(int row, int col) {
  if (row == atRow && col == atCol) return;
  out += Param2(cup, row, col);
  atRow = row;
  atCol = col;
}

void TerminalBackend::Impl::SetAttr(std::uint8_t attr) {
  if (termAttr == attr) return;
  // The attribute bits shown as modes (blink, bold) rather than colours.
  const std::uint8_t modeMask = !colour ? 0xFF : colours >= 16 ? (ice ? 0x00 : 0x80) : 0x88;
  if (termAttr >= 0 && colour && (termAttr & modeMask) == (attr & modeMask)) {
    // Only the colours change: no reset needed.
    const auto old = static_cast<std::uint8_t>(termAttr);
    if (FgColour(attr) != FgColour(old)) out += Param1(setFg, FgColour(attr));
    if (BgColour(attr, ice) != BgColour(old, ice)) out += Param1(setBg, BgColour(attr, ice));
  } else {
    out += ice ? iceAttrSequences[attr] : attrSequences[attr];
  }
  termAttr = attr;
}

void TerminalBackend::Impl::AppendGlyph(Cell cell) {
  // On a monochrome display black on black shows nothing.
  const bool invisible = !colour && (cell.attr & 0x77) == 0;
  AppendUtf8(out, invisible ? U' ' : Cp437Glyph(cell.ch));
}

// Draws a cell at a terminal position (0-based).
void TerminalBackend::Impl::DrawCell(int row, int col, Cell cell) {
  const bool lastCell = row == termRows - 1 && col == termCols - 1;
  if (lastCell && autoMargins && !pendingWrap && autoMarginsOff.empty()) return;  // it would scroll
  // A short run of unchanged cells in the attribute in effect costs less
  // written again than a cursor move over it.
  constexpr int kShortGap = 3;
  if (atRow == row && atCol >= 0 && atCol < col && col - atCol <= kShortGap) {
    const auto* gap = &shown[static_cast<std::size_t>(row * kScreenWidth + atCol)];
    const int length = col - atCol;
    if (std::all_of(gap, gap + length, [&](const Cell& c) { return c.attr == termAttr; })) {
      for (int k = 0; k < length; ++k) AppendGlyph(gap[k]);
      atCol = col;
    }
  }
  MoveTo(row, col);
  SetAttr(cell.attr);
  if (lastCell && autoMargins && !pendingWrap) out += autoMarginsOff;
  AppendGlyph(cell);
  if (lastCell && autoMargins && !pendingWrap) out += autoMarginsOn;
  if (col + 1 < termCols)
    atCol = col + 1;
  else
    atRow = atCol = -1;  // at the margin: where the cursor is depends on the terminal
}

void TerminalBackend::Impl::PlaceCursor() {
  // A cursor on a screen row the terminal leaves out is not shown.
  const int visible = cursorShape == CursorShape::Hidden || !view.Shows(cursorRow) ? 0 : 1;
  if (visible != shownVisible) {
    out += visible ? showCursor : hideCursor;
    shownVisible = visible;
    if (visible) shownStyle = -1;  // some terminals reset the style with it
  }
  if (visible && !setStyle.empty()) {
    const int style = CursorStyle(cursorShape);
    if (style != shownStyle) {
      out += Param1(setStyle, style);
      shownStyle = style;
    }
  }
  if (!view.Shows(cursorRow)) return;
  const int row = view.TerminalRow(std::clamp(cursorRow, 1, kScreenHeight)) - 1;
  const int col = std::clamp(cursorCol, 1, kScreenWidth) - 1;
  MoveTo(row, col);
}

// The terminal's rows show other screen rows now (a terminal one row short
// of the screen showing row 1 or not): its lines are scrolled by one, so
// only the row that comes in is drawn.
void TerminalBackend::Impl::ShiftRows(int delta) {
  const std::string& scroll = delta > 0 ? scrollUp : scrollDown;
  if (scroll.empty() || (delta != 1 && delta != -1)) {
    shownValid = false;
    return;
  }
  const int rows = view.rows;
  auto rowAt = [&](int t) { return shown.begin() + t * kScreenWidth; };
  if (delta > 0) {
    MoveTo(termRows - 1, 0);
    out += scroll;
    std::copy(rowAt(1), rowAt(rows), rowAt(0));
    rowStale[static_cast<std::size_t>(rows - 1)] = true;
  } else {
    MoveTo(0, 0);
    out += scroll;
    std::copy_backward(rowAt(0), rowAt(rows - 1), rowAt(rows));
    rowStale[0] = true;
  }
}

// Draws what differs between the kit's cells (with the mouse pointer over
// them) and what the terminal shows.
void TerminalBackend::Impl::Render() {
  const TerminalView next = ViewFor(termCols, termRows, topRowPlain);
  if (next.notice) {
    if (!noticeShown) {
      out += sgr0;
      out += clear;
      out += Param2(cup, 0, 0);
      out += std::string_view(kSmallTerminalNotice).substr(0, static_cast<std::size_t>(termCols));
      noticeShown = true;
      shownValid = false;
      termAttr = -1;
      atRow = atCol = -1;
    }
    return;
  }
  noticeShown = false;
  if (shownValid && next.rows == view.rows && next.firstRow != view.firstRow) ShiftRows(next.firstRow - view.firstRow);
  if (next.rows != view.rows) shownValid = false;
  view = next;
  const bool full = !shownValid;
  if (full) {
    out += sgr0;
    out += clear;
    termAttr = -1;
    atRow = atCol = -1;
  }
  // Bit 7 changes its meaning: the cells with it are drawn again.
  const bool iceChanged = ice != shownIce;
  if (iceChanged) termAttr = -1;
  shownIce = ice;
  const int pointerIndex = pointerVisible ? (pointerRow - 1) * kScreenWidth + (pointerCol - 1) : -1;
  for (int row = 0; row < view.rows; ++row) {
    const int first = (view.ScreenRow(row + 1) - 1) * kScreenWidth;
    const bool stale = rowStale[static_cast<std::size_t>(row)];
    for (int col = 0; col < kScreenWidth; ++col) {
      const int i = first + col;
      const Cell want = i == pointerIndex ? pointer : wanted[static_cast<std::size_t>(i)];
      Cell& have = shown[static_cast<std::size_t>(row * kScreenWidth + col)];
      if (full || stale || want != have || (iceChanged && ((want.attr | have.attr) & 0x80))) {
        DrawCell(row, col, want);
        have = want;
      }
    }
  }
  rowStale.fill(false);
  shownValid = true;
  PlaceCursor();
}

void TerminalBackend::Impl::Flush() {
  if (out.empty()) return;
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
    shownValid = false;
    noticeShown = false;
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

  impl_ = std::make_unique<Impl>(backspace, signals);
  Impl& m = *impl_;
  m.terminfo = terminfo;
  m.sig.saved = saved;
  m.ReadCapabilities();
  if (m.cup.empty()) {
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

  SignalState* none = nullptr;
  if (!gSignalState.compare_exchange_strong(none, &m.sig)) {
    close(wake[0]);
    close(wake[1]);
    dropTerminfo();
    throw std::runtime_error("the terminal is already in use");
  }
  m.InstallHandlers();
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
  m.RemoveHandlers();
  SignalState* ours = &m.sig;
  gSignalState.compare_exchange_strong(ours, nullptr);
  m.restored = true;
}

bool TerminalBackend::ColourDisplay() const { return impl_->colour; }

bool TerminalBackend::MousePresent() const { return impl_->mouse; }

bool TerminalBackend::ShowingNotice() const { return impl_->Holding() && impl_->Small(); }

void TerminalBackend::Present(const Frame& frame) {
  Impl& m = *impl_;
  if (frame.cells == nullptr) return;
  std::copy(frame.cells, frame.cells + kCellCount, m.wanted.begin());
  m.haveFrame = true;
  m.cursorCol = frame.cursorCol;
  m.cursorRow = frame.cursorRow;
  m.cursorShape = frame.cursorShape;
  m.pointerVisible = frame.pointerVisible && m.mouse && m.pointerKnown && frame.pointerCol >= 1 &&
                     frame.pointerCol <= kScreenWidth && frame.pointerRow >= 1 &&
                     frame.pointerRow <= kScreenHeight;
  m.pointerCol = frame.pointerCol;
  m.pointerRow = frame.pointerRow;
  m.pointer = frame.pointer;
  m.topRowPlain = frame.topRowPlain;
  m.ice = frame.iceColours;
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

InputEvent TerminalBackend::NextEvent() {
  Impl& m = *impl_;
  for (;;) {
    m.CheckTermination();
    if (m.decoder.HasEvent()) {
      InputEvent event = m.decoder.PopEvent();
      if (event.kind == InputEvent::Kind::MouseMove || event.key == key::kMouseLeft ||
          event.key == key::kMouseRight) {
        m.pointerKnown = true;
        // The terminal's row as the screen row it showed there.
        event.mouseRow = m.view.ScreenRow(event.mouseRow);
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
  m.out += m.bellCap.empty() ? std::string("\a") : m.bellCap;
  m.Flush();
}

void TerminalBackend::SetMouseReporting(bool on) {
  Impl& m = *impl_;
  if (m.mouseReporting == on) return;
  m.mouseReporting = on;
  if (!m.mouse || !m.Holding()) return;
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
  if (!m.titles || !m.Holding() || m.suspended) return;
  m.AppendTitle();
  m.Flush();
}

unsigned long long TerminalBackend::BytesWritten() const { return impl_->bytesWritten; }

}  // namespace canvaro::kit
