/*
 * Loads a whole PNG file into memory and turns it into one array of colours. ReadPng walks the
 * chunks, joins the IDAT bodies and hands them to Inflate, then undoes the row filters and maps
 * each sample to a colour. Inflate goes block by block and builds the Huffman tables that
 * InflateCodes decodes with. One BitReader and one output vector serve all blocks, because a block
 * can start in the middle of a byte and a copy can reach back into earlier blocks. A broken stream
 * travels up as an empty optional.
 */
#pragma once
// Reads the pixels of a PNG file (non-interlaced, palette or grey up to 8
// bits, or RGB/RGBA with 8 bits), so that tests can compare pictures that
// another program rendered. Carries its own inflate, so that the tests
// need no image library.

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace canvaro::test {

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // row-major, 0xRRGGBB
  // Coordinates count from 0 and are not checked, so the caller keeps x below width and y below
  // height.
  std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

namespace png_detail {

// Reads from memory it does not own, so the data must outlive the reader. After each call of Bits
// fewer than 8 bits stay in buffer_; with the 13 bits that are the most asked for here, it never
// holds more than 20.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // The next n bits, least significant first; nothing when the data ends.
  std::optional<unsigned> Bits(int n) {
    // From a first byte 0xB5, Bits(3) gives 5 and Bits(2) then gives 2. Bits(0) gives 0 without
    // touching the data, which codes without extra bits rely on.
    while (count_ < n) {
      if (pos_ >= size_) return std::nullopt;
      buffer_ |= static_cast<std::uint32_t>(data_[pos_++]) << count_;
      count_ += 8;
    }
    const unsigned value = buffer_ & ((1u << n) - 1);
    buffer_ >>= n;
    count_ -= n;
    return value;
  }
  // The bits dropped are the rest of a byte already fetched, so pos_ stands at the next whole
  // byte.
  void AlignToByte() {
    buffer_ = 0;
    count_ = 0;
  }
  // Goes past the bit buffer, so AlignToByte has to come first; bits still waiting there would
  // otherwise be returned after later bytes.
  std::optional<std::uint8_t> Byte() {
    if (pos_ >= size_) return std::nullopt;
    return data_[pos_++];
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::uint32_t buffer_ = 0;
  int count_ = 0;
};

// A canonical Huffman code: the number of codes of each length and the
// symbols in code order.
struct Huffman {
  std::array<int, 16> count{};
  std::vector<int> symbol;
  explicit Huffman(const std::vector<int>& lengths) {
    for (int len : lengths) ++count[static_cast<std::size_t>(len)];
    // Length 0 marks a symbol that is not used. Left in, these would push every offset up, as
    // offset[1] starts from count[0].
    count[0] = 0;
    std::array<int, 16> offset{};
    for (int len = 1; len < 16; ++len) offset[len] = offset[len - 1] + count[len - 1];
    symbol.resize(lengths.size());
    // Going through the symbols in ascending order gives the canonical order within a length.
    // Lengths {2, 1, 0, 2} give the symbols 1, 0, 3, with the codes 0, 10 and 11.
    for (std::size_t s = 0; s < lengths.size(); ++s)
      if (lengths[s] != 0) symbol[static_cast<std::size_t>(offset[lengths[s]]++)] = static_cast<int>(s);
  }
  // first is the lowest code of the current length and index its place in symbol. With the codes
  // 0, 10 and 11, the bits 1 1 fail at length 1, then code 3 with first 2 and index 1 gives
  // symbol[2]. Bits are taken singly because a Huffman code arrives with its highest bit first.
  std::optional<int> Decode(BitReader& in) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      const auto bit = in.Bits(1);
      if (!bit) return std::nullopt;
      code |= static_cast<int>(*bit);
      const int n = count[static_cast<std::size_t>(len)];
      if (code - n < first) return symbol[static_cast<std::size_t>(index + (code - first))];
      index += n;
      first += n;
      first <<= 1;
      code <<= 1;
    }
    return std::nullopt;
  }
};

// Indexed by symbol minus 257. Symbol 266 has base 13 and one extra bit, so it stands for a length
// of 13 or 14.
constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

