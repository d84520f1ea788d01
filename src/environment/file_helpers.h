#pragma once
// File and string helpers shared by the editor and the screen-file code:
// path and fill operations on texts, opening and reading that repeat at
// once while the system answers "access denied", existence tests for names
// the user types, and a buffered reader of CR-ended text lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace canvaro::environment {

// A text holds at most this many bytes.
inline constexpr std::size_t kMaxText = 255;

// The most attempts OpenRetry and ReadRetry make while the answer is
// "access denied" (DOS error 5).
inline constexpr int RetryLimit = 150;

// ---- Texts ----

// Appends the separator "/" unless the path is empty, already ends with one,
// or is already a full text of 255 bytes.
void AddBackslash(std::string& path);
// A copy of the path with AddBackslash applied.
std::string WithBackslash(std::string path);
// Decimal digits, "-" in front of a negative number.
std::string NumberText(std::int32_t number);
// Width characters: the text's first `width`, or fill characters in front.
std::string PadLeft(const std::string& text, char fill, std::size_t width);
// Width characters: the text's first `width`, or fill characters after it.
std::string PadRight(const std::string& text, char fill, std::size_t width);
// The text without every `trim` character at its end.
std::string TrimTrailing(const std::string& text, char trim);

// ---- Files ----

// A file variable: a name bound to it, the handle while it is open, and the
// DOS error of its last failed operation.
struct TextFile {
  std::string name;
  platform::Handle handle = platform::kNoHandle;
  std::size_t recordSize = 1;
  int pendingError = platform::dos_error::kOk;
};

// Binds the name to a closed file variable and clears its pending error.
void PrepareFile(TextFile& file, const std::string& name);
// Opens the bound file for reading, deny none (open mode 0x40), with records
// of `recordSize` bytes, retrying while the answer is error 5. Only a
// regular file is opened (a FIFO or device could make a read wait for
// ever): anything else is error 2, file not found.
bool OpenRetry(platform::Dos& dos, TextFile& file, std::size_t recordSize);
// Reads up to `records` records into `buffer`; `recordsRead` tells how many
// arrived (fewer at the end of the file, which is no error). Retries while
// the answer is error 5.
bool ReadRetry(platform::Dos& dos, TextFile& file, void* buffer, std::size_t records, std::size_t& recordsRead);
// Reads the whole bound file into `bytes` (opened and read as OpenRetry
// and ReadRetry do, then closed), or, when it holds more than `limit`
// bytes, more than `limit` of them (the reading stops there); false, with
// the file's pending error set, when it cannot be opened, read or closed.
bool ReadWholeFile(platform::Dos& dos, TextFile& file, std::vector<std::uint8_t>& bytes, std::size_t limit);
// Whether a file (normal, read-only, hidden) of that name exists; with
// wildcards, whether any matches. Directories and system entries (devices,
// FIFOs, sockets) do not count.
bool FileExists(platform::Dos& dos, const std::string& name);
// Whether the name is a device (a character device, FIFO or socket). Never
// waits for the other end of a FIFO.
bool IsDevice(platform::Dos& dos, const std::string& name);

// Why no file may be written at a name, or nothing when one may (nothing
// is there, or a regular file): "is a directory" or "is not a regular file"
// (a device, a FIFO, a socket). A symbolic link counts as what it leads to;
// one that leads nowhere as nothing. Names are matched ignoring case.
std::optional<std::string> NotAFileToWrite(platform::Dos& dos, const std::string& name);

// ---- Line reader ----

// Reads a file line by line through a 2048-byte buffer. A line ends at CR;
// LF and SUB are skipped wherever they stand; a line longer than 255 bytes
// comes back in pieces of 255. The operations are NewLineReader (the
// constructor), OpenLineReader (Open), ReadLine, LineWasRead,
// CloseLineReader (Close) and FreeLineReader (the destructor, or Free).
class LineReader {
 public:
  static constexpr std::size_t kBufferSize = 2048;

  explicit LineReader(platform::Dos& dos);
  ~LineReader() { Free(); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens the file and fills the buffer once; false when it cannot be opened.
  bool Open(const std::string& name);
  // The next line; LineWasRead then tells whether this call found any data.
  std::string ReadLine();
  bool LineWasRead() const { return lineRead_; }
  // Closes the file; true when the close succeeded.
  bool Close();
  // Closes the file if it is open, ignoring any error.
  void Free();

 private:
  void FillBuffer();
  std::uint8_t NextByte();

  platform::Dos& dos_;
  TextFile file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 1;  // 1-based index of the next byte to hand out
  std::size_t count_ = 0;     // valid bytes in the buffer; 0 at the end of the file
  bool lineRead_ = false;
};

}  // namespace canvaro::environment
