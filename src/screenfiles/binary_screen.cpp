/*
 * Turns cells into the bytes of a binary screen file and back, and tells whether such a file is
 * whole. Encoding writes the rows first, because the record behind them carries their size and
 * CRC. The reader and the check both find the record through TailOf and the end of the rows
 * through RowBytes, so they agree on which bytes are cells. The reader does not compare the CRC;
 * that is left to BinaryScreenFileIntact.
 */
#include "screenfiles/binary_screen.h"

#include <algorithm>
#include <array>

namespace canvaro::screenfiles {
namespace {

// Entry n is the CRC step for byte value n, lowest bit first, worked out at compile time so that
// Crc32 takes a whole byte per step.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

// The bytes of a file that are its rows, by the rules of ReadBinaryScreen;
// nothing when they are no whole number of rows (at most 999).
std::optional<std::size_t> RowBytes(std::span<const std::uint8_t> bytes, const SauceTail& found) {
  // For example, a size of 319 with 0x1A at index 319 becomes 320, two rows, while 318 gives
  // nothing. A size of 0 passes as no rows.
  auto data = static_cast<std::size_t>(found.dataSize);
  // The metadata's 0x1A may be a row's last attribute instead.
  if (data % kBinaryRowBytes != 0 && (data + 1) % kBinaryRowBytes == 0 && data < bytes.size() &&
      bytes[data] == kEndOfFile)
    ++data;
  if (data % kBinaryRowBytes != 0 || data / kBinaryRowBytes > kMaxBinaryRows) return std::nullopt;
  return data;
}

// Searches only the end of the file, but passes the full size along, since RowBytes uses the data
// size found as an offset from the file's start.
SauceTail TailOf(std::span<const std::uint8_t> bytes) {
  const std::size_t tailSize = std::min(bytes.size(), kSauceTailMax);
  return FindSauce(bytes.subspan(bytes.size() - tailSize), bytes.size());
}

// A record that carries nothing of a picture's own: the one written for a
// picture that has none.
bool Blank(const SauceRecord& record) {
  // The iCE flag is not looked at: ReadBinaryScreen copies it into the screen before a blank
  // record is dropped.
  return record.Title().empty() && record.Author().empty() && record.Group().empty() && record.Date().empty() &&
         record.comments.empty();
}

}  // namespace

std::string EncodeBinaryScreenFile(std::span<const kit::Cell> cells, bool iceColours,
                                   const std::optional<SauceRecord>& sauce) {
  // Cells beyond the last whole row are left out: 170 cells give 2 rows.
  const std::size_t rows = cells.size() / kBinaryColumns;
  std::string bytes;
  bytes.reserve(rows * kBinaryRowBytes + kSauceRecordSize + 1);
  for (std::size_t i = 0; i < rows * kBinaryColumns; ++i) {
    bytes += static_cast<char>(cells[i].ch);
    bytes += static_cast<char>(cells[i].attr);
  }
  SauceRecord record = sauce ? *sauce : NewSauceRecord("");
  // Must be set before the record is appended, as the size counts the rows alone.
  record.SetFileSize(static_cast<std::uint32_t>(bytes.size()));
  record.SetDataType(kSauceBinaryText);
  record.SetFileType(kSauceBinaryWidth80);
  // Binary text keeps its width in the file type; the size fields are not
  // used.
  record.SetTInfo(1, 0);
  record.SetTInfo(2, 0);
  const std::uint32_t check = Crc32(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  record.SetTInfo(3, static_cast<std::uint16_t>(check & 0xFFFF));
  record.SetTInfo(4, static_cast<std::uint16_t>(check >> 16));
  record.SetIceColours(iceColours);
  bytes += record.Serialize();
  return bytes;
}

bool IsBinaryScreenRecord(const SauceRecord& record) {
  return record.DataType() == kSauceBinaryText && record.FileType() == kSauceBinaryWidth80;
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint8_t b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool BinaryScreenFileIntact(std::span<const std::uint8_t> bytes) {
  const SauceTail found = TailOf(bytes);
  if (!found.record || !IsBinaryScreenRecord(*found.record)) return false;
  const std::optional<std::size_t> data = RowBytes(bytes, found);
  // A file that lost whole rows still divides by 160; the size in the record gives it away.
  if (!data || found.record->FileSize() != *data) return false;
  const std::uint32_t check =
      static_cast<std::uint32_t>(found.record->TInfo(3)) | static_cast<std::uint32_t>(found.record->TInfo(4)) << 16;
  return Crc32(bytes.first(*data)) == check;
}

std::optional<BinaryScreen> ReadBinaryScreen(std::span<const std::uint8_t> bytes, bool byName) {
  SauceTail found = TailOf(bytes);
  if (!byName && !(found.record && IsBinaryScreenRecord(*found.record))) return std::nullopt;
  const std::optional<std::size_t> data = RowBytes(bytes, found);
  if (!data) return std::nullopt;

  BinaryScreen screen;
  screen.cells.resize(*data / 2);
  for (std::size_t i = 0; i < screen.cells.size(); ++i) screen.cells[i] = kit::Cell{bytes[2 * i], bytes[2 * i + 1]};
  if (found.record) {
    screen.iceColours = found.record->IceColours();
    // These fields hold the CRC of the rows as read, which would be stale once the picture
    // changes. Another kind of record keeps its own values.
    if (IsBinaryScreenRecord(*found.record))
      for (int n = 1; n <= 4; ++n) found.record->SetTInfo(n, 0);
    if (!Blank(*found.record)) screen.sauce = std::move(found.record);
  }
  return screen;
}

}  // namespace canvaro::screenfiles