inline bool InflateCodes(BitReader& in, const Huffman& lengths, const Huffman& dists, std::vector<std::uint8_t>& out) {
  for (;;) {
    const auto sym = lengths.Decode(in);
    if (!sym) return false;
    if (*sym < 256) {
      out.push_back(static_cast<std::uint8_t>(*sym));
      continue;
    }
    if (*sym == 256) return true;
    const int li = *sym - 257;
    // Symbols 286 and 287 have codes in the fixed table but stand for no length.
    if (li >= 29) return false;
    const auto lextra = in.Bits(kLengthExtra[static_cast<std::size_t>(li)]);
    // The order of reading is fixed by the format: length symbol, its extra bits, distance symbol,
    // its extra bits.
    const auto di = dists.Decode(in);
    if (!lextra || !di || *di >= 30) return false;
    const auto dextra = in.Bits(kDistExtra[static_cast<std::size_t>(*di)]);
    if (!dextra) return false;
    const std::size_t length = static_cast<std::size_t>(kLengthBase[static_cast<std::size_t>(li)]) + *lextra;
    const std::size_t dist = static_cast<std::size_t>(kDistBase[static_cast<std::size_t>(*di)]) + *dextra;
    if (dist > out.size()) return false;
    // Copies byte by byte because the source may overlap what is being written: after "ab",
    // distance 2 and length 5 append "ababa".
    for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - dist]);
  }
}

