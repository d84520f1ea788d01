#pragma once
// Recordings for the web in asciicast version 2, the format every
// asciinema player reads: a header line (a JSON object with the terminal's
// size, the title and the colour theme), then one line per frame, a JSON
// array of the seconds since the start, "o" and the text the terminal was
// sent.

#include <string>
#include <string_view>

#include "screenfiles/line_speed.h"

namespace canvaro::screenfiles {

// The header of an 80 x 25 recording: its title (UTF-8; none when empty),
// and a theme of the 16 VGA colours in ANSI order (black, red, green,
// yellow, blue, magenta, cyan, white, then the bright ones), grey text on
// black. Ends with a line end.
std::string CastHeader(std::string_view title);
// One frame's line: its time and its text (UTF-8). Ends with a line end.
std::string CastFrame(LineTime time, std::string_view text);
// The text as a JSON string, quotes included: quote, backslash and every
// control character escaped (ESC as \u001b).
std::string JsonString(std::string_view text);

}  // namespace canvaro::screenfiles
