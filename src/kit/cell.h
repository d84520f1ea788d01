#pragma once
// Basic value types of the text-window kit: screen cells, colour sets and
// cursor shapes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace canvaro::kit {

// The PC text screen the kit owns ("video memory").
inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;

// One screen cell: a code page 437 character byte and a PC text attribute
// (bits 0-2 foreground, bit 3 intensity, bits 4-6 background, bit 7 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 2);

// Sets `count` cells from `first` on to `cell`. The cell is copied as its
// two bytes, which the compiler stores many cells at a time (std::fill_n of
// the two-byte struct it stores one by one): window clears and repeats are
// the commonest fills.
inline void FillCells(Cell* first, std::size_t count, Cell cell) {
  std::uint16_t bytes;
  std::memcpy(&bytes, &cell, sizeof bytes);
  for (std::size_t i = 0; i < count; ++i) std::memcpy(static_cast<void*>(first + i), &bytes, sizeof bytes);
}

// One colour-set entry: the attribute used on a colour display and the one
// used on a monochrome display.
struct ColourPair {
  std::uint8_t colour = 0x07;
  std::uint8_t mono = 0x07;
};

// A colour set: 31 pairs in the kit's fixed order. Windows, pick lists and
// entry fields are created with one.
inline constexpr int kColourSetSize = 31;
using ColourSet = std::array<ColourPair, kColourSetSize>;

// Positions (0-based) of the pairs the kit itself uses.
enum ColourRole : int {
  kTextColour = 0,        // window text
  kCtrlColour = 1,
  kFrameColour = 2,       // frame characters
  kHeaderColour = 3,      // header, unless the header has its own attribute
  kShadowColour = 4,      // see-through shadow
  kHighlightColour = 5,
  kPromptColour = 6,      // entry-field prompt
  kSelPromptColour = 7,
  kProPromptColour = 8,
  kFieldColour = 9,       // entry field, not being edited
  kSelFieldColour = 10,   // entry field being edited
  kProFieldColour = 11,
  kScrollBarColour = 12,  // scroll-bar track
  kSliderColour = 13,     // scroll-bar slider
  kHotSpotColour = 14,
  kBlockColour = 15,
  kMarkerColour = 16,
  kDelimColour = 17,
  kSelDelimColour = 18,
  kProDelimColour = 19,
  kSelItemColour = 20,    // highlighted pick-list item
  kProItemColour = 21,
  kHighItemColour = 22,
  kAltItemColour = 23,
  kAltSelItemColour = 24,
  kFlexAHelpColour = 25,
  kFlexBHelpColour = 26,
  kFlexCHelpColour = 27,
  kUnselXrefColour = 28,
  kSelXrefColour = 29,
  kMouseColour = 30,      // mouse text pointer
};

enum class CursorShape { Normal, Fat, Block, Hidden, Other };

// Eight frame characters in the kit's order: corners top-left, bottom-left,
// top-right, bottom-right, then edges top, bottom, left, right.
using FrameChars = std::array<std::uint8_t, 8>;
inline constexpr FrameChars kDoubleFrame{0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xCD, 0xBA, 0xBA};
inline constexpr FrameChars kSingleFrame{0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xC4, 0xB3, 0xB3};

}  // namespace canvaro::kit
