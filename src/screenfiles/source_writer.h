#pragma once
// The program-source screen encoder: a Pascal procedure DoBanner that
// replays the screen as ANSI text through the display routines AvStr and
// AvStrLn, which the including program provides.

#include <span>

#include "screenfiles/screen_rows.h"

namespace canvaro::screenfiles {

void EncodeSourceScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out);

}  // namespace canvaro::screenfiles
