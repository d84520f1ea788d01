#pragma once
// The SAUCE record: 128 bytes of metadata (title, author, group, date, the
// picture's size and type, flags, font name) at the end of a screen file,
// optionally preceded by a comment block ("COMNT" and 64-byte lines) and a
// single 0x1A end-of-file byte. The loader keeps it apart from the picture;
// the writers put it back after a save.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace canvaro::screenfiles {

inline constexpr std::size_t kSauceRecordSize = 128;
inline constexpr std::size_t kSauceCommentSize = 64;
inline constexpr std::size_t kSauceCommentIdSize = 5;  // "COMNT"
inline constexpr std::uint8_t kEndOfFile = 0x1A;
// The most bytes of a file's end that can hold metadata: the 0x1A, the
// comment block with 255 lines and the record.
inline constexpr std::size_t kSauceTailMax = 1 + kSauceCommentIdSize + 255 * kSauceCommentSize + kSauceRecordSize;

// The character data type: text screens of the file types below.
inline constexpr std::uint8_t kSauceCharacterData = 1;

// SAUCE file types of the character data type (data type 1).
enum class SauceFileType : std::uint8_t { Ascii = 0, Ansi = 1, Avatar = 5 };

// One record as read from a file (every byte kept) or made new, with its
// comment lines (64 bytes each, as read).
class SauceRecord {
 public:
  SauceRecord() = default;
  explicit SauceRecord(const std::array<std::uint8_t, kSauceRecordSize>& bytes) : bytes_(bytes) {}

  const std::array<std::uint8_t, kSauceRecordSize>& Bytes() const { return bytes_; }

  // Text fields, without their padding (trailing spaces and NULs). Setting
  // one cuts it to the field and pads it with spaces.
  std::string Title() const { return Text(kTitle); }
  std::string Author() const { return Text(kAuthor); }
  std::string Group() const { return Text(kGroup); }
  std::string Date() const { return Text(kDate); }  // CCYYMMDD
  std::string FontName() const;                     // NUL-terminated, up to 22
  void SetTitle(std::string_view text) { SetText(kTitle, text); }
  void SetAuthor(std::string_view text) { SetText(kAuthor, text); }
  void SetGroup(std::string_view text) { SetText(kGroup, text); }
  void SetDate(std::string_view ccyymmdd) { SetText(kDate, ccyymmdd); }
  void SetFontName(std::string_view name);

  std::uint32_t FileSize() const;
  void SetFileSize(std::uint32_t size);
  std::uint8_t DataType() const { return bytes_[kDataType]; }
  void SetDataType(std::uint8_t type) { bytes_[kDataType] = type; }
  std::uint8_t FileType() const { return bytes_[kFileType]; }
  void SetFileType(std::uint8_t type) { bytes_[kFileType] = type; }
  // TInfo1..4 (n is 1..4): for character data, 1 is the width, 2 the height.
  std::uint16_t TInfo(int n) const;
  void SetTInfo(int n, std::uint16_t value);
  std::uint8_t CommentCount() const { return bytes_[kComments]; }
  std::uint8_t Flags() const { return bytes_[kFlags]; }
  void SetFlags(std::uint8_t flags) { bytes_[kFlags] = flags; }
  // Flag bit 0: iCE colours (bit 7 of an attribute is a bright background).
  bool IceColours() const { return (bytes_[kFlags] & 0x01) != 0; }
  void SetIceColours(bool on);

  // The comment lines, each kept as 64 bytes (shorter ones are padded with
  // spaces when written). At most 255.
  std::vector<std::string> comments;

  // The bytes written after a picture: 0x1A, the comment block when there
  // are comments, then the record with its comment count set to the
  // number of lines.
  std::string Serialize() const;

  friend bool operator==(const SauceRecord&, const SauceRecord&) = default;

 private:
  struct Field {
    std::size_t offset, size;
  };
  static constexpr Field kTitle{7, 35};
  static constexpr Field kAuthor{42, 20};
  static constexpr Field kGroup{62, 20};
  static constexpr Field kDate{82, 8};
  static constexpr std::size_t kFileSize = 90;
  static constexpr std::size_t kDataType = 94;
  static constexpr std::size_t kFileType = 95;
  static constexpr std::size_t kTInfo1 = 96;
  static constexpr std::size_t kComments = 104;
  static constexpr std::size_t kFlags = 105;
  static constexpr Field kFont{106, 22};

  std::string Text(Field field) const;
  void SetText(Field field, std::string_view text);

  std::array<std::uint8_t, kSauceRecordSize> bytes_{};
};

// A new record as the editor adds one: "SAUCE", version "00", the date
// (CCYYMMDD), data type 1 (character), font "IBM VGA", every other field
// empty.
SauceRecord NewSauceRecord(std::string_view ccyymmdd);

// What a saved picture is, for the record written after it.
struct SaucePicture {
  SauceFileType fileType = SauceFileType::Ascii;
  std::uint32_t fileSize = 0;  // bytes of the picture, without the 0x1A
  std::uint16_t width = 0;     // cells of a row
  std::uint16_t height = 0;    // rows written
  bool iceColours = false;
};

// The record written after a saved picture: the file size, data type 1,
// the file type, width (TInfo1), height (TInfo2) and the iCE bit of the
// picture; every other byte, the comments included, as it was.
SauceRecord SauceForPicture(SauceRecord record, const SaucePicture& picture);

// What the end of a file holds. `dataSize` is how many bytes of the file
// are the picture (interpreted); the rest is metadata.
struct SauceTail {
  std::uint64_t dataSize = 0;
  std::optional<SauceRecord> record;
};

// Looks at the end of a file of `fileSize` bytes, of which `tail` holds the
// last tail.size() bytes (at most kSauceTailMax are needed). A record is
// there when the last 128 bytes start with "SAUCE00", whatever its file-size
// field holds; the comment block belongs to it when "COMNT" stands where the
// record's comment count puts it (otherwise the record stands alone and has
// no comments); a single 0x1A right before them is metadata too. A file
// with no record whose last byte is 0x1A loses that byte. Every reader of a
// screen file's end (the loader, and with it the editor, canvaro-convert
// and a recovery file loaded again) decides here.
SauceTail FindSauce(std::span<const std::uint8_t> tail, std::uint64_t fileSize);
// The same for a whole file at hand.
SauceTail FindFileSauce(std::span<const std::uint8_t> file);

}  // namespace canvaro::screenfiles
