#pragma once
// The binary screen encoder: every cell as its character byte and its
// attribute byte, row by row, with nothing before, between or after (the
// raw screen format other ANSI tools read).

#include <span>

#include "screenfiles/screen_rows.h"

namespace canvaro::screenfiles {

void EncodeBinaryScreen(std::span<const CellRow> rows, const ByteSink& out);

}  // namespace canvaro::screenfiles
