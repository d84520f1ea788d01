/*
 * A fixed table of strings, first row to last, for a test to hold against what the help window
 * shows.
 */
#pragma once
// The help screen's text as the user reads it, one entry per interior row of
// the help window, written out here independently of the program's own copy.

namespace canvaro::test {

// Sizes the table below: a 24th entry would not compile, while a missing one would leave a null
// pointer at the end, so this number and the rows change together.
inline constexpr int kHelpRowCount = 23;
// Entry i is interior row i + 1; the empty second entry is the blank row under the title. Leading
// spaces belong to the text, but no entry is padded on the right, so a comparison has to leave out
// the trailing spaces of a screen row.
inline constexpr const char* kExpectedHelp[kHelpRowCount] = {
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

}  // namespace canvaro::test
