#include "commands/recovery_file.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#include "commands/save.h"
#include "core/editor.h"
#include "core/history.h"
#include "environment/file_helpers.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/error_text.h"
#include "platform/signal_exit.h"
#include "screenfiles/binary_screen.h"
#include "screenfiles/load.h"

namespace canvaro::commands {

namespace {

namespace dos_error = platform::dos_error;

// The longest ending a recovery name gets: the number and the lock's suffix.
constexpr std::string_view kLongestEnding = ".save.999.lock";
static_assert(kRecoveryAttempts <= 1000, "numbers have at most three digits");
// A stem leaves room for that ending within the length the temporary file
// of a replacement is named after, so that no name made from it is cut.
constexpr std::size_t kMaxStem = platform::kMaxBaseLength - kLongestEnding.size();

constexpr unsigned kRecoveryMode = 0600;

// When a write is due, and how often one may be made.
constexpr std::uint64_t kDueAfterMs = 1000;
constexpr int kDueAfterChanges = 50;
constexpr std::uint64_t kWriteIntervalMs = 1000;
// How often a write under way is looked at while no key comes.
constexpr int kResultPollMs = 20;

constexpr std::string_view kNotSaved = "Recovery file not saved: ";

// Creates `path` exclusively and writes all of `bytes` to the disk; a file
// that could not be written whole is removed again.
std::optional<platform::Failure> WriteNewFile(platform::Dos& dos, const std::string& path,
                                              const std::string& bytes) {
  platform::Handle handle = platform::kNoHandle;
  if (const int err = dos.CreateExclusive(path, handle); err != dos_error::kOk) return dos.FailureFor(err);
  std::size_t put = 0;
  int err = dos.Write(handle, bytes.data(), bytes.size(), put);
  if (err == dos_error::kOk && put != bytes.size()) err = dos_error::kWriteFault;
  if (err == dos_error::kOk) err = dos.SetOpenFileMode(handle, kRecoveryMode);
  if (err == dos_error::kOk) err = dos.Flush(handle);
  platform::Failure failure = dos.FailureFor(err);
  if (err != dos_error::kOk) dos.DeleteOpenFile(path, handle);
  const int closeError = dos.Close(handle);
  if (err == dos_error::kOk && closeError != dos_error::kOk) {
    failure = dos.FailureFor(closeError);
    dos.Delete(path);
    err = closeError;
  }
  if (err != dos_error::kOk) return failure;
  dos.FlushDirectoryOf(path);
  return std::nullopt;
}

// A reason short enough for the title row's message.
std::string ShortReason(const platform::Failure& failure) {
  if (failure.systemError == ENOSPC || failure.systemError == EDQUOT) return "disk full";
  return platform::FailureText(failure);
}

}  // namespace

std::vector<RecoveryPlace> RecoveryPlaces(platform::Dos& dos, const std::string& currentFileName) {
  const std::string full = currentFileName.empty() ? dos.FullPath(kUntitled) : dos.FullPath(currentFileName);
  const NameParts parts = SplitName(full);
  std::string last = parts.name + parts.extension;
  if (last.empty() || screenfiles::HasWildcard(last)) {
    last = kUntitled;
  } else {
    // The spelling on disk, so that the name typed in another case finds
    // the same recovery files.
    last = core::LastPathPart(dos.ResolveName(full));
  }
  const std::string stem = platform::ShortenName(last, kMaxStem);
  const std::string here = environment::WithBackslash(dos.CurrentDirectory());

  std::vector<RecoveryPlace> places;
  auto add = [&](const std::string& directory, const std::string& name) {
    // A directory too long for any name of the stem takes none.
    if (directory.size() + name.size() + kLongestEnding.size() >= platform::kMaxPathLength) return;
    const RecoveryPlace place{directory, name};
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  };
  add(parts.directory, stem);
  add(here, stem);
  if (places.empty()) add(here, kUntitled);
  return places;
}

std::string RecoveryPath(const RecoveryPlace& place, int n) {
  std::string path = place.directory + place.stem + kRecoverySuffix;
  if (n > 0) path += "." + std::to_string(n);
  return path;
}

std::optional<int> RecoveryNumber(std::string_view entry, std::string_view stem) {
  const std::string base = std::string(stem) + kRecoverySuffix;
  if (entry == base) return 0;
  if (!entry.starts_with(base + ".")) return std::nullopt;
  const std::string_view digits = entry.substr(base.size() + 1);
  if (digits.empty() || digits.size() > 3 || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const int n = std::stoi(std::string(digits));
  if (n >= kRecoveryAttempts) return std::nullopt;
  return n;
}

std::string LockPathOf(const std::string& recoveryPath) { return recoveryPath + kLockSuffix; }

std::optional<platform::Failure> WriteRecoverySnapshot(platform::Dos& dos, const std::string& path,
                                                       const RecoverySnapshot& snapshot) {
  const std::string bytes = screenfiles::EncodeBinaryScreenFile(snapshot.cells, snapshot.iceColours, snapshot.sauce);
  platform::AtomicFile file(dos);
  int err = file.Create(path, platform::AtomicOptions{.exactName = true, .mode = kRecoveryMode});
  if (err == dos_error::kOk) {
    file.Write(bytes.data(), bytes.size());
    // Named before the file takes its place: from then on a crash leaves
    // this file (or, in the moment before the rename, the whole new one
    // beside it, which the next start puts in place).
    err = file.Commit([&path] { platform::SignalExit::SetEndNote(RecoveryEndNote(path)); });
  }
  if (err == dos_error::kOk) return std::nullopt;
  return file.LastFailure().dosError != dos_error::kOk ? file.LastFailure() : platform::Failure{err};
}

std::string RecoveryNote(const RecoveryResult& result) {
  if (result.file) return "canvaro: the unsaved picture was written to " + platform::QuoteName(*result.file);
  return "canvaro: the unsaved picture could not be written: " + platform::FailureText(result.failure);
}

std::string RecoveryEndNote(const std::string& file) {
  return "canvaro: the last recovery file is " + platform::QuoteName(file);
}

// What the worker hands back: the outcome of the last write it made.
struct RecoveryKeeper::Shared {
  std::mutex mutex;
  bool done = false;
  std::optional<platform::Failure> failure;
};

RecoveryKeeper::RecoveryKeeper(core::Editor& editor, platform::Dos& workerDos)
    : editor_(editor), dos_(workerDos), shared_(std::make_shared<Shared>()) {}

RecoveryKeeper::~RecoveryKeeper() {
  worker_.Wait();
  if (slot_) slot_->lock.Remove();
}

std::optional<std::string> RecoveryKeeper::Path() const {
  if (!slot_) return std::nullopt;
  return slot_->path;
}

void RecoveryKeeper::WaitForWorker() {
  worker_.Wait();
  CollectResult();
}

bool RecoveryKeeper::Pending() const { return unsaved_ && heldId_ != seenId_; }

bool RecoveryKeeper::Due(std::uint64_t now) const {
  if (!Pending() || inFlight_) return false;
  if (lastWriteMs_ && now < *lastWriteMs_ + kWriteIntervalMs) return false;
  return changes_ >= kDueAfterChanges || (firstChangeMs_ && now >= *firstChangeMs_ + kDueAfterMs);
}

bool RecoveryKeeper::ClaimFreeSlot() {
  for (const RecoveryPlace& place : RecoveryPlaces(editor_.dos, editor_.CurrentFileName())) {
    for (int n = 0; n < kRecoveryAttempts; ++n) {
      const std::string path = RecoveryPath(place, n);
      // Another file takes the name: a recovery file kept from an earlier
      // session, or anything else.
      if (editor_.dos.Inspect(path).exists) continue;
      platform::SessionLock lock;
      platform::Failure failure;
      const platform::SessionLock::Outcome outcome = lock.Acquire(LockPathOf(path), nullptr, &failure);
      if (outcome == platform::SessionLock::Outcome::Failed) {
        claimFailure_ = failure;  // the directory takes no file
        break;
      }
      if (outcome != platform::SessionLock::Outcome::Held) continue;
      if (editor_.dos.Inspect(path).exists) continue;
      slot_ = Slot{path, std::move(lock)};
      return true;
    }
  }
  return false;
}

bool RecoveryKeeper::AdoptRecoveryFile(const std::string& path) {
  WaitForWorker();
  platform::SessionLock lock;
  if (lock.Acquire(LockPathOf(path)) != platform::SessionLock::Outcome::Held) return false;
  if (slot_) {
    if (fileThere_ && slot_->path != path) dos_.DeleteOwnFile(slot_->path);
    slot_->lock.Remove();
  }
  slot_ = Slot{path, std::move(lock)};
  slotName_ = editor_.CurrentFileName();
  followed_ = true;
  fileThere_ = true;
  adopt_ = true;
  platform::SignalExit::SetEndNote(RecoveryEndNote(path));
  return true;
}

void RecoveryKeeper::Follow() {
  WaitForWorker();
  std::optional<Slot> old = std::move(slot_);
  const bool oldThere = fileThere_;
  slot_.reset();
  fileThere_ = false;
  heldId_.reset();
  slotName_ = editor_.CurrentFileName();
  followed_ = true;
  ClaimFreeSlot();
  if (!old) return;
  if (oldThere) {
    // The picture unsaved is in the new file before the old one goes.
    if (editor_.HasUnsavedChanges() && slot_) {
      const std::optional<platform::Failure> failure = WriteRecoverySnapshot(dos_, slot_->path, Snapshot());
      if (!failure) {
        fileThere_ = true;
        heldId_ = editor_.Steps().StateId();
      }
    }
    if (fileThere_ || !editor_.HasUnsavedChanges()) {
      dos_.DeleteOwnFile(old->path);
      if (!fileThere_) platform::SignalExit::SetEndNote("");
    } else {
      // The old file is the only copy of the work: it stays, as the
      // session's own, until a new one could be written.
      if (slot_) slot_->lock.Remove();
      slot_ = std::move(old);
      fileThere_ = true;
      platform::SignalExit::SetEndNote(RecoveryEndNote(slot_->path));
      return;
    }
  }
  old->lock.Remove();
}

void RecoveryKeeper::Update() {
  CollectResult();
  if (!followed_ || editor_.CurrentFileName() != slotName_) Follow();
  const std::uint64_t id = editor_.Steps().StateId();
  unsaved_ = editor_.HasUnsavedChanges();
  if (adopt_) {
    heldId_ = id;
    seenId_ = id;
    adopt_ = false;
  }
  if (id != seenId_) {
    seenId_ = id;
    ++changes_;
    if (!firstChangeMs_) firstChangeMs_ = editor_.clock.NowMs();
  }
  if (!unsaved_) {
    // Nothing is unsaved: the recovery file has nothing to keep.
    firstChangeMs_.reset();
    changes_ = 0;
    heldId_.reset();
    if (fileThere_) PostRemove();
  } else if (heldId_ == id) {
    firstChangeMs_.reset();
    changes_ = 0;
  } else if (!firstChangeMs_) {
    firstChangeMs_ = editor_.clock.NowMs();
  }
  TellFailure();
}

RecoverySnapshot RecoveryKeeper::Snapshot() const {
  RecoverySnapshot snapshot;
  // Inside a command the picture may be half changed (an area being
  // dragged): the state before the command is the finished one.
  if (const core::ScreenState* before = editor_.InCommand() ? editor_.Steps().Before() : nullptr) {
    snapshot.cells = editor_.PictureCellsBeforeCommand();
    snapshot.iceColours = before->record.iceColours;
    snapshot.sauce = before->record.sauce;
  } else {
    snapshot.cells = editor_.PictureCells();
    snapshot.iceColours = editor_.IceColours();
    snapshot.sauce = editor_.Sauce();
  }
  return snapshot;
}

void RecoveryKeeper::PostWrite() {
  inFlight_ = true;
  postedId_ = seenId_;
  postedFirstChangeMs_ = firstChangeMs_;
  postedChanges_ = changes_;
  firstChangeMs_.reset();
  changes_ = 0;
  lastWriteMs_ = editor_.clock.NowMs();
  worker_.Post([shared = shared_, &dos = dos_, path = slot_->path, snapshot = Snapshot()] {
    std::optional<platform::Failure> failure = WriteRecoverySnapshot(dos, path, snapshot);
    // A first write that failed at the last step names no file.
    if (failure && !dos.Inspect(path).exists) platform::SignalExit::SetEndNote("");
    const std::lock_guard<std::mutex> lock(shared->mutex);
    shared->done = true;
    shared->failure = std::move(failure);
  });
}

void RecoveryKeeper::PostRemove() {
  fileThere_ = false;
  worker_.Post([&dos = dos_, path = slot_->path] {
    dos.DeleteOwnFile(path);
    platform::SignalExit::SetEndNote("");
  });
}

void RecoveryKeeper::CollectResult() {
  if (!inFlight_) return;
  std::optional<platform::Failure> failure;
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    if (!shared_->done) return;
    shared_->done = false;
    failure = std::move(shared_->failure);
  }
  inFlight_ = false;
  if (!failure) {
    ++writesDone_;
    heldId_ = postedId_;
    fileThere_ = true;
    failureText_.reset();
    failureTold_ = false;
    return;
  }
  // The previous file stays as it was; the work not held is due again.
  if (postedFirstChangeMs_ && (!firstChangeMs_ || *postedFirstChangeMs_ < *firstChangeMs_))
    firstChangeMs_ = postedFirstChangeMs_;
  changes_ += postedChanges_;
  failureText_ = std::string(kNotSaved) + ShortReason(*failure);
}

void RecoveryKeeper::TellFailure() {
  if (!failureText_ || failureTold_ || editor_.InCommand()) return;
  failureTold_ = true;
  editor_.kit.Beep();
  editor_.ShowTitleMessage(*failureText_);
}

int RecoveryKeeper::IdleWaitMs() {
  CollectResult();
  if (inFlight_) return kResultPollMs;
  if (failureText_ && !failureTold_ && !editor_.InCommand()) return 0;
  if (!Pending()) return -1;
  const std::uint64_t now = editor_.clock.NowMs();
  std::uint64_t due = changes_ >= kDueAfterChanges || !firstChangeMs_ ? now : *firstChangeMs_ + kDueAfterMs;
  if (lastWriteMs_) due = std::max(due, *lastWriteMs_ + kWriteIntervalMs);
  return due <= now ? 0 : static_cast<int>(due - now);
}

void RecoveryKeeper::OnIdle() {
  CollectResult();
  TellFailure();
  if (!Due(editor_.clock.NowMs())) return;
  if (!slot_ && !ClaimFreeSlot()) {
    // No directory takes a recovery file: said once, tried again later.
    lastWriteMs_ = editor_.clock.NowMs();
    failureText_ = std::string(kNotSaved) + ShortReason(claimFailure_);
    TellFailure();
    return;
  }
  PostWrite();
}

void RecoveryKeeper::WriteNow() {
  WaitForWorker();
  if (Pending() && (slot_ || ClaimFreeSlot())) PostWrite();
  WaitForWorker();
  TellFailure();
}

RecoveryResult RecoveryKeeper::WriteFinal() {
  WaitForWorker();
  RecoverySnapshot snapshot = Snapshot();
  // A command cut short by the signal: the picture as the last finished
  // command left it.
  if (!editor_.FinishedPicture().empty()) snapshot.cells = editor_.FinishedPicture();
  RecoveryResult result;
  if (slot_ || ClaimFreeSlot()) {
    const std::optional<platform::Failure> failure = WriteRecoverySnapshot(dos_, slot_->path, snapshot);
    if (!failure) {
      result.file = slot_->path;
      fileThere_ = true;
      return result;
    }
    result.failure = *failure;
  }
  // No name of the session's own could be written: the first free name in
  // either place, created afresh.
  const std::string bytes = screenfiles::EncodeBinaryScreenFile(snapshot.cells, snapshot.iceColours, snapshot.sauce);
  for (const RecoveryPlace& place : RecoveryPlaces(dos_, editor_.CurrentFileName())) {
    for (int n = 0; n < kRecoveryAttempts; ++n) {
      const std::string path = RecoveryPath(place, n);
      const std::optional<platform::Failure> failure = WriteNewFile(dos_, path, bytes);
      if (!failure) {
        result.file = path;
        return result;
      }
      result.failure = *failure;
      if (failure->dosError != dos_error::kFileExists) break;
    }
  }
  return result;
}

std::optional<RecoveryResult> RecoveryKeeper::EndWithoutAsking() {
  if (editor_.FinishedPictureUnsaved()) return WriteFinal();
  EndCleanly();
  return std::nullopt;
}

void RecoveryKeeper::EndCleanly() {
  WaitForWorker();
  if (slot_) {
    if (fileThere_) dos_.DeleteOwnFile(slot_->path);
    slot_->lock.Remove();
    slot_.reset();
  }
  fileThere_ = false;
  platform::SignalExit::SetEndNote("");
}

}  // namespace canvaro::commands
