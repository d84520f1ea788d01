#pragma once
// The Avatar screen encoder (AVT/0 codes): attribute changes as 0x16 0x01
// and the attribute byte, runs of three or more equal cells as the repeat
// code 0x19, one line per row, ended by CR LF unless it reaches the last
// column.

#include <span>

#include "screenfiles/screen_rows.h"

namespace canvaro::screenfiles {

void EncodeAvatarScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out,
                        const EncodeOptions& options = {});

}  // namespace canvaro::screenfiles
