#pragma once
// PC key words as the kit delivers them: the character in the low byte; for
// an extended key 0 there and the BIOS scan code in the high byte.

#include <array>
#include <cstddef>
#include <cstdint>

namespace canvaro::kit {

using KeyWord = std::uint16_t;

constexpr KeyWord ExtendedKey(std::uint8_t scan) { return static_cast<KeyWord>(scan << 8); }
constexpr std::uint8_t KeyChar(KeyWord k) { return static_cast<std::uint8_t>(k & 0xFF); }
constexpr std::uint8_t KeyScan(KeyWord k) { return static_cast<std::uint8_t>(k >> 8); }

// A character that came as text (typed or pasted as UTF-8) is always that
// character, never a key: one whose code page 437 byte is a control key's
// too (below 32, or 0x7F: the glyphs of ♪, ←, ◘ ...) carries this mark in
// the high byte, which no key of the keyboard has; any other comes as the
// plain key word of its byte.
inline constexpr std::uint8_t kTextMark = 0xFF;
constexpr bool IsControlByte(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }
constexpr KeyWord TextChar(std::uint8_t byte) {
  return IsControlByte(byte) ? static_cast<KeyWord>(kTextMark << 8 | byte) : byte;
}
// Whether the key word is a character that came as text with the mark.
constexpr bool IsMarkedText(KeyWord k) { return KeyScan(k) == kTextMark && IsControlByte(KeyChar(k)); }
static_assert(TextChar(0x0D) != 0x000D && KeyChar(TextChar(0x0D)) == 0x0D && IsMarkedText(TextChar(0x0D)));
static_assert(TextChar('a') == 'a' && TextChar(0x82) == 0x82 && !IsMarkedText(TextChar(0x82)));

namespace key {
inline constexpr KeyWord kBackspace = 0x0008;
inline constexpr KeyWord kTab = 0x0009;
inline constexpr KeyWord kEnter = 0x000D;
inline constexpr KeyWord kEsc = 0x001B;
inline constexpr KeyWord kSpace = 0x0020;
inline constexpr KeyWord kDelChar = 0x007F;
inline constexpr KeyWord kAltBackspace = 0x0E00;
inline constexpr KeyWord kShiftTab = 0x0F00;
inline constexpr KeyWord kHome = 0x4700;
inline constexpr KeyWord kUp = 0x4800;
inline constexpr KeyWord kPgUp = 0x4900;
inline constexpr KeyWord kLeft = 0x4B00;
inline constexpr KeyWord kRight = 0x4D00;
inline constexpr KeyWord kEnd = 0x4F00;
inline constexpr KeyWord kDown = 0x5000;
inline constexpr KeyWord kPgDn = 0x5100;
inline constexpr KeyWord kIns = 0x5200;
inline constexpr KeyWord kDel = 0x5300;
inline constexpr KeyWord kCtrlLeft = 0x7300;
inline constexpr KeyWord kCtrlRight = 0x7400;
inline constexpr KeyWord kCtrlEnd = 0x7500;
inline constexpr KeyWord kCtrlPgDn = 0x7600;
inline constexpr KeyWord kCtrlHome = 0x7700;
inline constexpr KeyWord kCtrlPgUp = 0x8400;
inline constexpr KeyWord kF11 = 0x8500;
inline constexpr KeyWord kF12 = 0x8600;
inline constexpr KeyWord kAltPgUp = 0x9900;
inline constexpr KeyWord kAltPgDn = 0xA100;
inline constexpr KeyWord kMouseLeft = 0xEF00;
inline constexpr KeyWord kMouseRight = 0xEE00;
// The mouse wheel turned up (away from the user) or down; like the buttons
// they come with the pointer's position.
inline constexpr KeyWord kMouseWheelUp = 0xED00;
inline constexpr KeyWord kMouseWheelDown = 0xEC00;

// F1..F10 (n = 1..10), with Shift, Ctrl and Alt.
constexpr KeyWord F(int n) { return ExtendedKey(static_cast<std::uint8_t>(0x3A + n)); }
constexpr KeyWord ShiftF(int n) { return ExtendedKey(static_cast<std::uint8_t>(0x53 + n)); }
constexpr KeyWord CtrlF(int n) { return ExtendedKey(static_cast<std::uint8_t>(0x5D + n)); }
constexpr KeyWord AltF(int n) { return ExtendedKey(static_cast<std::uint8_t>(0x67 + n)); }

// Scan codes of the letter keys 'A'..'Z' on the PC keyboard.
inline constexpr std::array<std::uint8_t, 26> kLetterScan{
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
};
static_assert(kLetterScan['Q' - 'A'] == 0x10 && kLetterScan['P' - 'A'] == 0x19);
static_assert(kLetterScan['A' - 'A'] == 0x1E && kLetterScan['L' - 'A'] == 0x26);
static_assert(kLetterScan['Z' - 'A'] == 0x2C && kLetterScan['M' - 'A'] == 0x32);

// Alt+letter: the PC keyboard's scan codes ('A'..'Z', either case); 0 for
// anything that is not a letter.
constexpr KeyWord Alt(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return ExtendedKey(kLetterScan[static_cast<std::size_t>(letter - 'A')]);
}
// Alt+digit '1'..'9', '0': scan codes 0x78..0x81.
constexpr KeyWord AltDigit(char digit) {
  if (digit == '0') return ExtendedKey(0x81);
  if (digit < '1' || digit > '9') return 0;
  return ExtendedKey(static_cast<std::uint8_t>(0x78 + (digit - '1')));
}
// Ctrl+letter: the control character ('A' gives 0x0001).
constexpr KeyWord Ctrl(char letter) { return static_cast<KeyWord>((letter & 0x1F)); }
}  // namespace key

}  // namespace canvaro::kit
