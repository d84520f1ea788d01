#pragma once
// The kit's screen as a stream of frames for an ANSI terminal of today
// other than the program's own (standard output, a recording): each frame
// is the cell writer's difference from the frame before, so it holds
// positioned writes of the cells that changed, their code page 437 glyphs
// in UTF-8 and their colours, and the cursor's place.

#include <string>

#include "kit/cell_writer.h"
#include "kit/terminal_caps.h"

namespace canvaro::kit {

class Kit;

class ScreenFrames {
 public:
  // Frames for a terminal of `rows` rows: 25 or more show the whole screen;
  // 24 show screen rows 2..25.
  explicit ScreenFrames(int rows = kScreenHeight);
  ScreenFrames(const ScreenFrames&) = delete;
  ScreenFrames& operator=(const ScreenFrames&) = delete;

  // The bytes that take the terminal from the last frame to the kit's
  // screen as it stands (the terminal cleared and every cell drawn the
  // first time); empty when nothing changed.
  std::string Next(const Kit& kit);
  // The bytes that end the stream on a terminal after the last frame (or
  // that a stream stopped half-way needs): the colours reset, the cursor
  // shown and at column 1 of EndRow. Nothing scrolls.
  std::string End() const;
  // The terminal row (from 1) a stream ends on: the row after the last row
  // of the frame that shows anything (a glyph, or a background other than
  // black), or that last row itself when it is the terminal's last.
  int EndRow() const;
  // The same end with the cursor at column 1 of a terminal row (from 1).
  std::string EndOn(int row) const;

 private:
  TerminalCaps caps_;
  std::string out_;
  CellWriter writer_;
  WantedScreen wanted_;
  int rows_;
};

}  // namespace canvaro::kit
