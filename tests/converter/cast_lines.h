#pragma once
// An asciicast recording read back: its header line and its frames, each
// frame's time and text (the JSON string decoded).

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/cp437.h"

namespace canvaro::test {

struct CastFrameRead {
  double seconds = 0;
  std::string text;
};

struct CastRead {
  std::string header;
  std::vector<CastFrameRead> frames;
  bool ok = false;  // every line had the frame's shape
};

// The JSON string starting at `at` (its opening quote) decoded, `at` moved
// past its closing quote; nothing when it is not a well-formed string.
inline std::optional<std::string> ReadJsonString(const std::string& line, std::size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string text;
  for (++at; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') {
      ++at;
      return text;
    }
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;  // must be escaped
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++at >= line.size()) return std::nullopt;
    switch (line[at]) {
      case '"':
        text += '"';
        break;
      case '\\':
        text += '\\';
        break;
      case '/':
        text += '/';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case 'b':
        text += '\b';
        break;
      case 'f':
        text += '\f';
        break;
      case 'u': {
        if (at + 4 >= line.size()) return std::nullopt;
        const unsigned value = static_cast<unsigned>(std::stoul(line.substr(at + 1, 4), nullptr, 16));
        kit::AppendUtf8(text, static_cast<char32_t>(value));
        at += 4;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

// The lines of a recording: the header, then [seconds, "o", "text"] each.
inline CastRead ReadCast(const std::string& cast) {
  CastRead read;
  std::istringstream in(cast);
  std::getline(in, read.header);
  read.ok = true;
  for (std::string line; std::getline(in, line);) {
    CastFrameRead frame;
    std::size_t comma = line.find(", \"o\", ");
    if (line.empty() || line.front() != '[' || line.back() != ']' || comma == std::string::npos) {
      read.ok = false;
      continue;
    }
    frame.seconds = std::stod(line.substr(1, comma - 1));
    std::size_t at = comma + 7;
    const std::optional<std::string> text = ReadJsonString(line, at);
    if (!text || at + 1 != line.size()) {
      read.ok = false;
      continue;
    }
    frame.text = *text;
    read.frames.push_back(std::move(frame));
  }
  return read;
}

}  // namespace canvaro::test
