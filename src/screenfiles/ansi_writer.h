#pragma once
// The ANSI screen encoder: rows of cells become text lines with Select
// Graphic Rendition sequences only where the colour of the next character
// must change. The subset written is ESC [H, ESC [2J, ESC [?33h (iCE
// colours) and SGR with the parameters 0, 1, 5, 30..37 and 40..47; never
// any cursor positioning, end byte or final reset.
//
// The UTF-8 form is the same ANSI text for today's terminals: each
// character as its code page 437 glyph in UTF-8, each row ended by a reset
// and CR LF whatever its width, and under iCE colours a bright background
// as SGR 100..107.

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
// to the new one; empty when they are equal. Bit 7 is blink (SGR 5), or
// with `brightBackgrounds` the bright half of the background (SGR 100..107).
std::string AnsiAttrChange(std::uint8_t oldAttr, std::uint8_t newAttr, bool brightBackgrounds = false);

// A complete SGR sequence that resets and sets both colours: a foreground
// above 7 means intensity, a background above 7 means blink.
std::string AnsiAttrFull(int foreground, int background);

// The attribute the writers believe a terminal has at the start of a file.
inline constexpr std::uint8_t kAnsiStartAttr = 0x03;

// How the characters of cells are put into ANSI text.
enum class AnsiText {
  Bytes,          // each character byte unchanged
  PascalLiteral,  // an apostrophe twice, so that it stands for itself
                  // inside a program-source string literal
  Utf8,           // each character as its glyph in UTF-8; under iCE colours
                  // bit 7 as a bright background
};

struct AnsiCellForm {
  EncodeOptions options;
  AnsiText text = AnsiText::Bytes;
};

// Appends the ANSI text of cells to `pending`, changing the attribute from
// `remembered` on (and updating it). Whenever the pending text has grown
// past `flushAbove` bytes after a cell, it is passed to `flush` and cleared.
void EncodeAnsiCells(std::span<const kit::Cell> cells, const AnsiCellForm& form, std::uint8_t& remembered,
                     std::size_t flushAbove, std::string& pending,
                     const std::function<void(const std::string&)>& flush);

// ESC [?33h: the terminal shows bit 7 as a bright background (iCE colours).
std::string IceColoursOn();

// The ANSI screen: the start sequence (and ESC [?33h under iCE colours),
// then one line per row, ended by CR LF unless it reaches the last column.
void EncodeAnsiScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out,
                      const EncodeOptions& options = {});

// The UTF-8 form: the start sequence, then each row from the attribute it
// believes the terminal has (its reset colours, 7, except for the first
// row after the clear-screen start, which sets 3), ended by ESC [0m and
// CR LF. No record, no byte-order mark.
void EncodeUtf8AnsiScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out,
                          const EncodeOptions& options = {});
std::string EncodeUtf8AnsiScreen(std::span<const CellRow> rows, StartAction start, const EncodeOptions& options = {});

}  // namespace canvaro::screenfiles
