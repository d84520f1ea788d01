#pragma once
// Replacing a file so that a failure never destroys the old one: the new
// contents go to a new file beside the target, which is renamed over the
// target only when every byte was written, flushed to the disk and the
// file closed. A replaced file keeps its permission bits (never setuid,
// setgid or sticky), and its owner and group where the process may set
// them. The new file is removed if a signal ends the program meanwhile. A
// target that is not a regular file (a device, a FIFO) cannot be replaced
// that way and is written in place.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace canvaro::platform {

// The longest last part the temporary file beside a target is named after:
// a dot, a random suffix and ".tmp" still fit the 255 bytes of a name.
inline constexpr std::size_t kMaxBaseLength = 200;

// `part` cut to at most `max` bytes, never inside a UTF-8 character.
std::string ShortenName(std::string_view part, std::size_t max = kMaxBaseLength);

// Whether a directory entry is a temporary file AtomicFile names for a
// target whose last part is `targetPart` ("." + the part, shortened, + "." +
// eight hexadecimal digits + ".tmp").
bool IsTemporaryNameFor(std::string_view entry, std::string_view targetPart);

// How the new file is made.
struct AtomicOptions {
  // The target exactly as named: no matching ignoring case and no link
  // followed (a link in its place is replaced, not the file it names), and
  // anything there but a regular file or a link is refused.
  bool exactName = false;
  // The new file's permission bits, instead of what it may keep of the old.
  std::optional<unsigned> mode;
};

class AtomicFile {
 public:
  explicit AtomicFile(Dos& dos) : dos_(dos) {}
  ~AtomicFile() { Abandon(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts writing `target` (resolved ignoring case); a DOS error when it
  // cannot be written: 5 for a read-only target or a directory that takes
  // no new file.
  int Create(const std::string& target, const AtomicOptions& options = {});
  // Writes all `count` bytes, or reports the error (29 for a short write).
  // After a failure every later write reports the same error.
  int Write(const void* data, std::size_t count);
  // Closes the new file and puts it in place of the target. On any error the
  // target is as it was and the new file is gone. `beforeRename` runs once
  // the new file is whole on the disk, right before it takes the target's
  // place.
  int Commit(const std::function<void()>& beforeRename = {});
  // Drops the new file, leaving the target as it was.
  void Abandon();
  // Why the first failing step since Create failed (the DOS error with
  // the errno behind it); no failure while everything worked.
  const Failure& LastFailure() const { return failure_; }

 private:
  // The new file is gone or in place: nothing is left to remove.
  void Forget();
  // Keeps the first failure of a step; returns `err`.
  int Track(int err);

  Dos& dos_;
  Handle handle_ = kNoHandle;
  std::string target_;     // the file to replace, links resolved
  std::string temporary_;  // the new file; empty when writing in place
  std::optional<unsigned> mode_;  // the new file's bits, when set
  bool exactName_ = false;
  int error_ = dos_error::kOk;
  int cleanupSlot_ = -1;  // the new file's removal on a signal
  Failure failure_;
};

}  // namespace canvaro::platform
