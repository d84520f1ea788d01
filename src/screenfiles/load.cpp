/*
 * Streams a screen file into the interpreter while holding back its last kSauceTailMax bytes,
 * since only the end of the file shows whether they are picture or metadata. Feed interprets what
 * exceeds that tail, and Finish, called after the last Feed, settles the rest. start_ divides
 * interpreted bytes from held ones in the buffer.
 */
#include "screenfiles/load.h"

#include <algorithm>

#include "screenfiles/interpreter.h"

namespace canvaro::screenfiles {

namespace {

// Held bytes already interpreted are dropped from the buffer once there are
// this many of them.
constexpr std::size_t kHeldCompactAt = 64 * 1024;

}  // namespace

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

ScreenReading ReadingForName(std::string_view name) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is searched.
  const std::string_view last = name.substr(name.rfind('/') + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return ScreenReading::Ansi;
  const std::string_view extension = last.substr(dot + 1);
  constexpr std::string_view kAvatar = "AVT";
  // This form of std::equal also compares lengths, so "avt" matches but "AVTX" does not.
  const bool avatar = std::equal(extension.begin(), extension.end(), kAvatar.begin(), kAvatar.end(), [](char a, char b) {
    return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
  });
  return avatar ? ScreenReading::Avatar : ScreenReading::Ansi;
}

ScreenLoader::ScreenLoader(Interpreter& interpreter, ScreenReading reading) : interpreter_(interpreter) {
  interpreter_.SetReading(reading);
}

void ScreenLoader::Feed(const std::uint8_t* bytes, std::size_t count) {
  fileSize_ += count;
  // After the compaction below, start_ is under kHeldCompactAt and at most kSauceTailMax bytes
  // follow it, so blocks of up to kLoadBlockSize never make the buffer reallocate.
  if (held_.capacity() == 0) held_.reserve(kSauceTailMax + kHeldCompactAt + kLoadBlockSize);
  if (start_ >= kHeldCompactAt) {
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  held_.insert(held_.end(), bytes, bytes + count);
  const std::size_t held = held_.size() - start_;
  if (held > kSauceTailMax) InterpretHeld(held - kSauceTailMax);
}

SauceTail ScreenLoader::Finish() {
  const std::span<const std::uint8_t> tail(held_.data() + start_, held_.size() - start_);
  SauceTail found = FindSauce(tail, fileSize_);
  // dataSize counts from the start of the file but InterpretHeld from start_, so the file offset
  // of the first held byte is subtracted.
  const std::uint64_t tailStart = fileSize_ - tail.size();
  InterpretHeld(static_cast<std::size_t>(found.dataSize - tailStart));
  held_.clear();
  start_ = 0;
  return found;
}

void ScreenLoader::InterpretHeld(std::size_t count) {
  interpreter_.InterpretLoaded(held_.data() + start_, count, lineEnds_);
  start_ += count;
}

SauceTail LoadScreenBytes(Interpreter& interpreter, std::span<const std::uint8_t> bytes, ScreenReading reading) {
  ScreenLoader loader(interpreter, reading);
  for (std::size_t at = 0; at < bytes.size(); at += kLoadBlockSize)
    loader.Feed(bytes.data() + at, std::min(kLoadBlockSize, bytes.size() - at));
  return loader.Finish();
}

}  // namespace canvaro::screenfiles
