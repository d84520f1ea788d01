#include "commands/recovery_offer.h"

#include <algorithm>
#include <map>
#include <span>

#include "commands/load.h"
#include "commands/recovery_file.h"
#include "core/editor.h"
#include "dialogs/recovery_box.h"
#include "environment/file_helpers.h"
#include "kit/cp437.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "screenfiles/binary_screen.h"

namespace canvaro::commands {

namespace {

constexpr std::string_view kTemporaryStart = ".";
constexpr std::string_view kTemporaryEnd = ".tmp";
// ".xxxxxxxx.tmp" after the recovery name in a temporary file's name.
constexpr std::size_t kTemporaryTail = 1 + 8 + kTemporaryEnd.size();

// What one directory holds of one recovery name.
struct NameEntries {
  bool file = false;
  bool lock = false;
  std::vector<std::string> temporaries;
};

// The recovery name (STEM.save or STEM.save.N) an entry belongs to, for the
// recovery file itself, its lock file and temporary files of its writes.
std::optional<std::string> RecoveryNameOf(const std::string& entry, const std::string& stem, bool& isLock,
                                          bool& isTemporary) {
  isLock = isTemporary = false;
  if (RecoveryNumber(entry, stem)) return entry;
  if (entry.ends_with(kLockSuffix)) {
    const std::string name = entry.substr(0, entry.size() - std::string_view(kLockSuffix).size());
    if (!RecoveryNumber(name, stem)) return std::nullopt;
    isLock = true;
    return name;
  }
  if (entry.starts_with(kTemporaryStart) && entry.size() > kTemporaryStart.size() + kTemporaryTail) {
    const std::string name = entry.substr(kTemporaryStart.size(), entry.size() - kTemporaryStart.size() - kTemporaryTail);
    if (!RecoveryNumber(name, stem) || !platform::IsTemporaryNameFor(entry, name)) return std::nullopt;
    isTemporary = true;
    return name;
  }
  return std::nullopt;
}

// A whole file through the DOS, at most `limit` bytes; nothing when it
// cannot be read or is longer.
std::optional<std::string> ReadAll(platform::Dos& dos, const std::string& path, std::size_t limit) {
  platform::Handle handle = platform::kNoHandle;
  if (dos.OpenRegular(path, platform::open_mode::kReadDenyNone, handle) != platform::dos_error::kOk)
    return std::nullopt;
  std::string bytes(limit + 1, '\0');
  std::size_t got = 0;
  const int err = dos.Read(handle, bytes.data(), bytes.size(), got);
  dos.Close(handle);
  if (err != platform::dos_error::kOk || got > limit) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

// A session killed while it flushed a new recovery file to the disk left
// the file whole beside the old one: the newest temporary file that holds a
// whole picture (its check value agrees) and is not older than the
// recovery file takes its place, flushed first, as its write would have.
// Every other temporary file goes. True when one took the place.
bool FinishLeftWrite(platform::Dos& dos, const std::string& path, const std::vector<std::string>& temporaries) {
  const platform::EntryFacts current = dos.Inspect(path);
  std::optional<std::string> newest;
  std::int64_t newestAt = 0;
  for (const std::string& temporary : temporaries) {
    const platform::EntryFacts facts = dos.Inspect(temporary);
    if (!facts.regular || !facts.ownedByUser || (current.exists && facts.modifiedNs < current.modifiedNs)) continue;
    if (newest && facts.modifiedNs <= newestAt) continue;
    const std::optional<std::string> bytes = ReadAll(dos, temporary, screenfiles::kMaxBinaryFileSize);
    if (!bytes || !screenfiles::BinaryScreenFileIntact(
                      std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size())))
      continue;
    newest = temporary;
    newestAt = facts.modifiedNs;
  }
  bool finished = false;
  if (newest) {
    platform::Handle handle = platform::kNoHandle;
    if (dos.OpenRegular(*newest, platform::open_mode::kReadDenyNone, handle) == platform::dos_error::kOk) {
      const bool flushed = dos.Flush(handle) == platform::dos_error::kOk;
      dos.Close(handle);
      finished = flushed && dos.RenameExactly(*newest, path) == platform::dos_error::kOk;
      if (finished) dos.FlushDirectoryOf(path);
    }
  }
  for (const std::string& temporary : temporaries)
    if (!finished || temporary != *newest) dos.DeleteOwnFile(temporary);
  return finished;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string ShownName(const std::string& fileName) {
  const std::string name = core::LastPathPart(fileName);
  return name.empty() ? kUntitled : name;
}

// A message for the title row about names from the system (a file's, the
// users').
std::string TitleMessage(std::string_view before, std::string_view names, std::string_view after) {
  return kit::LineWithName(before, names, after, core::Editor::kTitleMessageWidth);
}

}  // namespace

RecoveryFindings FindRecoveryFiles(platform::Dos& dos, const std::string& fileName,
                                   const std::optional<std::string>& own) {
  RecoveryFindings findings;
  const platform::EntryFacts file = dos.Inspect(dos.ResolveName(dos.FullPath(fileName)));
  for (const RecoveryPlace& place : RecoveryPlaces(dos, fileName)) {
    std::map<std::string, NameEntries> names;
    for (const std::string& entry : dos.ListNames(place.directory)) {
      bool isLock = false, isTemporary = false;
      const std::optional<std::string> name = RecoveryNameOf(entry, place.stem, isLock, isTemporary);
      if (!name) continue;
      NameEntries& entries = names[*name];
      if (isLock)
        entries.lock = true;
      else if (isTemporary)
        entries.temporaries.push_back(place.directory + entry);
      else
        entries.file = true;
    }
    for (const auto& [name, entries] : names) {
      const std::string path = place.directory + name;
      if (own && path == *own) continue;
      // Holding the name's lock for a moment tells whether a live session
      // has it, and makes its leftovers safe to take away.
      platform::SessionLock probe;
      platform::LockHolder holder;
      const platform::SessionLock::Outcome outcome = probe.Acquire(LockPathOf(path), &holder);
      if (outcome == platform::SessionLock::Outcome::Busy) {
        if (!findings.editedBy) findings.editedBy = holder;
        continue;
      }
      bool present = entries.file;
      if (outcome == platform::SessionLock::Outcome::Held) {
        if (FinishLeftWrite(dos, path, entries.temporaries)) present = true;
        probe.Remove();
      }
      if (!present) continue;
      const platform::EntryFacts facts = dos.Inspect(path);
      if (!facts.regular) continue;
      if (!facts.ownedByUser) {
        const std::string owner = dos.UserName(facts.owner);
        if (std::find(findings.otherOwners.begin(), findings.otherOwners.end(), owner) == findings.otherOwners.end())
          findings.otherOwners.push_back(owner);
        continue;
      }
      findings.offered.push_back(
          {path, facts.modifiedNs, file.exists && file.regular && facts.modifiedNs < file.modifiedNs});
    }
  }
  std::stable_sort(findings.offered.begin(), findings.offered.end(),
                   [](const RecoveryCandidate& a, const RecoveryCandidate& b) { return a.modifiedNs > b.modifiedNs; });
  return findings;
}

RecoveryOffer OfferRecovery(core::Editor& editor, const RecoveryKeeper* keeper, const std::string& fileName) {
  RecoveryOffer offer;
  if (keeper == nullptr) return offer;
  const RecoveryFindings findings = FindRecoveryFiles(editor.dos, fileName, keeper->Path());
  if (!findings.otherOwners.empty()) {
    const std::string start = findings.otherOwners.size() == 1 ? "Recovery file of " : "Recovery files of ";
    constexpr std::string_view kEnd = " not offered";
    offer.note = TitleMessage(start, Joined(findings.otherOwners), kEnd);
  }
  const std::string shown = ShownName(fileName);
  if (findings.editedBy && !dialogs::AskOpenAnyway(editor.kit, shown, findings.editedBy->pid)) {
    offer.decision = RecoveryOffer::Decision::Quit;
    return offer;
  }
  if (findings.offered.empty()) return offer;

  std::vector<dialogs::RecoveryEntry> entries;
  for (const RecoveryCandidate& candidate : findings.offered)
    entries.push_back(
        {platform::LocalDateTime(candidate.modifiedNs), core::LastPathPart(candidate.path), candidate.olderThanFile});
  const bool exists = environment::FileExists(editor.dos, fileName);
  const dialogs::RecoveryChoice choice = dialogs::AskRecovery(editor.kit, shown, entries, exists);
  const std::string& path = findings.offered[static_cast<std::size_t>(choice.item)].path;
  switch (choice.answer) {
    case dialogs::RecoveryAnswer::Recover:
      offer.decision = RecoveryOffer::Decision::Recover;
      offer.path = path;
      break;
    case dialogs::RecoveryAnswer::Delete:
      offer.decision = RecoveryOffer::Decision::Delete;
      offer.path = path;
      break;
    case dialogs::RecoveryAnswer::Open:
      break;
  }
  return offer;
}

void OpenAsOffered(core::Editor& editor, RecoveryKeeper* keeper, const std::string& name,
                   const RecoveryOffer& offer, bool inCommand) {
  if (offer.decision == RecoveryOffer::Decision::Delete) editor.dos.DeleteOwnFile(offer.path);
  const bool recover = offer.decision == RecoveryOffer::Decision::Recover;
  const bool loaded = environment::FileExists(editor.dos, name) &&
                      LoadScreenFile(editor, name).outcome == LoadOutcome::Loaded;
  if (inCommand) {
    if (!loaded && !recover) return;
    editor.SetCurrentFileName(name);
    if (loaded) editor.MarkLoading();
  }
  if (recover) {
    // The recovered picture is a step of its own after the load, so that
    // undo shows the file as it is on disk.
    if (inCommand) editor.EndCommand(false);
    editor.BeginCommand();
    const std::uint8_t attr = editor.CurrentAttribute();
    const bool recovered = LoadScreenFile(editor, offer.path).outcome == LoadOutcome::Loaded;
    if (recovered) editor.SetCurrentAttribute(attr);
    if (!inCommand) editor.EndCommand(false);
    if (!recovered) return;  // the title row says why
    if (keeper != nullptr) keeper->AdoptRecoveryFile(offer.path);
    editor.ShowTitleMessage(TitleMessage("Recovered ", ShownName(name), ""));
  }
  if (!offer.note.empty() && (loaded || recover)) editor.ShowTitleMessage(offer.note);
}

}  // namespace canvaro::commands
