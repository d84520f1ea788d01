// The DOS services on POSIX: names matched ignoring case, DOS attributes
// derived from the entry type and name, DOS error numbers from errno.

#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace canvaro::platform {

static_assert(kMaxPathLength == PATH_MAX, "the longest full name is the system's");

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return dos_error::kOk;
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return dos_error::kAccessDenied;
    case EBADF:
      return dos_error::kInvalidHandle;
    case ENOMEM:
      return dos_error::kNotEnoughMemory;
    case ENOSPC:
    case EIO:
    case EFBIG:
      return dos_error::kWriteFault;
    case EEXIST:
      return dos_error::kFileExists;
    default:
      return dos_error::kGeneralFailure;
  }
}

int Dos::Record(const Failure& failure) {
  if (failure.dosError != dos_error::kOk) lastFailure_ = failure;
  return failure.dosError;
}

Failure Dos::FailureFor(int dosError) const {
  if (lastFailure_.dosError == dosError) return lastFailure_;
  return {dosError, 0, false};
}

std::string RuntimeErrorText(const RuntimeError& error) {
  return "Runtime error " + std::to_string(error.number) + " at " + error.place;
}

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool HasWildcards(const std::string& mask) { return mask.find_first_of("*?") != std::string::npos; }

// "*" and "?" against the whole name, ignoring case; backtracks over the
// last "*" only, which is enough for a glob without character classes.
bool MatchGlob(const std::string& mask, const std::string& name) {
  std::size_t m = 0, n = 0;
  std::size_t starMask = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// Splits a name into its directory part (with its trailing "/", empty for
// the current directory) and its last part.
std::pair<std::string, std::string> SplitLast(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

// The directory's entry names, without "." and "..". Empty when it cannot
// be read.
std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = readdir(d)) {
    const std::string entry = e->d_name;
    if (entry != "." && entry != "..") names.push_back(entry);
  }
  closedir(d);
  return names;
}

bool EntryExists(const std::string& name) {
  struct stat st {};
  return lstat(name.c_str(), &st) == 0;
}

// The one entry of `dir` equal to `part` ignoring case, or nothing when
// there is none or more than one.
std::optional<std::string> UniqueCaseMatch(const std::string& dir, const std::string& part) {
  std::optional<std::string> found;
  for (const std::string& entry : ListDirectory(dir)) {
    if (!EqualIgnoringCase(entry, part)) continue;
    if (found) return std::nullopt;
    found = entry;
  }
  return found;
}

// DOS attributes of an entry: symbolic links count as what they point to;
// a link that points nowhere is neither a file nor a directory (system).
std::optional<std::uint8_t> AttributesOf(const std::string& path, const std::string& entryName, std::uint64_t* size,
                                         int* err) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) {
    if (err != nullptr) *err = errno;
    return std::nullopt;
  }
  std::uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) {
    a |= attr::kDirectory;
  } else if (S_ISREG(st.st_mode)) {
    a |= attr::kArchive;
  } else {
    a |= attr::kSystem;
  }
  if ((st.st_mode & S_IWUSR) == 0) a |= attr::kReadOnly;
  if (!entryName.empty() && entryName[0] == '.' && entryName != "..") a |= attr::kHidden;
  if (size != nullptr) *size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return a;
}

// The last non-empty part of a name ("b" for "a/b/").
std::string LastPart(const std::string& name) {
  const std::size_t end = name.find_last_not_of('/');
  if (end == std::string::npos) return "";
  const std::size_t slash = name.rfind('/', end);
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return name.substr(start, end + 1 - start);
}

// The failure of a call that set `err`.
Failure SystemFailure(int err) { return {DosErrorFromErrno(err), err, false}; }

