#pragma once
// The screen's record dialog (Alt-T): shows and edits the title, author and
// group of the screen's SAUCE record, its comment lines, the iCE flag, the
// picture's rows and whether the record is left out of saved files.

namespace canvaro::core {
class Editor;
}

namespace canvaro::dialogs {

// A list of the record's fields; Enter on a text edits it on the top
// screen row, Enter on a flag switches it, and "Keep the changes" puts them
// on the screen (Esc leaves everything as it was). A record the user adds
// is a new one dated today. An emptied comment line is taken out. Rows
// (23..999) grows the picture by blank rows at the bottom or cuts rows
// there, asking "Cut rows N to M? (Y/N)" first when they show anything.
void ScreenRecordDialog(core::Editor& editor);

}  // namespace canvaro::dialogs
