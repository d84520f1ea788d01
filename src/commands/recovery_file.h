#pragma once
// The recovery file: the unsaved picture kept on disk while the user works,
// so that nothing but the last second or so is lost whatever ends the
// program (a kill, a crash, a power cut). It is the binary screen form
// (every cell exactly, the iCE flag and the record), written beside the
// current file as NAME.save, or the first of NAME.save.1, NAME.save.2 ...
// that no other file takes, mode 0600; in the current directory when the
// file's own takes no file. A current name that is a mask (or none) gives
// "untitled"; a last part too long for the suffixes is shortened as the
// temporary name of a save is, and a directory too long for any name
// leaves untitled.save in the current directory.
//
// The session owns its recovery name through a lock file beside it
// (NAME.save.lock, see platform::SessionLock) from the moment the file is
// opened, so that a second Canvaro on the same file finds it taken.
//
// RecoveryKeeper keeps the file current: a write is due 1 s after the first
// change the file does not hold yet, or after 50 changing commands, and is
// done at the first moment no key is waiting, at most once a second. The
// edit loop only takes a snapshot of the picture; encoding, flushing and the
// atomic replace run on a worker thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/cell.h"
#include "kit/kit.h"
#include "platform/background_worker.h"
#include "platform/dos.h"
#include "platform/session_lock.h"
#include "screenfiles/sauce.h"

namespace canvaro::core {
class Editor;
}

namespace canvaro::commands {

inline constexpr char kRecoverySuffix[] = ".save";
inline constexpr char kLockSuffix[] = ".lock";
inline constexpr char kUntitled[] = "untitled";
// How many numbered names are tried in one directory.
inline constexpr int kRecoveryAttempts = 1000;

// A directory recovery files of a file may lie in, with the name they
// start with there (the file's last part, or "untitled").
struct RecoveryPlace {
  std::string directory;  // with its trailing "/"
  std::string stem;
  friend bool operator==(const RecoveryPlace&, const RecoveryPlace&) = default;
};

// The places of the file's recovery files, in the order they are tried: the
// file's own directory, then the current one (when it is another).
std::vector<RecoveryPlace> RecoveryPlaces(platform::Dos& dos, const std::string& currentFileName);
// The n-th recovery name of a place: STEM.save, then STEM.save.n.
std::string RecoveryPath(const RecoveryPlace& place, int n);
// The number of a directory entry that is one of the stem's recovery names
// (0 for STEM.save), or nothing.
std::optional<int> RecoveryNumber(std::string_view entry, std::string_view stem);
// The lock file of a recovery file.
std::string LockPathOf(const std::string& recoveryPath);

// The picture as a recovery file holds it.
struct RecoverySnapshot {
  std::vector<kit::Cell> cells;  // every row of the picture, 80 cells a row
  bool iceColours = false;
  std::optional<screenfiles::SauceRecord> sauce;
};

// Writes the snapshot as a binary screen in place of `path` (never
// following a link there), mode 0600, and makes it the file a signal that
// ends the program names on standard error. The failure, if any.
std::optional<platform::Failure> WriteRecoverySnapshot(platform::Dos& dos, const std::string& path,
                                                       const RecoverySnapshot& snapshot);

// Where a recovery file went on the way out, or why it could not be written.
struct RecoveryResult {
  std::optional<std::string> file;
  platform::Failure failure;
};

// The line standard error is given once the terminal is back, after a
// termination or hang-up.
std::string RecoveryNote(const RecoveryResult& result);
// The line standard error is given when a signal ends the editor at once.
std::string RecoveryEndNote(const std::string& file);

class RecoveryKeeper final : public kit::IdleTask {
 public:
  // `workerDos` is used by the worker thread alone (and by the keeper while
  // the worker is idle); it must outlive the keeper.
  RecoveryKeeper(core::Editor& editor, platform::Dos& workerDos);
  // Waits for the worker. The lock goes; the recovery file stays.
  ~RecoveryKeeper() override;
  RecoveryKeeper(const RecoveryKeeper&) = delete;
  RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

  // After start-up and after each command of the edit loop: follows the
  // current file name (the session's recovery name moves with it: the new
  // one is taken and written, then the old one removed), counts the change,
  // removes the recovery file when nothing is unsaved any more (saved
  // whole, undone to the saved state, loaded over), and tells on the title
  // row, once, a write that failed.
  void Update();

  // The recovery file the user chose to recover from becomes the session's
  // own (its lock taken); the picture it holds is what the file holds. False
  // when its lock cannot be had.
  bool AdoptRecoveryFile(const std::string& path);

  // The session's recovery file name (whether or not written yet), or
  // nothing when no name could be taken.
  std::optional<std::string> Path() const;
  // Whether the session's recovery file is on disk.
  bool Written() const { return fileThere_; }
  // How many writes of the recovery file succeeded so far.
  std::uint64_t WritesDone() const { return writesDone_; }

  // ---- Waiting for a key ----
  int IdleWaitMs() override;
  void OnIdle() override;

  // Before the terminal goes to a shell: an unsaved picture the file does
  // not hold yet is written now, and the worker waited for.
  void WriteNow();
  // A termination or hang-up: the worker waited for, the picture as the
  // last finished command left it written (to the session's file, else to
  // the first free name created afresh), and where it went.
  RecoveryResult WriteFinal();
  // A clean exit (nothing unsaved, or the user answered to lose it): the
  // recovery file and the lock file are removed.
  void EndCleanly();
  // An end the user did not ask for (a termination, a hang-up, a box the
  // kit could not create): when the picture as the last finished command
  // left it has unsaved changes it is written (WriteFinal), and where it
  // went is returned; else the session ends as a clean exit does, and
  // nothing is written.
  std::optional<RecoveryResult> EndWithoutAsking();
  // Waits until the worker has nothing left to do.
  void WaitForWorker();

 private:
  struct Shared;
  struct Slot {
    std::string path;
    platform::SessionLock lock;
  };

  bool Pending() const;
  bool Due(std::uint64_t now) const;
  RecoverySnapshot Snapshot() const;
  void PostWrite();
  void PostRemove();
  void CollectResult();
  void TellFailure();
  // Takes the first free recovery name of the current file.
  bool ClaimFreeSlot();
  // The session's name for the current file, the old one given up.
  void Follow();

  core::Editor& editor_;
  platform::Dos& dos_;
  std::shared_ptr<Shared> shared_;
  std::optional<Slot> slot_;
  // Why no recovery name could be taken (the last directory's refusal).
  platform::Failure claimFailure_{platform::dos_error::kAccessDenied, 0, false};
  std::string slotName_;  // the current file name the slot was taken for
  bool followed_ = false;
  bool fileThere_ = false;
  bool adopt_ = false;                // the next state is what the file holds
  std::optional<std::uint64_t> heldId_;  // the state the file holds
  std::uint64_t seenId_ = 0;             // the state after the last command
  bool unsaved_ = false;
  std::optional<std::uint64_t> firstChangeMs_;  // the first change not held
  int changes_ = 0;                             // changing commands not held
  std::optional<std::uint64_t> lastWriteMs_;
  // The write under way.
  bool inFlight_ = false;
  std::uint64_t postedId_ = 0;
  std::optional<std::uint64_t> postedFirstChangeMs_;
  int postedChanges_ = 0;
  // A failure to tell on the title row, and whether it has been told.
  std::optional<std::string> failureText_;
  bool failureTold_ = false;
  std::uint64_t writesDone_ = 0;
  platform::BackgroundWorker worker_;  // last: it ends first
};

}  // namespace canvaro::commands
