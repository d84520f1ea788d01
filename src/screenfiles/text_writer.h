#pragma once
// The plain-text screen encoder: characters only, trailing spaces removed
// whatever their colour, one line per row, ended by CR LF unless it
// reaches the last column.

#include <span>

#include "screenfiles/screen_rows.h"

namespace canvaro::screenfiles {

void EncodeTextScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out);

}  // namespace canvaro::screenfiles
