#include "platform/atomic_file.h"

#include <random>

#include "platform/signal_exit.h"

namespace canvaro::platform {
namespace {

constexpr int kNameAttempts = 16;
constexpr char kHex[] = "0123456789abcdef";
constexpr std::size_t kSuffixDigits = 8;
constexpr std::string_view kTemporaryEnd = ".tmp";

// A hidden name beside `target`, so that directory lists do not offer it.
std::string TemporaryName(const std::string& target, std::mt19937& random) {
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = ShortenName(slash == std::string::npos ? target : target.substr(slash + 1));
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixDigits; ++i) suffix += kHex[random() & 0xF];
  return dir + "." + base + "." + suffix + std::string(kTemporaryEnd);
}

}  // namespace

std::string ShortenName(std::string_view part, std::size_t max) {
  if (part.size() <= max) return std::string(part);
  std::size_t end = max;
  // A byte 10xxxxxx continues a UTF-8 character: the cut goes before it.
  while (end > 0 && (static_cast<unsigned char>(part[end]) & 0xC0) == 0x80) --end;
  return std::string(part.substr(0, end));
}

bool IsTemporaryNameFor(std::string_view entry, std::string_view targetPart) {
  const std::string head = "." + ShortenName(targetPart) + ".";
  if (entry.size() != head.size() + kSuffixDigits + kTemporaryEnd.size() || !entry.starts_with(head) ||
      !entry.ends_with(kTemporaryEnd))
    return false;
  const std::string_view digits = entry.substr(head.size(), kSuffixDigits);
  return digits.find_first_not_of(kHex) == std::string_view::npos;
}

int AtomicFile::Track(int err) {
  if (err != dos_error::kOk && failure_.dosError == dos_error::kOk) failure_ = dos_.FailureFor(err);
  return err;
}

int AtomicFile::Create(const std::string& target, const AtomicOptions& options) {
  Abandon();
  error_ = dos_error::kOk;
  failure_ = {};
  mode_ = options.mode;
  exactName_ = options.exactName;
  const std::string resolved = options.exactName ? target : dos_.ResolveName(target);

  if (options.exactName) {
    // The name itself is replaced: a link there is not followed, and only
    // a regular file or a link may stand in the new file's way.
    const EntryFacts there = dos_.Inspect(resolved);
    if (there.exists && !there.regular && !there.link) return Track(dos_error::kAccessDenied);
    target_ = resolved;
  } else if (dos_.Exists(resolved) && !dos_.IsRegularFile(resolved)) {
    // A device or FIFO takes the bytes as they come; a directory refuses.
    target_ = resolved;
    return Track(dos_.Open(resolved, open_mode::kWrite, handle_));
  } else if (dos_.IsRegularFile(resolved)) {
    std::uint8_t attributes = 0;
    if (dos_.GetAttributes(resolved, attributes) == dos_error::kOk && (attributes & attr::kReadOnly) != 0) {
      return Track(dos_error::kAccessDenied);
    }
    // Through a symbolic link the file it names is replaced, not the link.
    target_ = dos_.FinalPath(resolved);
  } else {
    target_ = resolved;
  }

  std::mt19937 random{std::random_device{}()};
  // A signal that ends the program while the file is written removes it;
  // none can come between the file's creation and that arrangement.
  const HeldSignals held;
  int err = dos_error::kFileExists;
  for (int attempt = 0; attempt < kNameAttempts && err == dos_error::kFileExists; ++attempt) {
    const std::string name = TemporaryName(target_, random);
    err = dos_.CreateExclusive(name, handle_);
    if (err == dos_error::kOk) temporary_ = name;
  }
  if (err == dos_error::kOk) cleanupSlot_ = SignalExit::RememberFile(handle_, temporary_);
  return Track(err);
}

int AtomicFile::Write(const void* data, std::size_t count) {
  if (handle_ == kNoHandle) return Track(dos_error::kInvalidHandle);
  if (error_ != dos_error::kOk) return error_;
  std::size_t put = 0;
  int err = dos_.Write(handle_, data, count, put);
  if (err == dos_error::kOk && put != count) err = dos_error::kWriteFault;
  error_ = Track(err);
  return err;
}

// The new file takes what it may keep of the old one and reaches the disk
// before it takes the old one's place; the directory reaches the disk after,
// so that a crash at any moment leaves the old file or the whole new one.
int AtomicFile::Commit(const std::function<void()>& beforeRename) {
  if (handle_ == kNoHandle) return Track(dos_error::kInvalidHandle);
  int err = error_;
  if (!temporary_.empty()) {
    if (err == dos_error::kOk)
      err = Track(mode_ ? dos_.SetOpenFileMode(handle_, *mode_) : dos_.TakeOverMode(handle_, target_));
    if (err == dos_error::kOk) err = Track(dos_.Flush(handle_));
  }
  const int closeError = Track(dos_.Close(handle_));
  handle_ = kNoHandle;
  if (err == dos_error::kOk) err = closeError;
  if (temporary_.empty()) return err;

  if (err == dos_error::kOk && beforeRename) beforeRename();
  if (err == dos_error::kOk)
    err = Track(exactName_ ? dos_.RenameExactly(temporary_, target_) : dos_.Rename(temporary_, target_));
  if (err == dos_error::kOk) {
    // The rename has happened: a failure to flush the directory cannot undo
    // it, and the new file is in place either way.
    dos_.FlushDirectoryOf(target_);
  } else {
    dos_.Delete(temporary_);
  }
  Forget();
  return err;
}

void AtomicFile::Abandon() {
  if (handle_ != kNoHandle) {
    dos_.Close(handle_);
    handle_ = kNoHandle;
  }
  if (!temporary_.empty()) {
    dos_.Delete(temporary_);
    Forget();
  }
}

void AtomicFile::Forget() {
  temporary_.clear();
  SignalExit::ForgetFile(cleanupSlot_);
  cleanupSlot_ = -1;
}

}  // namespace canvaro::platform
