/*
 * Text padding and path helpers, file access that tries again while the system answers "access
 * denied", and a reader that takes a file apart into lines. A TextFile carries the name, handle,
 * record size and last error between calls: PrepareFile sets it up, OpenRetry fixes the record
 * size, and ReadRetry counts in that size. ReadWholeFile and LineReader are built on these with
 * one-byte records, so their record counts are byte counts.
 */
#include "environment/file_helpers.h"

#include <algorithm>
#include <new>

namespace canvaro::environment {

namespace dos_error = platform::dos_error;

// ---- Texts ----

void AddBackslash(std::string& path) {
  // An empty path stays empty, because a "/" added to it would name the root directory.
  if (path.empty() || path.back() == '/' || path.size() >= kMaxText) return;
  path += '/';
}

std::string WithBackslash(std::string path) {
  AddBackslash(path);
  return path;
}

std::string NumberText(std::int32_t number) { return std::to_string(number); }

// A text too long keeps its first characters, even in a number: "7" with '0' and width 2 gives
// "07", but "1234" gives "12".
std::string PadLeft(const std::string& text, char fill, std::size_t width) {
  width = std::min(width, kMaxText);
  if (text.size() >= width) return text.substr(0, width);
  return std::string(width - text.size(), fill) + text;
}

std::string PadRight(const std::string& text, char fill, std::size_t width) {
  width = std::min(width, kMaxText);
  if (text.size() >= width) return text.substr(0, width);
  return text + std::string(width - text.size(), fill);
}

std::string TrimTrailing(const std::string& text, char trim) {
  const std::size_t last = text.find_last_not_of(trim);
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// ---- Files ----

void PrepareFile(TextFile& file, const std::string& name) {
  file.name = name;
  file.handle = platform::kNoHandle;
  file.pendingError = dos_error::kOk;
}

namespace {

// Performs `attempt` while it answers error 5, at most RetryLimit times, and
// keeps the last answer as the file's pending error.
template <typename Attempt>
bool Retry(TextFile& file, Attempt attempt) {
  // Starting from "access denied" lets the loop make its first attempt; any other answer, success
  // or error, ends it at once.
  int error = dos_error::kAccessDenied;
  for (int left = RetryLimit; error == dos_error::kAccessDenied && left > 0; --left) error = attempt();
  file.pendingError = error;
  return error == dos_error::kOk;
}

}  // namespace

bool OpenRetry(platform::Dos& dos, TextFile& file, std::size_t recordSize) {
  // A size of 0 becomes 1, since ReadRetry divides by it.
  file.recordSize = recordSize == 0 ? 1 : recordSize;
  return Retry(file, [&] { return dos.OpenRegular(file.name, platform::open_mode::kReadDenyNone, file.handle); });
}

bool ReadRetry(platform::Dos& dos, TextFile& file, void* buffer, std::size_t records, std::size_t& recordsRead) {
  recordsRead = 0;
  std::size_t got = 0;
  const bool ok = Retry(file, [&] { return dos.Read(file.handle, buffer, records * file.recordSize, got); });
  // Only whole records count: 300 bytes read with a record size of 128 give 2, though the buffer
  // holds the rest too.
  if (ok) recordsRead = got / file.recordSize;
  return ok;
}

// Reading stops once the size passes `limit`, and that still returns true, so the caller must
// compare bytes.size() with the limit. With a limit of 100000 and full blocks, it stops at 131072
// bytes.
bool ReadWholeFile(platform::Dos& dos, TextFile& file, std::vector<std::uint8_t>& bytes, std::size_t limit) {
  bytes.clear();
  if (!OpenRetry(dos, file, 1)) return false;
  constexpr std::size_t kBlock = 64 * 1024;
  bool ok = true;
  for (;;) {
    const std::size_t have = bytes.size();
    bytes.resize(have + kBlock);
    std::size_t got = 0;
    ok = ReadRetry(dos, file, bytes.data() + have, kBlock, got);
    bytes.resize(have + got);
    if (!ok || got == 0 || bytes.size() > limit) break;
  }
  const int closed = dos.Close(file.handle);
  file.handle = platform::kNoHandle;
  // A close error is reported only after good reads, so that it never replaces the read error in
  // pendingError.
  if (ok && closed != dos_error::kOk) {
    file.pendingError = closed;
    ok = false;
  }
  return ok;
}

bool FileExists(platform::Dos& dos, const std::string& name) {
  constexpr std::uint8_t kFilesOnly = platform::attr::kReadOnly | platform::attr::kHidden | platform::attr::kArchive;
  static_assert(kFilesOnly == 0x23);
  std::vector<platform::FindEntry> found;
  return !name.empty() && dos.Find(name, kFilesOnly, found) == dos_error::kOk;
}

bool IsDevice(platform::Dos& dos, const std::string& name) {
  if (name.empty()) return false;
  TextFile file;
  PrepareFile(file, name);
  // Plain Open, not the OpenRegular used by OpenRetry, because a device must be opened here to be
  // asked what it is.
  if (dos.Open(file.name, platform::open_mode::kReadDenyNone, file.handle) != dos_error::kOk) {
    // A socket cannot be opened at all; it is still a device, not a file.
    std::uint8_t attributes = 0;
    return dos.Exists(name) && dos.GetAttributes(name, attributes) == dos_error::kOk &&
           (attributes & platform::attr::kSystem) != 0;
  }
  std::uint16_t info = 0;
  const bool device = dos.DeviceInfo(file.handle, info) == dos_error::kOk && (info & 0x80) != 0;
  dos.Close(file.handle);
  return device;
}

// The text returned is the end of a message that begins with the name; nullopt means no objection,
// which includes a name whose attributes cannot be read.
std::optional<std::string> NotAFileToWrite(platform::Dos& dos, const std::string& name) {
  if (name.empty() || dos.IsRegularFile(name)) return std::nullopt;
  std::uint8_t attributes = 0;
  if (dos.GetAttributes(name, attributes) != dos_error::kOk) return std::nullopt;
  if ((attributes & platform::attr::kDirectory) != 0) return "is a directory";
  // A link to nothing has no permission bits of what it leads to.
  if (!dos.Permissions(name)) return std::nullopt;
  return "is not a regular file";
}

// ---- Line reader ----

LineReader::LineReader(platform::Dos& dos) : dos_(dos) {
  try {
    buffer_.resize(kBufferSize);
  } catch (const std::bad_alloc&) {
    throw platform::RuntimeError{203, "NewLineReader"};
  }
}

bool LineReader::Open(const std::string& name) {
  Free();
  PrepareFile(file_, name);
  if (!OpenRetry(dos_, file_, 1)) {
    file_.handle = platform::kNoHandle;
    count_ = 0;
    position_ = 1;
    lineRead_ = false;
    return false;
  }
  FillBuffer();
  lineRead_ = count_ > 0;
  return true;
}

// position_ counts from 1, so position_ > count_ means the buffer is used up. A failed read leaves
// count_ at 0, just as the end of the file does.
void LineReader::FillBuffer() {
  std::size_t got = 0;
  count_ =
      (file_.handle != platform::kNoHandle && ReadRetry(dos_, file_, buffer_.data(), buffer_.size(), got)) ? got : 0;
  position_ = 1;
}

// The next byte, or 0 at the end of the file. The buffer is refilled as
// soon as its last byte is handed out, so that count_ tells at once whether
// more data follows.
std::uint8_t LineReader::NextByte() {
  if (position_ > count_) FillBuffer();
  const std::uint8_t byte = count_ > 0 ? buffer_[position_ - 1] : 0;
  ++position_;
  if (position_ > count_) FillBuffer();
  return byte;
}

// lineRead_ tells an empty line from the end of the file: after "A" CR LF, the second call skips
// the LF, meets the end and leaves it false. A last line without CR is still returned, and a line
// reaching kMaxText is split, its rest coming with the next call.
std::string LineReader::ReadLine() {
  lineRead_ = false;
  std::string line;
  for (;;) {
    const std::uint8_t byte = NextByte();
    if (byte == 0x00 && count_ == 0) break;      // end of the file
    if (byte == 0x0A || byte == 0x1A) continue;  // LF and SUB are skipped
    lineRead_ = true;
    if (byte == 0x0D) break;  // CR ends the line
    line += static_cast<char>(byte);
    if (line.size() == kMaxText) break;
  }
  return line;
}

bool LineReader::Close() {
  if (file_.handle == platform::kNoHandle) return false;
  const int error = dos_.Close(file_.handle);
  file_.handle = platform::kNoHandle;
  file_.pendingError = error;
  return error == dos_error::kOk;
}

// Unlike Close, this drops the close error and the buffered bytes, so Open can call it whether or
// not a file is open.
void LineReader::Free() {
  if (file_.handle != platform::kNoHandle) dos_.Close(file_.handle);
  file_.handle = platform::kNoHandle;
  count_ = 0;
  position_ = 1;
}

}  // namespace canvaro::environment
