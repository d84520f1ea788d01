#pragma once
// The program-source screen encoder: a Pascal procedure DoBanner that
// replays the screen as ANSI text through the display routines AvStr and
// AvStrLn, which the including program provides. A row that reaches the
// last column ends with AvStr: the terminal has already moved to the next
// row, and a line end would leave an empty one.

#include <span>

#include "screenfiles/screen_rows.h"

namespace canvaro::screenfiles {

void EncodeSourceScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out,
                        const EncodeOptions& options = {});

}  // namespace canvaro::screenfiles
