#pragma once
// Commands that rewrite a marked area of the edit area in one stroke, copy
// and move with a dragged ghost, and the double image.

namespace canvaro::core {
class Editor;
}

namespace canvaro::areas {

// Copy (move = false) or move (move = true) a marked area: the user drags a
// reverse-video ghost of it and drops it with Enter, or leaves with Esc and
// every cell comes back as it was.
void CopyOrMoveArea(core::Editor& editor, bool move);
inline void CopyArea(core::Editor& editor) { CopyOrMoveArea(editor, false); }
inline void MoveArea(core::Editor& editor) { CopyOrMoveArea(editor, true); }

// Blanks a marked area in the current attribute after "[ Clear Area ]".
void ClearArea(core::Editor& editor);
// Recolours a marked area with an attribute from the colour picker.
void FillArea(core::Editor& editor);
// Draws a box frame along the edges of a marked area.
void FrameArea(core::Editor& editor);
// Enlarges the upper-left 40 x 12 cells to fill the edit area.
void DoubleImage(core::Editor& editor);

}  // namespace canvaro::areas