// The failure of a call on `path` that set `err`: a missing entry whose
// directory part is missing too is "path not found"; a name that is there
// as a symbolic link to nothing is told as such.
Failure NameFailure(const std::string& path, int err) {
  Failure failure = SystemFailure(err);
  if (err == ENOENT) {
    struct stat st {};
    failure.danglingLink = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    const std::size_t end = path.find_last_not_of('/');
    const std::size_t slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
    if (slash != std::string::npos && slash > 0) {
      const std::string dir = path.substr(0, slash);
      if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) failure.dosError = dos_error::kPathNotFound;
    }
  }
  return failure;
}

// Clears O_NONBLOCK after an open that must not wait (FIFOs without a peer).
Failure FinishOpen(const std::string& path, int fd, Handle& out) {
  if (fd < 0) return NameFailure(path, errno);
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int err = errno;
    close(fd);
    return SystemFailure(err);
  }
  out = fd;
  return {};
}

}  // namespace

bool MatchMask(const std::string& mask, const std::string& name) {
  if (mask == "*.*") return true;
  return MatchGlob(mask, name);
}

// ---- Directory search ----

int Dos::Find(const std::string& pathMask, std::uint8_t attrMask, std::vector<FindEntry>& out) {
  out.clear();
  auto [dirPart, mask] = SplitLast(pathMask);
  const std::string dir = dirPart.empty() ? "" : ResolveName(dirPart);
  struct stat st {};
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dos_error::kPathNotFound;
  if (mask.empty()) return dos_error::kNoMoreFiles;

  std::vector<std::string> candidates;
  if (HasWildcards(mask)) {
    for (const std::string& entry : ListDirectory(dir)) {
      if (MatchMask(mask, entry)) candidates.push_back(entry);
    }
    if (MatchMask(mask, "..") && FullPath(dir.empty() ? "." : dir) != "/") candidates.push_back("..");
  } else if (mask == "..") {
    if (FullPath(dir.empty() ? "." : dir) != "/") candidates.push_back("..");
  } else if (mask != ".") {
    if (EntryExists(dir + mask)) {
      candidates.push_back(mask);
    } else if (auto match = UniqueCaseMatch(dir, mask)) {
      candidates.push_back(*match);
    }
  }

  // Hidden, system and directory entries only when their bit is asked for.
  const std::uint8_t selective = attr::kHidden | attr::kSystem | attr::kDirectory;
  for (const std::string& entry : candidates) {
    FindEntry found;
    found.name = entry;
    auto a = AttributesOf(dir + entry, entry, &found.size, nullptr);
    if (!a || (*a & selective & ~attrMask) != 0) continue;
    found.attr = *a;
    out.push_back(std::move(found));
  }
  std::sort(out.begin(), out.end(), [](const FindEntry& x, const FindEntry& y) { return x.name < y.name; });
  return out.empty() ? dos_error::kNoMoreFiles : dos_error::kOk;
}

// ---- Files ----

int Dos::Open(const std::string& name, std::uint8_t mode, Handle& out) {
  out = kNoHandle;
  int access = 0;
  switch (mode & 0x07) {
    case open_mode::kRead:
      access = O_RDONLY;
      break;
    case open_mode::kWrite:
      access = O_WRONLY;
      break;
    case open_mode::kReadWrite:
      access = O_RDWR;
      break;
    default:
      return dos_error::kInvalidAccess;
  }
  const std::string path = ResolveName(name);
  const int fd = open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      close(fd);
      return Record({dos_error::kAccessDenied, EISDIR, false});
    }
  }
  return Record(FinishOpen(path, fd, out));
}

