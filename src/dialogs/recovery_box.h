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

// Lists the recovery files of `fileName` (one text each, newest first) in a
// box over the screen, the first highlighted: R (or Enter) recovers the
// highlighted one, D deletes it, O opens the file as it is and keeps them;
// Esc does O. When the file does not exist only R and D are offered (Esc
// leaves the picture blank and keeps them). A box the kit cannot create
// answers Open.
RecoveryChoice AskRecovery(kit::Kit& kit, std::string_view fileName, const std::vector<std::string>& items,
                           bool fileExists);

// Shows `text` ("NAME is being edited by another Canvaro (process 1234)")
// with O open anyway and Q quit; true for O. Esc is Q; other keys beep. A box
// the kit cannot create answers Q.
bool AskOpenAnyway(kit::Kit& kit, std::string_view text);

}  // namespace canvaro::dialogs
