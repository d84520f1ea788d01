#pragma once
// The command codes a key press, a mouse click or a fast-menu choice
// becomes. Code 0 does nothing; no code outside this list is produced or
// acted on.

#include <cstdint>

#include "kit/command_processor.h"

namespace canvaro::core::command {

// The codes the kit's widgets give a meaning to are the kit's own.
inline constexpr std::uint8_t kNone = kit::cmd::kNone;
inline constexpr std::uint8_t kTypedChar = kit::cmd::kChar;          // the key's character at the cursor
inline constexpr std::uint8_t kEnter = kit::cmd::kSelect;            // column 1 of the next row
inline constexpr std::uint8_t kFastMenu = kit::cmd::kQuit;           // Esc, right mouse button
inline constexpr std::uint8_t kMouseClick = kit::cmd::kMouseSelect;  // left mouse button: cursor to the cell
inline constexpr std::uint8_t kHome = kit::cmd::kHome;
inline constexpr std::uint8_t kEnd = kit::cmd::kEnd;
inline constexpr std::uint8_t kLeft = kit::cmd::kLeft;
inline constexpr std::uint8_t kRight = kit::cmd::kRight;
inline constexpr std::uint8_t kUp = kit::cmd::kUp;
inline constexpr std::uint8_t kDown = kit::cmd::kDown;
inline constexpr std::uint8_t kPgUp = kit::cmd::kPgUp;
inline constexpr std::uint8_t kPgDn = kit::cmd::kPgDn;
inline constexpr std::uint8_t kBackspace = 24;
inline constexpr std::uint8_t kDeleteChar = 25;
inline constexpr std::uint8_t kTypingMode = 30;    // Ins: insert or overwrite
inline constexpr std::uint8_t kHelp = 31;
inline constexpr std::uint8_t kTab = 32;
inline constexpr std::uint8_t kShiftTab = 33;
inline constexpr std::uint8_t kExit = 47;
inline constexpr std::uint8_t kSave = 113;
inline constexpr std::uint8_t kPickColour = 201;
inline constexpr std::uint8_t kColourUnderCursor = 202;
inline constexpr std::uint8_t kSwitchBlink = 203;
inline constexpr std::uint8_t kLoad = 204;
inline constexpr std::uint8_t kClearArea = 205;
inline constexpr std::uint8_t kFillArea = 206;
inline constexpr std::uint8_t kMoveArea = 207;
inline constexpr std::uint8_t kCopyArea = 208;
inline constexpr std::uint8_t kReverse = 209;
inline constexpr std::uint8_t kShell = 210;
inline constexpr std::uint8_t kSetCharFirst = 211;  // F1..F10: character 1..10 of the set
inline constexpr std::uint8_t kSetCharLast = 220;
inline constexpr std::uint8_t kChooseSetFirst = 221;  // Alt-F1..F10, Ctrl-F1..F5: set 1..15
inline constexpr std::uint8_t kChooseSetLast = 235;
inline constexpr std::uint8_t kWheelUp = 237;    // the mouse wheel: the view three rows up
inline constexpr std::uint8_t kWheelDown = 238;  // and three rows down
inline constexpr std::uint8_t kControlCode = 240;
inline constexpr std::uint8_t kSwitchIntensity = 241;
inline constexpr std::uint8_t kCharSetMenu = 242;
inline constexpr std::uint8_t kInsertLine = 243;
inline constexpr std::uint8_t kDeleteLine = 244;
inline constexpr std::uint8_t kDrawingMenu = 245;
inline constexpr std::uint8_t kFrameArea = 246;
inline constexpr std::uint8_t kDoubleImage = 247;
inline constexpr std::uint8_t kUndo = 248;          // Alt-Backspace, F11
inline constexpr std::uint8_t kRedo = 249;          // F12
inline constexpr std::uint8_t kLastArea = 250;      // L, l at the first corner of a marking
inline constexpr std::uint8_t kScreenRecord = 251;  // Alt-T: title, author, group, comments, rows
inline constexpr std::uint8_t kFirstRow = 252;      // Ctrl-PgUp, Alt-PgUp: the picture's first row
inline constexpr std::uint8_t kLastRow = 253;       // Ctrl-PgDn, Alt-PgDn: its last row
inline constexpr std::uint8_t kPlayScreen = 254;    // Alt-K: play as a caller sees it

static_assert(kTypedChar == 1 && kEnter == 3 && kFastMenu == 4 && kMouseClick == 6, "the kit's codes");
static_assert(kHome == 8 && kDown == 13 && kPgUp == 18 && kPgDn == 19, "the kit's cursor codes");
static_assert(kSetCharLast - kSetCharFirst + 1 == 10, "ten characters per set");
static_assert(kChooseSetLast - kChooseSetFirst + 1 == 15, "fifteen character sets");

// One turn of the mouse wheel moves the view this many rows.
inline constexpr int kWheelRows = 3;

}  // namespace canvaro::core::command
