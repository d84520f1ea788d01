#pragma once
// The ANSI screen encoder: rows of cells become text lines with Select
// Graphic Rendition sequences only where the colour of the next character
// must change. The subset written is ESC [H, ESC [2J and SGR with the
// parameters 0, 1, 5, 30..37 and 40..47; never any cursor positioning, end
// byte or final reset.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "screenfiles/screen_rows.h"

namespace canvaro::screenfiles {

// The ANSI colour digit of a PC colour number (taken modulo 8).
std::string AnsiColourDigit(int colour);

// The shortest SGR sequence that takes the terminal from the old attribute
// to the new one; empty when they are equal.
std::string AnsiAttrChange(std::uint8_t oldAttr, std::uint8_t newAttr);

// A complete SGR sequence that resets and sets both colours: a foreground
// above 7 means intensity, a background above 7 means blink.
std::string AnsiAttrFull(int foreground, int background);

// The attribute the writers believe a terminal has at the start of a file.
inline constexpr std::uint8_t kAnsiStartAttr = 0x03;

// Appends the ANSI text of cells to `pending`, changing the attribute from
// `remembered` on (and updating it). Whenever the pending text has grown
// past `flushAbove` bytes after a cell, it is passed to `flush` and cleared.
// With `doubleApostrophes` an apostrophe is appended twice, so that it
// stands for itself inside a program-source string literal.
void EncodeAnsiCells(std::span<const kit::Cell> cells, std::uint8_t& remembered, std::size_t flushAbove,
                     bool doubleApostrophes, std::string& pending,
                     const std::function<void(const std::string&)>& flush);

// The ANSI screen: the start sequence, then one CR LF-ended line per row.
void EncodeAnsiScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out);

}  // namespace canvaro::screenfiles
