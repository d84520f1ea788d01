#pragma once
// Building rows of cells for the writer tests, and showing bytes readably
// when a comparison fails.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "screenfiles/screen_rows.h"

namespace canvaro::screenfiles::test_rows {

// The characters of `text`, all in one attribute.
inline CellRow Cells(std::string_view text, std::uint8_t attr) {
  CellRow row;
  for (char c : text) row.push_back(kit::Cell{static_cast<std::uint8_t>(c), attr});
  return row;
}

inline CellRow Repeat(int count, char ch, std::uint8_t attr) { return Cells(std::string(static_cast<std::size_t>(count), ch), attr); }

inline CellRow operator+(CellRow a, const CellRow& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::string Times(int count, const std::string& text) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Bytes with control and high bytes written as \xNN, for failure messages.
inline std::string Visible(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace canvaro::screenfiles::test_rows
