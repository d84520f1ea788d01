#pragma once
// Offering the work of an earlier session back: when a file is opened (on
// the command line or through Alt-L) and recovery files of it are there,
// beside it or in the current directory, that belong to the user and no
// live Canvaro holds, a box asks before the picture changes: recover one
// (its picture becomes the current one, unsaved, one undo step after the
// load of the file), open the file as it is and keep them, or delete one
// and open the file. A name another live Canvaro holds is asked about
// first (open anyway, or quit). Recovery files of other users are not
// offered; the title row says whose they are.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/session_lock.h"

namespace canvaro::core {
class Editor;
}

namespace canvaro::commands {

class RecoveryKeeper;

// One recovery file offered.
struct RecoveryCandidate {
  std::string path;
  std::int64_t modifiedNs = 0;
  bool olderThanFile = false;  // older than the file it belongs to
};

struct RecoveryFindings {
  std::vector<RecoveryCandidate> offered;  // newest first
  // Another live Canvaro holds one of the file's recovery names.
  std::optional<platform::LockHolder> editedBy;
  std::vector<std::string> otherOwners;  // users whose files were left alone
};

// Looks in every place of the file's recovery files, leaving out `own`
// (the session's own recovery name). On the way it deals with what killed
// sessions of the user's left behind: a new recovery file written whole but
// not yet put in place (the session was flushing it to the disk) takes its
// place; other temporary files of a write and lock files nobody holds go.
RecoveryFindings FindRecoveryFiles(platform::Dos& dos, const std::string& fileName,
                                   const std::optional<std::string>& own);

// What the user chose.
struct RecoveryOffer {
  enum class Decision { Open, Recover, Delete, Quit };
  Decision decision = Decision::Open;
  std::string path;  // the recovery file recovered or deleted
  std::string note;  // for the title row (other users' files)
};

// Asks, when there is anything to ask about; Open otherwise. `keeper` may
// be null (nothing is offered then).
RecoveryOffer OfferRecovery(core::Editor& editor, const RecoveryKeeper* keeper, const std::string& fileName);

// Opens the file `name` as the offer decided: the chosen recovery file
// deleted, the file loaded when it exists, the chosen recovery file's
// picture put over it as a step of its own (and made the session's own
// recovery file). `inCommand`: the caller is the load command, whose step
// the load is; a file read there becomes the current file and counts as
// saved, and a load that failed changes nothing unless a recovery file was
// chosen. At start-up `name` is the current file already.
void OpenAsOffered(core::Editor& editor, RecoveryKeeper* keeper, const std::string& name,
                   const RecoveryOffer& offer, bool inCommand);

}  // namespace canvaro::commands
