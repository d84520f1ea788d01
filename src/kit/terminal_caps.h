#pragma once
// The terminal's capabilities, read from its terminfo entry through
// ncurses' terminfo layer (setupterm, tigetstr, tiparm): the control
// sequences the backend sends, and what the terminal can do. Only this
// header's source knows terminfo; everything else sees plain strings.

#include <string>

namespace canvaro::kit {

struct TerminalCaps {
  std::string cup, clear, sgr0, bold, blink, reverse, underline, setFg, setBg;
  std::string enterCa, exitCa, hideCursor, showCursor, bellCap, setStyle, resetStyle;
  std::string autoMarginsOff, autoMarginsOn;
  std::string scrollUp, scrollDown;  // the whole terminal one row up or down
  // The rows between two margins (csr, 0-based top and bottom) scroll
  // instead of the whole terminal; rows inserted and deleted at the cursor
  // (il1, dl1), which push the rows below it down or pull them up.
  std::string scrollRegion, insertLine, deleteLine;
  std::string cursorLeft;            // one column left (cub1)
  bool ansiColours = true;           // setaf/setab rather than setf/setb
  bool pendingWrap = true;           // the last column does not scroll at once
  bool autoMargins = true;
  int colours = 0;
  bool colour = false;
  bool mouse = false;
  bool titles = false;  // the terminal takes OSC 2 and the title stack
};

// The capabilities of the terminal description in effect (setupterm has
// run), with the controls the terminal families of $TERM take even where
// their descriptions leave them out.
TerminalCaps ReadTerminalCaps();

// The controls every ANSI terminal of today takes, whatever its
// description (xterm, tmux, the Linux console, the players of terminal
// recordings): cursor addressing, SGR 30..37 and 90..97 for the 16
// foreground colours, 40..47 and 100..107 for the backgrounds (the bright
// ones under iCE colours), 5 for blink, and a wrap held at the last column.
// For output that is not the program's own terminal.
TerminalCaps AnsiTerminalCaps();

// A string capability, empty when the terminal lacks it.
std::string StringCap(const char* name);

// A parameterised capability with its arguments, without padding; empty
// when the capability is.
std::string Param1(const std::string& cap, int a);
std::string Param2(const std::string& cap, int a, int b);

}  // namespace canvaro::kit