// The open never waits (see Open); what was opened is then looked at on the
// descriptor itself. A directory, which Open refuses, is no file either.
int Dos::OpenRegular(const std::string& name, std::uint8_t mode, Handle& out) {
  const int err = Open(name, mode, out);
  if (err == dos_error::kAccessDenied) {
    struct stat st {};
    if (stat(ResolveName(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return Record({dos_error::kFileNotFound, EISDIR, false});
  }
  if (err != dos_error::kOk) return err;
  struct stat st {};
  if (fstat(out, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(out);
    out = kNoHandle;
    // A FIFO, a device or a socket: there is no file to read here (told as
    // ENXIO, "not a regular file").
    return Record({dos_error::kFileNotFound, ENXIO, false});
  }
  return dos_error::kOk;
}

int Dos::Create(const std::string& name, Handle& out) {
  out = kNoHandle;
  const std::string path = ResolveName(name);
  return Record(FinishOpen(
      path, open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666), out));
}

int Dos::CreateExclusive(const std::string& name, Handle& out) {
  out = kNoHandle;
  return Record(
      FinishOpen(name, open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600), out));
}

// Reads until `count` bytes have arrived or the end of the data, so that a
// short count always means the end of the file. An error after some bytes
// arrived is left for the next call.
int Dos::Read(Handle h, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (got < count) {
    const ssize_t n = read(h, bytes + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return got > 0 ? dos_error::kOk : Record(SystemFailure(errno));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return dos_error::kOk;
}

int Dos::Write(Handle h, const void* buffer, std::size_t count, std::size_t& put) {
  put = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (put < count) {
    const ssize_t n = write(h, bytes + put, count - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Record(SystemFailure(errno));
    }
    if (n == 0) return dos_error::kWriteFault;
    put += static_cast<std::size_t>(n);
  }
  return dos_error::kOk;
}

int Dos::Seek(Handle h, std::int64_t offset, int whence, std::int64_t& position) {
  int how = SEEK_SET;
  switch (whence) {
    case 0:
      how = SEEK_SET;
      break;
    case 1:
      how = SEEK_CUR;
      break;
    case 2:
      how = SEEK_END;
      break;
    default:
      return dos_error::kGeneralFailure;
  }
  const off_t result = lseek(h, static_cast<off_t>(offset), how);
  if (result < 0) return Record(SystemFailure(errno));
  position = static_cast<std::int64_t>(result);
  return dos_error::kOk;
}

int Dos::Close(Handle h) {
  // The descriptor is gone after close() even when it reports EINTR, so it
  // is never closed twice.
  if (close(h) != 0 && errno != EINTR) return Record(SystemFailure(errno));
  return dos_error::kOk;
}

int Dos::Flush(Handle h) {
  if (fsync(h) != 0) return Record(SystemFailure(errno));
  return dos_error::kOk;
}

int Dos::Duplicate(Handle h, Handle& out) {
  out = kNoHandle;
  const int fd = fcntl(h, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Record(SystemFailure(errno));
  out = fd;
  return dos_error::kOk;
}

int Dos::DeviceInfo(Handle h, std::uint16_t& info) {
  struct stat st {};
  if (fstat(h, &st) != 0) return Record(SystemFailure(errno));
  info = (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) ? 0x0080 : 0x0000;
  return dos_error::kOk;
}

// ---- Names ----

int Dos::GetAttributes(const std::string& name, std::uint8_t& attributes) {
  const std::string path = ResolveName(name);
  int err = 0;
  auto a = AttributesOf(path, LastPart(path), nullptr, &err);
  if (!a) return Record(NameFailure(path, err));
  attributes = *a;
  return dos_error::kOk;
}

int Dos::SetAttributes(const std::string& name, std::uint8_t attributes) {
  const std::string path = ResolveName(name);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return Record(NameFailure(path, errno));
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & attr::kReadOnly) != 0 ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
  if (chmod(path.c_str(), mode) != 0) return Record(SystemFailure(errno));
  return dos_error::kOk;
}

int Dos::Delete(const std::string& name) {
  const std::string path = ResolveName(name);
  if (unlink(path.c_str()) != 0) return Record(NameFailure(path, errno));
  return dos_error::kOk;
}

int Dos::Rename(const std::string& from, const std::string& to) {
  const std::string source = ResolveName(from);
  const std::string target = ResolveName(to);
  if (rename(source.c_str(), target.c_str()) != 0) {
    const int err = errno;
    return Record(NameFailure(EntryExists(source) ? target : source, err));
  }
  return dos_error::kOk;
}

int Dos::FlushDirectoryOf(const std::string& name) {
  const std::string dir = SplitLast(ResolveName(name)).first;
  const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  const int err = fsync(fd) != 0 ? errno : 0;
  close(fd);
  return DosErrorFromErrno(err);
}

int Dos::TakeOverMode(Handle h, const std::string& replaced) {
  struct stat old {};
  if (replaced.empty() || stat(ResolveName(replaced).c_str(), &old) != 0) {
    if (fchmod(h, static_cast<mode_t>(CreatePermissions())) != 0) return Record(SystemFailure(errno));
    return dos_error::kOk;
  }
  mode_t mode = old.st_mode & 0777;
  struct stat now {};
  if (fstat(h, &now) != 0) return Record(SystemFailure(errno));
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    // Root may give the file back to its owner; anyone may try the group.
    if (fchown(h, old.st_uid, old.st_gid) != 0 && fchown(h, static_cast<uid_t>(-1), old.st_gid) != 0) {
      mode = (mode & 0707) | ((mode & 07) << 3);
    }
  }
  // After the owner: a change of owner may clear permission bits.
  if (fchmod(h, mode) != 0) return Record(SystemFailure(errno));
  return dos_error::kOk;
}

int Dos::DeleteOwnFile(const std::string& name) {
  struct stat st {};
  if (name.empty() || lstat(name.c_str(), &st) != 0) return Record(NameFailure(name, errno));
  if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) return dos_error::kAccessDenied;
  if (unlink(name.c_str()) != 0) return Record(NameFailure(name, errno));
  return dos_error::kOk;
}

int Dos::RenameExactly(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) {
    const int err = errno;
    return Record(NameFailure(EntryExists(from) ? to : from, err));
  }
  return dos_error::kOk;
}

int Dos::DeleteOpenFile(const std::string& name, Handle h) {
  struct stat named {}, open {};
  if (name.empty() || lstat(name.c_str(), &named) != 0) return Record(NameFailure(name, errno));
  if (fstat(h, &open) != 0) return DosErrorFromErrno(errno);
  if (named.st_dev != open.st_dev || named.st_ino != open.st_ino) return dos_error::kAccessDenied;
  if (unlink(name.c_str()) != 0) return Record(NameFailure(name, errno));
  return dos_error::kOk;
}

int Dos::SetOpenFileMode(Handle h, unsigned mode) {
  if (fchmod(h, static_cast<mode_t>(mode)) != 0) return Record(SystemFailure(errno));
  return dos_error::kOk;
}

EntryFacts Dos::Inspect(const std::string& name) {
  EntryFacts facts;
  struct stat st {};
  if (name.empty() || lstat(name.c_str(), &st) != 0) return facts;
  facts.exists = true;
  facts.regular = S_ISREG(st.st_mode);
  facts.link = S_ISLNK(st.st_mode);
  facts.owner = st.st_uid;
  facts.ownedByUser = st.st_uid == geteuid();
  facts.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return facts;
}

std::vector<std::string> Dos::ListNames(const std::string& dir) { return ListDirectory(dir); }

std::string Dos::UserName(unsigned uid) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr)
    return found->pw_name;
  return std::to_string(uid);
}

