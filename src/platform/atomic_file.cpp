#include "platform/atomic_file.h"

#include <random>

#include "platform/signal_exit.h"

namespace canvaro::platform {
namespace {

constexpr int kNameAttempts = 16;
constexpr std::size_t kMaxBaseLength = 200;  // room for the suffix within a 255-byte name

// A hidden name beside `target`, so that directory lists do not offer it.
std::string TemporaryName(const std::string& target, std::mt19937& random) {
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.size() > kMaxBaseLength) base.resize(kMaxBaseLength);
  constexpr char kHex[] = "0123456789abcdef";
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix += kHex[random() & 0xF];
  return dir + "." + base + "." + suffix + ".tmp";
}

}  // namespace

int AtomicFile::Track(int err) {
  if (err != dos_error::kOk && failure_.dosError == dos_error::kOk) failure_ = dos_.FailureFor(err);
  return err;
}

int AtomicFile::Create(const std::string& target) {
  Abandon();
  error_ = dos_error::kOk;
  failure_ = {};
  const std::string resolved = dos_.ResolveName(target);

  if (dos_.Exists(resolved) && !dos_.IsRegularFile(resolved)) {
    // A device or FIFO takes the bytes as they come; a directory refuses.
    target_ = resolved;
    return Track(dos_.Open(resolved, open_mode::kWrite, handle_));
  }

  if (dos_.IsRegularFile(resolved)) {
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
int AtomicFile::Commit() {
  if (handle_ == kNoHandle) return Track(dos_error::kInvalidHandle);
  int err = error_;
  if (!temporary_.empty()) {
    if (err == dos_error::kOk) err = Track(dos_.TakeOverMode(handle_, target_));
    if (err == dos_error::kOk) err = Track(dos_.Flush(handle_));
  }
  const int closeError = Track(dos_.Close(handle_));
  handle_ = kNoHandle;
  if (err == dos_error::kOk) err = closeError;
  if (temporary_.empty()) return err;

  if (err == dos_error::kOk) err = Track(dos_.Rename(temporary_, target_));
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
