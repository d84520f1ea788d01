/*
 * Builds the lines of a recording by plain concatenation. CastHeader gives the one object that
 * comes first and CastFrame one array per frame. Both pass the caller's text through JsonString,
 * so a quote or line end inside it cannot break the line. Nothing is kept between calls, so the
 * order of the lines is the caller's to keep.
 */
#include "screenfiles/asciicast.h"

#include <array>
#include <cstdio>

namespace canvaro::screenfiles {

namespace {

// The VGA colours in ANSI order, for the theme's palette.
constexpr std::array<std::string_view, 16> kVgaPalette = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
};
constexpr std::string_view kThemeForeground = kVgaPalette[7];
constexpr std::string_view kThemeBackground = kVgaPalette[0];

constexpr int kCastWidth = 80;
constexpr int kCastHeight = 25;

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Compared as unsigned, bytes from 0x80 up are not below 0x20 even where char is signed, so
    // UTF-8 text passes through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (byte < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += c;
        }
        break;
    }
  }
  out += '"';
  return out;
}

std::string CastHeader(std::string_view title) {
  std::string palette;
  for (std::string_view colour : kVgaPalette) {
    if (!palette.empty()) palette += ':';
    palette += colour;
  }
  std::string header = "{\"version\": 2, \"width\": " + std::to_string(kCastWidth) +
                       ", \"height\": " + std::to_string(kCastHeight);
  if (!title.empty()) header += ", \"title\": " + JsonString(title);
  header += ", \"theme\": {\"fg\": \"" + std::string(kThemeForeground) + "\", \"bg\": \"" +
            std::string(kThemeBackground) + "\", \"palette\": \"" + palette + "\"}}\n";
  return header;
}

std::string CastFrame(LineTime time, std::string_view text) {
  char seconds[32];
  // Whole numbers throughout, so long recordings lose no precision. The remainder is padded to six
  // digits: 2500 must print as .002500, not .2500.
  std::snprintf(seconds, sizeof seconds, "%llu.%06llu", static_cast<unsigned long long>(time / kMicroseconds),
                static_cast<unsigned long long>(time % kMicroseconds));
  return std::string("[") + seconds + ", \"o\", " + JsonString(text) + "]\n";
}

}  // namespace canvaro::screenfiles