std::string Dos::ResolveName(const std::string& name) {
  if (name.empty() || EntryExists(name)) return name;
  // Walk the name part by part; the first part that is missing as written
  // is replaced by its only case-insensitive match, if it has one.
  std::string resolved;
  std::size_t pos = 0;
  if (name[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  while (pos <= name.size()) {
    std::size_t slash = name.find('/', pos);
    if (slash == std::string::npos) slash = name.size();
    const std::string part = name.substr(pos, slash - pos);
    const bool last = slash == name.size();
    if (!part.empty() && part != "." && part != ".." && !EntryExists(resolved + part)) {
      auto match = UniqueCaseMatch(resolved, part);
      // A new last part (a file to create) goes into the directory found,
      // under its name as written.
      if (!match) return last ? resolved + part : name;
      resolved += *match;
    } else {
      resolved += part;
    }
    if (last) break;
    resolved += '/';
    pos = slash + 1;
  }
  return resolved;
}

bool Dos::Exists(const std::string& name) { return !name.empty() && EntryExists(ResolveName(name)); }

bool Dos::IsRegularFile(const std::string& name) {
  struct stat st {};
  return !name.empty() && stat(ResolveName(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<unsigned> Dos::Permissions(const std::string& name) {
  struct stat st {};
  if (name.empty() || stat(ResolveName(name).c_str(), &st) != 0) return std::nullopt;
  return static_cast<unsigned>(st.st_mode & 07777);
}

int Dos::SetPermissions(const std::string& name, unsigned mode) {
  if (chmod(ResolveName(name).c_str(), static_cast<mode_t>(mode & 07777)) != 0) return Record(SystemFailure(errno));
  return dos_error::kOk;
}

unsigned Dos::CreatePermissions() {
  // The umask can only be read by setting it; it is put back at once.
  const mode_t mask = umask(022);
  umask(mask);
  return 0666U & ~static_cast<unsigned>(mask);
}

std::string Dos::FinalPath(const std::string& name) {
  const std::string path = ResolveName(name);
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string result = real;
  std::free(real);
  return result;
}

// ---- Drive and directories ----

std::int64_t Dos::FreeSpace() {
  struct statvfs fs {};
  if (statvfs(".", &fs) != 0) return -1;
  const std::uint64_t unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  const std::uint64_t blocks = fs.f_bavail;
  constexpr auto kMax = static_cast<std::uint64_t>(INT64_MAX);
  if (unit != 0 && blocks > kMax / unit) return INT64_MAX;
  return static_cast<std::int64_t>(blocks * unit);
}

std::string Dos::CurrentDirectory() {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      // The directory was removed under us: the shell's idea of it is the
      // best name left.
      auto pwd = Env("PWD");
      return (pwd && !pwd->empty() && (*pwd)[0] == '/') ? FullPath(*pwd) : "/";
    }
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string Dos::FullPath(const std::string& name) {
  const std::string absolute = (!name.empty() && name[0] == '/') ? name : CurrentDirectory() + "/" + name;
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= absolute.size()) {
    std::size_t slash = absolute.find('/', pos);
    if (slash == std::string::npos) slash = absolute.size();
    const std::string part = absolute.substr(pos, slash - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = slash + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  if (result.empty()) return "/";
  if (!name.empty() && name.back() == '/') result += '/';
  return result;
}

bool Dos::CurrentDriveRemovable() {
  struct stat st {};
  if (stat(".", &st) != 0) return false;
  const std::string device =
      "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  auto readFlag = [](const std::string& file) -> std::optional<bool> {
    std::ifstream in(file);
    char c = 0;
    if (!(in >> c)) return std::nullopt;
    return c == '1';
  };
  // A partition carries no flag of its own: its disk's flag applies.
  if (access((device + "/partition").c_str(), F_OK) == 0) {
    if (auto flag = readFlag(device + "/../removable")) return *flag;
  }
  return readFlag(device + "/removable").value_or(false);
}

// ---- Process ----

std::optional<std::string> Dos::Env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string Dos::ProgramPath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "";
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

namespace {
void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}
}  // namespace

void Dos::WriteStdout(const std::string& bytes) { WriteAll(STDOUT_FILENO, bytes); }
void Dos::WriteStderr(const std::string& bytes) { WriteAll(STDERR_FILENO, bytes); }

}  // namespace canvaro::platform
