/*
 * Lets one process at a time hold a lock file, by an flock on its open descriptor. Acquire opens
 * and checks the file, locks it, confirms that the path still names it and then writes the
 * holder's pid and host. A descriptor of 0 or more in fd_ means the lock is held, and path_
 * matters only then. Release leaves the file in place, Remove deletes it first, and Holder asks
 * who has it without taking it over.
 */
#include "platform/session_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace canvaro::platform {
namespace {

// A lock file removed by its holder between our open and our lock is no
// longer the name's: the open is made again, a few times at most.
constexpr int kOpenAttempts = 4;
constexpr std::size_t kHolderTextMax = 512;

bool SameFile(int fd, const std::string& path) {
  struct stat open {}, named {};
  // Inode numbers are unique only within one device, so both must agree.
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// "PID HOST\n" as the holder wrote it; a pid of 0 when it cannot be read.
LockHolder ReadHolder(int fd) {
  // The extra byte leaves room for the terminator when all 512 bytes are filled.
  char text[kHolderTextMax + 1] = {};
  const ssize_t n = pread(fd, text, kHolderTextMax, 0);
  LockHolder holder;
  if (n <= 0) return holder;
  text[n] = '\0';
  char* end = nullptr;
  holder.pid = std::strtol(text, &end, 10);
  if (end == text) return {};
  while (*end == ' ') ++end;
  // The first line is the holder's: what an earlier, longer holder wrote
  // may follow it (the file is never truncated).
  std::string host(end);
  // "12 box" written over "4567 bighost" leaves "ghost" on a second line; cutting at the newline
  // gives "box". With no newline, find returns npos and min keeps the whole text.
  host.resize(std::min(host.find('\n'), host.size()));
  holder.host = std::move(host);
  return holder;
}

bool WriteHolder(int fd) {
  const LockHolder self = SessionLock::Self();
  const std::string text = std::to_string(self.pid) + " " + self.host + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

SessionLock::~SessionLock() { Release(); }

// The source is left with -1, so its destructor does not close the descriptor that moved here.
SessionLock::SessionLock(SessionLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

SessionLock& SessionLock::operator=(SessionLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

SessionLock::Outcome SessionLock::Acquire(const std::string& path, LockHolder* holder, Failure* failure) {
  Release();
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    // There is no O_TRUNC because the text still belongs to the present holder until the lock is
    // won. O_CLOEXEC keeps an executed child from inheriting the descriptor and with it the lock.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
      const int err = errno;
      if (err == ELOOP) return Outcome::Refused;
      if (failure != nullptr) *failure = Failure{DosErrorFromErrno(err), err, false};
      return Outcome::Failed;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
      close(fd);
      return Outcome::Refused;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved at once, since ReadHolder and close may change errno.
      const int err = errno;
      if (err == EWOULDBLOCK && holder != nullptr) *holder = ReadHolder(fd);
      close(fd);
      if (err == EWOULDBLOCK) return Outcome::Busy;
      if (failure != nullptr) *failure = Failure{DosErrorFromErrno(err), err, false};
      return Outcome::Failed;
    }
    // Otherwise this process could hold a deleted file while another locks a new one at the same
    // path, and both would report Held.
    if (!SameFile(fd, path)) {
      close(fd);
      continue;
    }
    if (!WriteHolder(fd)) {
      const int err = errno;
      close(fd);
      if (failure != nullptr) *failure = Failure{DosErrorFromErrno(err), err, false};
      return Outcome::Failed;
    }
    fd_ = fd;
    path_ = path;
    return Outcome::Held;
  }
  if (failure != nullptr) *failure = Failure{dos_error::kAccessDenied, EAGAIN, false};
  return Outcome::Failed;
}

void SessionLock::Release() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  path_.clear();
}

void SessionLock::Remove() {
  if (fd_ < 0) return;
  // Unlinked while the lock is still held; after Release the path could already belong to the next
  // holder.
  if (SameFile(fd_, path_)) unlink(path_.c_str());
  Release();
}

std::optional<LockHolder> SessionLock::Holder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<LockHolder> holder;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // A shared lock is refused while an exclusive one is held, so success means nobody holds the
    // file and the result stays empty.
    if (flock(fd, LOCK_SH | LOCK_NB) == 0)
      flock(fd, LOCK_UN);
    else if (errno == EWOULDBLOCK)
      holder = ReadHolder(fd);
  }
  close(fd);
  return holder;
}

LockHolder SessionLock::Self() {
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return LockHolder{static_cast<long>(getpid()), host};
}

}  // namespace canvaro::platform
