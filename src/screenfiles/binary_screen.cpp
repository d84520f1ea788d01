#include "screenfiles/binary_screen.h"

#include <algorithm>

namespace canvaro::screenfiles {
namespace {

// A record that carries nothing of a picture's own: the one written for a
// picture that has none.
bool Blank(const SauceRecord& record) {
  return record.Title().empty() && record.Author().empty() && record.Group().empty() && record.Date().empty() &&
         record.comments.empty();
}

}  // namespace

std::string EncodeBinaryScreenFile(std::span<const kit::Cell> cells, bool iceColours,
                                   const std::optional<SauceRecord>& sauce) {
  const std::size_t rows = cells.size() / kBinaryColumns;
  std::string bytes;
  bytes.reserve(rows * kBinaryRowBytes + kSauceRecordSize + 1);
  for (std::size_t i = 0; i < rows * kBinaryColumns; ++i) {
    bytes += static_cast<char>(cells[i].ch);
    bytes += static_cast<char>(cells[i].attr);
  }
  SauceRecord record = sauce ? *sauce : NewSauceRecord("");
  record.SetFileSize(static_cast<std::uint32_t>(bytes.size()));
  record.SetDataType(kSauceBinaryText);
  record.SetFileType(kSauceBinaryWidth80);
  // Binary text keeps its width in the file type; the size fields are not
  // used.
  record.SetTInfo(1, 0);
  record.SetTInfo(2, 0);
  record.SetIceColours(iceColours);
  bytes += record.Serialize();
  return bytes;
}

bool IsBinaryScreenRecord(const SauceRecord& record) {
  return record.DataType() == kSauceBinaryText && record.FileType() == kSauceBinaryWidth80;
}

std::optional<BinaryScreen> ReadBinaryScreen(std::span<const std::uint8_t> bytes, bool byName) {
  const std::size_t tailSize = std::min(bytes.size(), kSauceTailMax);
  SauceTail found = FindSauce(bytes.subspan(bytes.size() - tailSize), bytes.size());
  if (!byName && !(found.record && IsBinaryScreenRecord(*found.record))) return std::nullopt;
  auto data = static_cast<std::size_t>(found.dataSize);
  // The metadata's 0x1A may be a row's last attribute instead.
  if (data % kBinaryRowBytes != 0 && (data + 1) % kBinaryRowBytes == 0 && data < bytes.size() &&
      bytes[data] == kEndOfFile)
    ++data;
  if (data % kBinaryRowBytes != 0 || data / kBinaryRowBytes > kMaxBinaryRows) return std::nullopt;

  BinaryScreen screen;
  screen.cells.resize(data / 2);
  for (std::size_t i = 0; i < screen.cells.size(); ++i) screen.cells[i] = kit::Cell{bytes[2 * i], bytes[2 * i + 1]};
  if (found.record) {
    screen.iceColours = found.record->IceColours();
    if (!Blank(*found.record)) screen.sauce = std::move(found.record);
  }
  return screen;
}

}  // namespace canvaro::screenfiles