// A zlib stream inflated; nothing when it is broken.
inline std::optional<std::vector<std::uint8_t>> Inflate(const std::vector<std::uint8_t>& zlib) {
  if (zlib.size() < 2) return std::nullopt;
  BitReader in(zlib.data() + 2, zlib.size() - 2);
  std::vector<std::uint8_t> out;
  for (;;) {
    const auto last = in.Bits(1);
    const auto type = in.Bits(2);
    if (!last || !type) return std::nullopt;
    if (*type == 0) {
      in.AlignToByte();
      // Each declarator is evaluated before the next, so the four bytes arrive in file order. The
      // length has its low byte first.
      const auto l0 = in.Byte(), l1 = in.Byte(), n0 = in.Byte(), n1 = in.Byte();
      if (!l0 || !l1 || !n0 || !n1) return std::nullopt;
      const unsigned len = *l0 | (*l1 << 8);
      for (unsigned i = 0; i < len; ++i) {
        const auto b = in.Byte();
        if (!b) return std::nullopt;
        out.push_back(*b);
      }
    } else if (*type == 1) {
      // Symbols 286 and 287 need their lengths too, since they move the start of the 9-bit codes.
      std::vector<int> lengths(288);
      for (int i = 0; i < 288; ++i) lengths[static_cast<std::size_t>(i)] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
      if (!InflateCodes(in, Huffman(lengths), Huffman(std::vector<int>(30, 5)), out)) return std::nullopt;
    } else if (*type == 2) {
      const auto hlit = in.Bits(5), hdist = in.Bits(5), hclen = in.Bits(4);
      if (!hlit || !hdist || !hclen) return std::nullopt;
      constexpr std::array<int, 19> kOrder{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
      std::vector<int> codeLengths(19);
      // Lengths that are not sent stay 0, which leaves those symbols unused.
      for (unsigned i = 0; i < *hclen + 4; ++i) {
        const auto v = in.Bits(3);
        if (!v) return std::nullopt;
        codeLengths[static_cast<std::size_t>(kOrder[i])] = static_cast<int>(*v);
      }
      const Huffman lencode(codeLengths);
      // Both tables come as one run of lengths, and a repeat may cross from the first into the
      // second, so they are split only after the run is complete.
      const std::size_t total = *hlit + 257 + *hdist + 1;
      std::vector<int> lengths;
      while (lengths.size() < total) {
        const auto sym = lencode.Decode(in);
        if (!sym) return std::nullopt;
        // Symbols below 16 are lengths themselves; 16 repeats the last length 3 to 6 times, 17
        // gives 3 to 10 zeros and 18 gives 11 to 138.
        if (*sym < 16) {
          lengths.push_back(*sym);
          continue;
        }
        int value = 0, repeat = 0;
        if (*sym == 16) {
          if (lengths.empty()) return std::nullopt;
          value = lengths.back();
          const auto r = in.Bits(2);
          if (!r) return std::nullopt;
          repeat = 3 + static_cast<int>(*r);
        } else {
          const auto r = in.Bits(*sym == 17 ? 3 : 7);
          if (!r) return std::nullopt;
          repeat = (*sym == 17 ? 3 : 11) + static_cast<int>(*r);
        }
        lengths.insert(lengths.end(), static_cast<std::size_t>(repeat), value);
      }
      if (lengths.size() != total) return std::nullopt;
      const std::vector<int> lit(lengths.begin(), lengths.begin() + static_cast<long>(*hlit + 257));
      const std::vector<int> dist(lengths.begin() + static_cast<long>(*hlit + 257), lengths.end());
      if (!InflateCodes(in, Huffman(lit), Huffman(dist), out)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    if (*last) return out;
  }
}

inline std::uint32_t Be32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// Picks the neighbour nearest to a + b - c, and on a tie prefers a, then b. For 10, 20 and 12 the
// estimate is 18, so b wins.
inline int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace png_detail

// The pixels of a PNG file; nothing when it cannot be read.
inline std::optional<Pixels> ReadPng(const std::string& path) {
  using namespace png_detail;
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Eight bytes of signature and 25 for the IHDR chunk: length, name, 13 bytes of data and
  // checksum.
  if (d.size() < 8 + 25) return std::nullopt;
  Pixels px;
  int depth = 0, type = 0;
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> idat;
  for (std::size_t at = 8; at + 12 <= d.size();) {
    const std::uint32_t length = Be32(d, at);
    const std::string kind(d.begin() + static_cast<long>(at + 4), d.begin() + static_cast<long>(at + 8));
    const std::size_t body = at + 8;
    if (body + length > d.size()) return std::nullopt;
    if (kind == "IHDR") {
      px.width = static_cast<int>(Be32(d, body));
      px.height = static_cast<int>(Be32(d, body + 4));
      depth = d[body + 8];
      type = d[body + 9];
      if (d[body + 12] != 0) return std::nullopt;  // interlaced
    } else if (kind == "PLTE") {
      for (std::size_t i = 0; i + 2 < length; i += 3)
        palette.push_back((std::uint32_t{d[body + i]} << 16) | (std::uint32_t{d[body + i + 1]} << 8) | d[body + i + 2]);
    } else if (kind == "IDAT") {
      idat.insert(idat.end(), d.begin() + static_cast<long>(body), d.begin() + static_cast<long>(body + length));
    }
    at = body + length + 4;
  }
  const int channels = type == 2 ? 3 : type == 6 ? 4 : 1;
  if ((type == 2 || type == 6) && depth != 8) return std::nullopt;
  if (type != 0 && type != 2 && type != 3 && type != 6) return std::nullopt;
  const auto raw = Inflate(idat);
  if (!raw || px.width <= 0 || px.height <= 0) return std::nullopt;
  const std::size_t bitsPerPixel = static_cast<std::size_t>(depth * channels);
  // Rows are padded to whole bytes: 10 pixels of 1 bit take 2 bytes.
  const std::size_t stride = (static_cast<std::size_t>(px.width) * bitsPerPixel + 7) / 8;
  // Filters look back by one whole pixel, but by at least one byte when pixels are smaller.
  const std::size_t bpp = std::max<std::size_t>(1, bitsPerPixel / 8);
  if (raw->size() < (stride + 1) * static_cast<std::size_t>(px.height)) return std::nullopt;
  // The zeros in prev stand in for the row above the first one.
  std::vector<std::uint8_t> prev(stride), line(stride);
  px.rgb.resize(static_cast<std::size_t>(px.width) * px.height);
  for (int y = 0; y < px.height; ++y) {
    const std::uint8_t* src = raw->data() + static_cast<std::size_t>(y) * (stride + 1);
    const int filter = src[0];
    for (std::size_t x = 0; x < stride; ++x) {
      const int a = x >= bpp ? line[x - bpp] : 0, b = prev[x], c = x >= bpp ? prev[x - bpp] : 0;
      int v = src[1 + x];
      if (filter == 1) v += a;
      if (filter == 2) v += b;
      if (filter == 3) v += (a + b) / 2;
      if (filter == 4) v += Paeth(a, b, c);
      line[x] = static_cast<std::uint8_t>(v);
    }
    for (int x = 0; x < px.width; ++x) {
      std::uint32_t colour = 0;
      if (type == 2 || type == 6) {
        const std::size_t i = static_cast<std::size_t>(x) * static_cast<std::size_t>(channels);
        colour = (std::uint32_t{line[i]} << 16) | (std::uint32_t{line[i + 1]} << 8) | line[i + 2];
      } else {
        const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(depth);
        // Small samples are packed from the high bits down: at depth 2, pixel 1 starts at bit 2
        // and is shifted right by 4.
        const unsigned value = (line[bit / 8] >> (8 - depth - static_cast<int>(bit % 8))) & ((1u << depth) - 1);
        // A palette index past the end becomes black. Grey is stretched to 0..255, so the value 2
        // at depth 2 gives 170, or 0xAAAAAA.
        if (type == 3)
          colour = value < palette.size() ? palette[value] : 0;
        else
          colour = (value * 255 / ((1u << depth) - 1)) * 0x010101u;
      }
      px.rgb[static_cast<std::size_t>(y) * px.width + x] = colour;
    }
    // The unfiltered row becomes the row above; the old one can be reused since each byte of it is
    // written before it is read.
    std::swap(prev, line);
  }
  return px;
}

}  // namespace canvaro::test
