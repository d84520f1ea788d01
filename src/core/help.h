#pragma once
// The help screen: the list of command keys over the whole screen until
// one key is pressed.

#include <array>
#include <string_view>

namespace canvaro::core {

class Editor;

// The help text, one row per interior row of the help window: the heading,
// an empty row, then the keys in two columns (key names from columns 2 and
// 41, descriptions from columns 10 and 53).
inline constexpr int kHelpRows = 23;
inline constexpr std::array<std::string_view, kHelpRows> kHelpText = {
    "                          Command Keys for Canvaro",
    "",
    " Alt-A   Colour/attribute select        Ctl F1-F5   Select character sets",
    " Alt-B   Blinking toggle                Alt F1-F10  Select character sets",
    " Alt-C   Copy area                      F1-F10      Enter special character",
    " Alt-D   Drawing mode                   Alt-1..0    Enter special character",
    " Alt-E   Enclose in frame               Alt-T       Screen title and author",
    " Alt-F   Attribute Fill area            Ctl PgUp    First row of picture",
    " Alt-G   Get extended character set     Ctl PgDn    Last row of picture",
    " Alt-H   This Help                      Wheel       Scroll the view",
    " Alt-I   Intensity toggle               Home        Beginning of line",
    " Alt-J   Jump to Dos                    End         End of line",
    " Alt-L   Load screen                    PgUp        Top of screen",
    " Alt-M   Move area                      PgDn        Bottom of screen",
    " Alt-P   Pick Special BBS Code          Arrow keys  Move cursor",
    " Alt-R   Reverse attribute              Alt-K       Play as a caller sees it",
    " Alt-S   Save screen area               Del         Delete character",
    " Alt-U   Colour Under cursor            Ins         Toggle insert mode",
    " Alt-V   Insert line                    Alt-BkSp    Undo",
    " Alt-W   Double image                   F11         Undo",
    " Alt-X   Exit                           F12         Redo",
    " Alt-Y   Delete line",
    " Alt-Z   Zap/clear area",
};

// Shows the help window and waits for one key press (a mouse click does
// not close it); the key is not passed on. The screen it covered comes back
// unchanged.
void ShowHelp(Editor& editor);

}  // namespace canvaro::core
