// The SAUCE record: reading it from a file's end, its fields, and the bytes
// written after a saved picture.

#include "screenfiles/sauce.h"

#include <algorithm>
#include <cstring>

namespace canvaro::screenfiles {

namespace {

constexpr std::string_view kSauceId = "SAUCE00";
constexpr std::string_view kCommentId = "COMNT";

// The length test comes before memcmp, so an id that would run past the end gives false and no
// byte outside the span is read.
bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id) {
  if (at + id.size() > bytes.size()) return false;
  return std::memcmp(bytes.data() + at, id.data(), id.size()) == 0;
}

}  // namespace

// Only trailing padding goes: the whole field is copied first, so a NUL between two words stays in
// the text.
std::string SauceRecord::Text(Field field) const {
  std::string text(reinterpret_cast<const char*>(bytes_.data() + field.offset), field.size);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

void SauceRecord::SetText(Field field, std::string_view text) {
  const std::size_t n = std::min(text.size(), field.size);
  // The whole field is blanked before the copy, so a shorter text leaves no rest of the old value
  // behind it.
  std::memset(bytes_.data() + field.offset, ' ', field.size);
  std::memcpy(bytes_.data() + field.offset, text.data(), n);
}

// When none of the 22 bytes is NUL, find returns the field's end and the name is all 22
// characters.
std::string SauceRecord::FontName() const {
  const auto* begin = bytes_.data() + kFont.offset;
  const auto* end = std::find(begin, begin + kFont.size, std::uint8_t{0});
  return std::string(begin, end);
}

void SauceRecord::SetFontName(std::string_view name) {
  const std::size_t n = std::min(name.size(), kFont.size);
  std::memset(bytes_.data() + kFont.offset, 0, kFont.size);
  std::memcpy(bytes_.data() + kFont.offset, name.data(), n);
}

// The lowest byte comes first: 0x10 0x27 0x00 0x00 reads as 0x2710, which is 10000.
std::uint32_t SauceRecord::FileSize() const {
  return static_cast<std::uint32_t>(bytes_[kFileSize]) | static_cast<std::uint32_t>(bytes_[kFileSize + 1]) << 8 |
         static_cast<std::uint32_t>(bytes_[kFileSize + 2]) << 16 |
         static_cast<std::uint32_t>(bytes_[kFileSize + 3]) << 24;
}

void SauceRecord::SetFileSize(std::uint32_t size) {
  for (std::size_t i = 0; i < 4; ++i) bytes_[kFileSize + i] = static_cast<std::uint8_t>(size >> (8 * i));
}

// Each value takes two bytes, low byte first, so n = 2 reads offsets 98 and 99. n is not checked;
// outside 1..4 it would reach other fields.
std::uint16_t SauceRecord::TInfo(int n) const {
  const std::size_t at = kTInfo1 + 2 * static_cast<std::size_t>(n - 1);
  return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
}

void SauceRecord::SetTInfo(int n, std::uint16_t value) {
  const std::size_t at = kTInfo1 + 2 * static_cast<std::size_t>(n - 1);
  bytes_[at] = static_cast<std::uint8_t>(value);
  bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void SauceRecord::SetIceColours(bool on) {
  bytes_[kFlags] = static_cast<std::uint8_t>(on ? bytes_[kFlags] | 0x01 : bytes_[kFlags] & ~0x01);
}

std::string SauceRecord::Serialize() const {
  // The record's count is a single byte, so of 300 comments the first 255 are written and the
  // count agrees with them.
  const std::size_t lines = std::min<std::size_t>(comments.size(), 255);
  std::string out;
  out.reserve(1 + (lines ? kSauceCommentIdSize + lines * kSauceCommentSize : 0) + kSauceRecordSize);
  out.push_back(static_cast<char>(kEndOfFile));
  if (lines > 0) {
    out.append(kCommentId);
    for (std::size_t i = 0; i < lines; ++i) {
      std::string line = comments[i].substr(0, kSauceCommentSize);
      line.resize(kSauceCommentSize, ' ');
      out.append(line);
    }
  }
  // The count goes into a copy, because this method is const. CommentCount() therefore keeps
  // telling what was read, even after `comments` has changed.
  std::array<std::uint8_t, kSauceRecordSize> record = bytes_;
  record[kComments] = static_cast<std::uint8_t>(lines);
  out.append(reinterpret_cast<const char*>(record.data()), record.size());
  return out;
}

SauceRecord NewSauceRecord(std::string_view ccyymmdd) {
  std::array<std::uint8_t, kSauceRecordSize> bytes{};
  std::memcpy(bytes.data(), kSauceId.data(), kSauceId.size());
  SauceRecord record(bytes);
  // The array starts as zeros; setting empty texts turns these three fields into spaces, the
  // padding SetText uses.
  record.SetTitle("");
  record.SetAuthor("");
  record.SetGroup("");
  record.SetDate(ccyymmdd);
  record.SetDataType(kSauceCharacterData);
  record.SetFontName("IBM VGA");
  return record;
}

SauceRecord SauceForPicture(SauceRecord record, const SaucePicture& picture) {
  record.SetFileSize(picture.fileSize);
  record.SetDataType(kSauceCharacterData);
  record.SetFileType(static_cast<std::uint8_t>(picture.fileType));
  record.SetTInfo(1, picture.width);
  record.SetTInfo(2, picture.height);
  record.SetIceColours(picture.iceColours);
  return record;
}

// Works back from the file's end: the record, then its comment block, then one 0x1A. For a
// 1000-byte file with two comments, the record starts at 872 and the block (5 + 2 * 64 = 133) at
// 739; with 0x1A at 738, dataSize is 738.
SauceTail FindSauce(std::span<const std::uint8_t> tail, std::uint64_t fileSize) {
  SauceTail result;
  result.dataSize = fileSize;
  const std::size_t have = tail.size();
  const bool lastIsEof = have > 0 && tail[have - 1] == kEndOfFile;
  // The size tests stand first, since `have - kSauceRecordSize` would wrap around on a shorter
  // tail.
  if (have < kSauceRecordSize || fileSize < kSauceRecordSize || !StartsWith(tail, have - kSauceRecordSize, kSauceId)) {
    if (lastIsEof && fileSize > 0) result.dataSize = fileSize - 1;
    return result;
  }
  std::array<std::uint8_t, kSauceRecordSize> bytes{};
  std::memcpy(bytes.data(), tail.data() + have - kSauceRecordSize, kSauceRecordSize);
  SauceRecord record(bytes);

  // Where the metadata starts, as an offset into the tail and into the file.
  std::size_t start = have - kSauceRecordSize;
  const std::size_t lines = record.CommentCount();
  const std::size_t block = kSauceCommentIdSize + lines * kSauceCommentSize;
  // `start >= block` keeps the subtraction from wrapping when the count claims more lines than the
  // tail holds. If the id is missing, `comments` stays empty although the record's count byte is
  // kept; Serialize then writes 0.
  if (lines > 0 && start >= block && fileSize - kSauceRecordSize >= block &&
      StartsWith(tail, start - block, kCommentId)) {
    start -= block;
    for (std::size_t i = 0; i < lines; ++i) {
      const auto* line = tail.data() + start + kSauceCommentIdSize + i * kSauceCommentSize;
      record.comments.emplace_back(reinterpret_cast<const char*>(line), kSauceCommentSize);
    }
  }
  // The record's file-size field does not decide: line ends changed by a
  // transfer or by version control (CR LF to LF) leave it larger than the
  // bytes before the record, and a record whose field says 0 is common.
  std::uint64_t dataSize = fileSize - (have - start);
  // `have - start` is the length of the metadata, which holds for a partial tail as well as a
  // whole file. One 0x1A is dropped at most, so a picture that itself ends in 0x1A keeps its own.
  if (start > 0 && tail[start - 1] == kEndOfFile) --dataSize;
  result.dataSize = dataSize;
  result.record = std::move(record);
  return result;
}

SauceTail FindFileSauce(std::span<const std::uint8_t> file) {
  // last() must not be asked for more bytes than the span has, hence the min for small files.
  return FindSauce(file.last(std::min(file.size(), kSauceTailMax)), file.size());
}

}  // namespace canvaro::screenfiles
