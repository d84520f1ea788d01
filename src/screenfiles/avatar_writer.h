#pragma once
// The Avatar screen encoder (AVT/0 codes): attribute changes as 0x16 0x01
// and the attribute byte, runs of three or more equal cells as the repeat
// code 0x19, one line per row, ended by CR LF unless it reaches the last
// column. A single cell holding TAB, FF, 0x16, 0x19, ESC or the backquote is
// written as a repeat of one, so that it is stored, not acted on, when the
// file is loaded.

#include <span>

#include "screenfiles/screen_rows.h"

namespace canvaro::screenfiles {

void EncodeAvatarScreen(std::span<const CellRow> rows, StartAction start, const ByteSink& out,
                        const EncodeOptions& options = {});

}  // namespace canvaro::screenfiles
