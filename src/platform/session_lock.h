#pragma once
// The lock an editing session holds on its recovery file, so that a second
// Canvaro on the same file finds it taken: a file of its own beside the
// recovery file that is never replaced. It is opened without following
// links and never truncated before it is held (a second opener must not
// wipe what the holder wrote), must be a regular file of the user's, is
// locked with flock for the whole session and holds the holder's process
// id and host name on its first line.

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/dos.h"

namespace canvaro::platform {

// Who holds a lock, as the lock file says.
struct LockHolder {
  long pid = 0;
  std::string host;
};

class SessionLock {
 public:
  enum class Outcome {
    Held,     // the lock is this session's now
    Busy,     // a live process holds it
    Refused,  // the name is a link, or not a regular file of the user's
    Failed,   // it cannot be created there (no directory, no permission)
  };

  SessionLock() = default;
  // Lets the lock go; the file stays (Remove takes it away).
  ~SessionLock();
  SessionLock(SessionLock&& other) noexcept;
  SessionLock& operator=(SessionLock&& other) noexcept;
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  // Takes the lock named `path`, creating the file (mode 0600) when it is
  // not there. `holder` receives who holds it when it is Busy; `failure`
  // why it Failed.
  Outcome Acquire(const std::string& path, LockHolder* holder = nullptr, Failure* failure = nullptr);
  bool Held() const { return fd_ >= 0; }
  // The open lock file (-1 when none is held).
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  // Lets the lock go, leaving the file.
  void Release();
  // Removes the lock file while it is still this lock's, then lets go.
  void Remove();

  // Who holds the lock named `path` now; nothing when nobody does, or the
  // name is no lock file (missing, a link, not a regular file).
  static std::optional<LockHolder> Holder(const std::string& path);
  // This process's id and the machine's name, as a lock file holds them.
  static LockHolder Self();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace canvaro::platform
