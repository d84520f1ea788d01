#pragma once
// The plain-text screen encoder: characters only, trailing spaces removed
// whatever their colour, one CR LF-ended line per row.

#include <span>

#include "screenfiles/screen_rows.h"

namespace canvaro::screenfiles {

void EncodeTextScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out);

}  // namespace canvaro::screenfiles
