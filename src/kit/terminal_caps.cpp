#include "kit/terminal_caps.h"

// terminfo access; after the system headers, as it defines many macros.
#include <ncursesw/term.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace canvaro::kit {

namespace {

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

// A parameterised capability, kept raw for tiparm.
std::string ParamCap(const char* name) {
  const char* v = tigetstr(name);
  return HasCap(v) ? std::string(v) : std::string();
}

// Terminal types of the xterm family: they report the mouse and take the
// title controls even where their description does not say so.
constexpr std::string_view kXtermFamily[] = {
    "xterm",   "screen", "tmux",  "rxvt",    "alacritty", "kitty",  "foot",  "st-",
    "wezterm", "vte",    "gnome", "konsole", "putty",     "mintty", "iterm", "contour",
};

// Terminal types that take the cursor-style control (DECSCUSR) even where
// their description lacks it (tmux and screen under TERM=screen).
constexpr std::string_view kCursorStyleTerminals[] = {"xterm", "screen", "tmux"};
constexpr char kCursorStyle[] = "\x1b[%p1%d q";

// The plain string capabilities, each with the member it fills.
struct NamedCap {
  std::string TerminalCaps::*member;
  const char* name;
};
constexpr NamedCap kStringCaps[] = {
    {&TerminalCaps::clear, "clear"},        {&TerminalCaps::sgr0, "sgr0"},
    {&TerminalCaps::bold, "bold"},          {&TerminalCaps::blink, "blink"},
    {&TerminalCaps::reverse, "rev"},        {&TerminalCaps::underline, "smul"},
    {&TerminalCaps::enterCa, "smcup"},      {&TerminalCaps::exitCa, "rmcup"},
    {&TerminalCaps::hideCursor, "civis"},   {&TerminalCaps::showCursor, "cnorm"},
    {&TerminalCaps::bellCap, "bel"},        {&TerminalCaps::autoMarginsOff, "rmam"},
    {&TerminalCaps::autoMarginsOn, "smam"}, {&TerminalCaps::scrollUp, "ind"},
    {&TerminalCaps::scrollDown, "ri"},      {&TerminalCaps::cursorLeft, "cub1"},
    {&TerminalCaps::insertLine, "il1"},     {&TerminalCaps::deleteLine, "dl1"},
};

}  // namespace

std::string StringCap(const char* name) {
  const char* v = tigetstr(name);
  return HasCap(v) ? WithoutPadding(v) : std::string();
}

std::string Param1(const std::string& cap, int a) {
  if (cap.empty()) return {};
  return WithoutPadding(tiparm(cap.c_str(), a));
}

std::string Param2(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  return WithoutPadding(tiparm(cap.c_str(), a, b));
}

TerminalCaps ReadTerminalCaps() {
  TerminalCaps caps;
  caps.cup = ParamCap("cup");
  caps.scrollRegion = ParamCap("csr");
  for (const NamedCap& cap : kStringCaps) caps.*cap.member = StringCap(cap.name);
  const char* termEnv = std::getenv("TERM");
  const std::string_view termName = termEnv != nullptr ? termEnv : "";
  caps.setStyle = ParamCap("Ss");
  caps.resetStyle = StringCap("Se");
  if (caps.setStyle.empty()) {
    for (std::string_view prefix : kCursorStyleTerminals)
      if (termName.rfind(prefix, 0) == 0) caps.setStyle = kCursorStyle;
  }
  if (caps.resetStyle.empty()) caps.resetStyle = Param1(caps.setStyle, 0);
  caps.autoMargins = tigetflag("am") > 0;
  caps.pendingWrap = tigetflag("xenl") > 0;

  caps.setFg = ParamCap("setaf");
  caps.setBg = ParamCap("setab");
  if (caps.setFg.empty() || caps.setBg.empty()) {
    // The older capabilities number the colours in the PC's order.
    caps.setFg = ParamCap("setf");
    caps.setBg = ParamCap("setb");
    caps.ansiColours = false;
  }
  caps.colours = tigetnum("colors");
  caps.colour = caps.colours >= 8 && !caps.setFg.empty() && !caps.setBg.empty();

  const char* kmous = tigetstr("kmous");
  caps.mouse = HasCap(kmous) && kmous[0] != '\0';
  caps.titles = HasCap(tigetstr("tsl"));
  for (std::string_view prefix : kXtermFamily)
    if (termName.rfind(prefix, 0) == 0) caps.mouse = caps.titles = true;
  if (termName == "st") caps.mouse = caps.titles = true;

  return caps;
}

TerminalCaps AnsiTerminalCaps() {
  TerminalCaps caps;
  caps.cup = "\x1b[%i%p1%d;%p2%dH";
  caps.clear = "\x1b[H\x1b[2J";
  caps.sgr0 = "\x1b[0m";
  caps.bold = "\x1b[1m";
  caps.blink = "\x1b[5m";
  caps.reverse = "\x1b[7m";
  caps.underline = "\x1b[4m";
  caps.setFg = "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m";
  caps.setBg = "\x1b[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m";
  caps.hideCursor = "\x1b[?25l";
  caps.showCursor = "\x1b[?25h";
  caps.cursorLeft = "\b";
  caps.colours = 16;
  caps.colour = true;
  return caps;
}

}  // namespace canvaro::kit
