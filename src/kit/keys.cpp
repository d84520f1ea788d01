#include "kit/keys.h"

#include <array>

namespace canvaro::kit::key {

namespace {
// Scan codes of the letter keys 'A'..'Z' on the PC keyboard.
constexpr std::array<std::uint8_t, 26> kLetterScan{
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
};
static_assert(kLetterScan['Q' - 'A'] == 0x10 && kLetterScan['P' - 'A'] == 0x19);
static_assert(kLetterScan['A' - 'A'] == 0x1E && kLetterScan['L' - 'A'] == 0x26);
static_assert(kLetterScan['Z' - 'A'] == 0x2C && kLetterScan['M' - 'A'] == 0x32);
}  // namespace

// Alt+letter; 0 for anything that is not a letter.
KeyWord Alt(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return ExtendedKey(kLetterScan[static_cast<std::size_t>(letter - 'A')]);
}

}  // namespace canvaro::kit::key
