#pragma once
// The questions asked when a file opened has recovery files: which of them
// to recover, and whether to open a file another Canvaro is editing.

#include <string>
#include <string_view>
#include <vector>

namespace canvaro::kit {
class Kit;
}

namespace canvaro::dialogs {

enum class RecoveryAnswer { Recover, Open, Delete };

struct RecoveryChoice {
  RecoveryAnswer answer = RecoveryAnswer::Open;
  int item = 0;  // the chosen entry, from 0
};

// One recovery file in the list.
struct RecoveryEntry {
  std::string when;      // its date and time
  std::string name;      // the last part of its name
  bool olderThanFile = false;
};

// Names are the file system's bytes (the last part of a path); they show as
// the title row shows names, one cell to a character and shortened in the
// middle where the line has no room for the whole name, so that every line
// of the boxes fits whatever the names' length.

// Lists the recovery files of `fileName` (newest first) in a box over the
// screen, the first highlighted, with one line for each key below the text:
// R (or Enter) recovers the highlighted one, D deletes it, O opens the file
// as it is and keeps them; Esc does O. When the file does not exist only R
// and D are offered (Esc leaves the picture blank and keeps them). A box
// the kit cannot create answers Open.
RecoveryChoice AskRecovery(kit::Kit& kit, std::string_view fileName, const std::vector<RecoveryEntry>& entries,
                           bool fileExists);

// Says "NAME is being edited by another Canvaro (process 1234)", with O
// open anyway and Q quit; true for O. Esc is Q; other keys beep. A box the
// kit cannot create answers Q.
bool AskOpenAnyway(kit::Kit& kit, std::string_view fileName, long processId);

}  // namespace canvaro::dialogs
