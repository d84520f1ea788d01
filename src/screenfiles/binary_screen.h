#pragma once
// The binary screen file, the form that keeps every cell exactly: each row
// of the picture as 160 bytes (the character and the attribute of each of
// its 80 cells), then 0x1A and a SAUCE record of data type 5 (binary text)
// and file type 40 (half the width: 80 columns), with the iCE flag and the
// picture's own record fields (title, author, group, date, comments). It is
// read straight into cells, never through the interpreter, so whatever a
// cell holds (a 0x0C, a 0x1B) comes back as that cell. The recovery file is
// written in it; .BIN files of other editors are read by the same rules.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/cell.h"
#include "screenfiles/sauce.h"

namespace canvaro::screenfiles {

inline constexpr std::size_t kBinaryColumns = 80;
inline constexpr std::size_t kBinaryRowBytes = 2 * kBinaryColumns;
inline constexpr std::size_t kMaxBinaryRows = 999;
// The SAUCE data type of binary text, and its file type for 80 columns.
inline constexpr std::uint8_t kSauceBinaryText = 5;
inline constexpr std::uint8_t kSauceBinaryWidth80 = kBinaryColumns / 2;
// The largest file that can hold a binary screen.
inline constexpr std::size_t kMaxBinaryFileSize = kMaxBinaryRows * kBinaryRowBytes + kSauceTailMax;

// A binary screen as read.
struct BinaryScreen {
  std::vector<kit::Cell> cells;  // row by row, kBinaryColumns a row
  bool iceColours = false;
  // The picture's record: none when the file's record holds no title,
  // author, group, date or comment (the record a picture without one is
  // written with). Its TInfo fields, unused by binary text, are cleared.
  std::optional<SauceRecord> sauce;
  std::size_t Rows() const { return cells.size() / kBinaryColumns; }
};

// The whole file for a picture of cells.size() / 80 rows: the rows, 0x1A
// and the record (the picture's own, or a blank one when it has none). The
// record's TInfo3 and TInfo4, which binary text leaves unused, hold a CRC-32
// of the rows (low and high half), so that a file can be told whole.
std::string EncodeBinaryScreenFile(std::span<const kit::Cell> cells, bool iceColours,
                                   const std::optional<SauceRecord>& sauce);

// The CRC-32 (the one of zip and PNG) of bytes.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// Whether the bytes are a whole binary screen file as EncodeBinaryScreenFile
// writes it: the record's file size and check value agree with the rows.
bool BinaryScreenFileIntact(std::span<const std::uint8_t> bytes);

// Whether a record says binary text of 80 columns.
bool IsBinaryScreenRecord(const SauceRecord& record);

// A binary screen from a whole file's bytes, or nothing when they are not
// one: the record must say binary text of 80 columns unless `byName` (the
// file's name says .BIN), and the bytes before the record must be a whole
// number of 160-byte rows, at most 999. A last 0x1A that completes a row is
// a cell, not the end-of-file mark.
std::optional<BinaryScreen> ReadBinaryScreen(std::span<const std::uint8_t> bytes, bool byName);

}  // namespace canvaro::screenfiles
