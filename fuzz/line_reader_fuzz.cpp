// The line reader and the user code file: any bytes as Codes.NBX, a file
// of a private directory in memory.
//
// The reader must end, hand out lines of at most 255 bytes without CR, LF
// or SUB, and lose nothing: the lines put together again, with a CR after
// each line that the CR ended, are the file's bytes without LF and SUB. The
// one byte the reader does not hand out is a 0 as the very last byte of the
// file, which it cannot tell from its end-of-file mark. The user code table
// holds at most 200 pairs of these lines, names cut to 30 and codes to 25.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/editor.h"
#include "dialogs/control_codes.h"
#include "environment/file_helpers.h"
#include "fuzz_support.h"
#include "platform/dos.h"

namespace {

using canvaro::fuzz::Require;

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kSub = 0x1A;

// The bytes the reader hands out, in order.
std::string HandedOut(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[size - 1] == 0) --size;
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] != kLf && data[i] != kSub) bytes.push_back(static_cast<char>(data[i]));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace canvaro;
  static const std::string name = fuzz::Scratch().PathOf("Codes.NBX");
  fuzz::Scratch().Write("Codes.NBX", data, size);
  static platform::Dos dos;

  environment::LineReader reader(dos);
  Require(reader.Open(name), "an existing file opens");
  Require(reader.LineWasRead() == (size > 0), "after the open, line read tells whether the file has bytes");
  std::vector<std::string> lines;
  bool ended = false;
  for (std::size_t call = 0; call <= size + 1; ++call) {
    std::string line = reader.ReadLine();
    if (!reader.LineWasRead()) {
      Require(line.empty(), "a call that read nothing returns the empty text");
      ended = true;
      break;
    }
    Require(line.size() <= environment::kMaxText, "a line holds at most 255 bytes");
    Require(line.find_first_of("\r\n\x1a") == std::string::npos, "a line holds no CR, LF or SUB");
    lines.push_back(std::move(line));
  }
  Require(ended, "the reader comes to the end of the file");
  Require(reader.ReadLine().empty() && !reader.LineWasRead(), "after the end every call reads nothing");
  Require(reader.Close(), "the file closes");

  const std::string expected = HandedOut(data, size);
  std::string rebuilt;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    rebuilt += lines[i];
    const bool last = i + 1 == lines.size();
    const bool endedByCr = lines[i].size() < environment::kMaxText &&
                           (!last || (!expected.empty() && static_cast<std::uint8_t>(expected.back()) == kCr));
    if (endedByCr) rebuilt.push_back(static_cast<char>(kCr));
  }
  Require(rebuilt == expected, "the lines put together are the file without LF and SUB");

  const std::vector<core::UserCode> codes = dialogs::LoadUserCodes(dos, name);
  const std::size_t pairs = std::min<std::size_t>(lines.size() / 2, dialogs::kMaxUserCodes);
  Require(codes.size() == pairs, "one user code per pair of lines, at most 200");
  for (std::size_t i = 0; i < codes.size(); ++i) {
    Require(codes[i].name.size() <= dialogs::kUserNameLength, "a name holds at most 30 bytes");
    Require(codes[i].code.size() <= dialogs::kUserCodeLength, "a code holds at most 25 bytes");
    Require(codes[i].name == lines[2 * i].substr(0, dialogs::kUserNameLength), "the name is its line, cut to 30");
    Require(codes[i].code == lines[2 * i + 1].substr(0, dialogs::kUserCodeLength), "the code is its line, cut to 25");
  }
  return 0;
}
