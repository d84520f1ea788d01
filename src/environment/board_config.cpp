#include "environment/board_config.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>

#include "environment/file_helpers.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/error_text.h"

namespace canvaro::environment {

namespace {

constexpr char kPlace[] = "LoadBoardConfig";

// Writes the message lines, each beginning with the mark and ending with
// CR LF, to the console in its normal mode (so that they stay in view after
// the program ends), and ends the program with exit code 1.
[[noreturn]] void Refuse(platform::Dos& dos, kit::Kit& kit, std::initializer_list<std::string> lines) {
  kit.backend().Suspend();
  const std::string mark = MessageMark(dos);
  std::string text;
  for (const std::string& line : lines) text += mark + line + "\r\n";
  dos.WriteStdout(text);
  throw platform::ProgramExit{1};
}

// Opens a board file for reading, deny none; only a regular file will do,
// so that a FIFO or a device in its place cannot hold the start-up up. An
// answer of "access denied" (a file another program holds for a moment) is
// tried again every 500 ms for a few seconds; after that, and on any other
// error, the program ends with that error. A name that is not (or no
// longer) a regular file is a missing board file: `missing` ends the
// program with its console lines.
platform::Handle OpenBoardFile(platform::Dos& dos, platform::Clock& clock, const std::string& name,
                               const std::function<void()>& missing) {
  platform::Handle handle = platform::kNoHandle;
  int error = dos.OpenRegular(name, platform::open_mode::kReadDenyNone, handle);
  for (unsigned waited = 0; error == platform::dos_error::kAccessDenied && waited < kOpenRetryLimitMs;
       waited += kOpenRetryPauseMs) {
    clock.SleepMs(kOpenRetryPauseMs);
    error = dos.OpenRegular(name, platform::open_mode::kReadDenyNone, handle);
  }
  if (error == platform::dos_error::kFileNotFound) missing();
  if (error != platform::dos_error::kOk) throw platform::RuntimeError{error, kPlace};
  return handle;
}

// Reads the first record of an open board file and closes it; a file
// shorter than the record is run-time error 100. Bytes after the record are
// not read.
void ReadRecord(platform::Dos& dos, platform::Handle handle, std::pmr::vector<std::byte>& record,
                std::size_t size) {
  record.assign(size, std::byte{0});
  std::size_t got = 0;
  const int error = dos.Read(handle, record.data(), size, got);
  if (error != platform::dos_error::kOk || got != size) {
    dos.Close(handle);
    throw platform::RuntimeError{error != platform::dos_error::kOk ? error : 100, kPlace};
  }
  if (const int closeError = dos.Close(handle); closeError != platform::dos_error::kOk) {
    throw platform::RuntimeError{closeError, kPlace};
  }
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

std::string MessageMark(platform::Dos& dos) {
  // The mark in the character set the messages go out in.
  return platform::MessagesInUtf8(dos) ? kMessageMarkUtf8 : std::string(1, static_cast<char>(kMessageMark));
}

std::optional<std::int32_t> ConvertNumber(const std::string& text) {
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string::npos) return std::nullopt;
  bool negative = false;
  if (text[pos] == '+' || text[pos] == '-') negative = text[pos++] == '-';
  const bool hex = pos < text.size() && text[pos] == '$';
  if (hex) ++pos;
  if (pos == text.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    int digit = -1;
    if (std::isdigit(c) != 0) {
      digit = c - '0';
    } else if (hex && std::isxdigit(c) != 0) {
      digit = std::toupper(c) - 'A' + 10;
    }
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  // Hexadecimal digits fill all 32 bits ($FFFFFFFF is -1); a decimal
  // number must fit the signed range.
  std::int64_t result = 0;
  if (hex) {
    result = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  } else {
    result = static_cast<std::int64_t>(value);
    if (result > std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0))
      return std::nullopt;
  }
  if (negative) result = -result;
  return static_cast<std::int32_t>(result);
}

std::uint8_t NodeFromNumber(std::optional<std::int32_t> number) {
  if (!number) return 1;
  const auto node = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*number) & 0xFF);
  return node == 0 ? 1 : node;
}

std::string FindSwitch(const std::vector<std::string>& args, const std::string& prefix) {
  for (const std::string& arg : args) {
    if (Upper(arg).starts_with(prefix)) return arg.substr(prefix.size());
  }
  return "";
}

bool AnyFileExists(platform::Dos& dos, const std::string& name, int& error) {
  std::vector<platform::FindEntry> entries;
  error = dos.Find(name, 0x3F, entries);
  return error == platform::dos_error::kOk;
}

bool AnyFileExists(platform::Dos& dos, const std::string& name) {
  int error = 0;
  return AnyFileExists(dos, name, error);
}

std::string NodeConfigName(platform::Dos& dos, const std::string& systemPath, std::uint8_t node,
                           const std::string& base) {
  const std::string perNode = systemPath + base + "." + std::to_string(node);
  if (AnyFileExists(dos, perNode)) return perNode;
  const std::string local = base + ".NBX";
  if (AnyFileExists(dos, local)) return local;
  return systemPath + local;
}

BoardConfig LoadBoardConfig(platform::Dos& dos, kit::Kit& kit, platform::Clock& clock,
                            std::pmr::memory_resource* memory) {
  BoardConfig board{.systemPath = {},
                    .node = 1,
                    .configName = {},
                    .constants = std::pmr::vector<std::byte>(memory),
                    .config = std::pmr::vector<std::byte>(memory)};

  // The console in a known state: the whole screen, light grey on black,
  // cleared.
  kit.SetOutputWindow(1, 1, kit.ScreenWidth(), kit.ScreenHeight());
  kit.SetTextAttr(0x07);
  kit.ClrScr();

  // A nearly full drive stops the program before anything else is looked
  // at; a size the system cannot tell does not.
  if (const std::int64_t free = dos.FreeSpace(); free >= 0 && free < kMinFreeSpace) {
    Refuse(dos, kit,
           {" Sorry, at least 256K of free disk space is needed to run " +
            platform::QuoteName(dos.ProgramPath(), platform::MessagesInUtf8(dos))});
  }

  // The system path. Names are matched ignoring case, so it keeps the case
  // it was given in.
  std::string path = TrimTrailing(dos.Env("NBX").value_or(""), ' ');
  if (path.empty()) path = dos.CurrentDirectory();
  if (!path.ends_with('/')) path += '/';
  board.systemPath = dos.FullPath(path);
  if (!board.systemPath.ends_with('/')) board.systemPath += '/';

  // The node: TASK, then the -N switch, which wins.
  if (const std::string task = dos.Env("TASK").value_or(""); !task.empty()) {
    board.node = NodeFromNumber(ConvertNumber(task));
  }
  if (const std::string number = FindSwitch(dos.Args(), "-N"); !number.empty()) {
    board.node = NodeFromNumber(ConvertNumber(number));
  }

  board.configName = NodeConfigName(dos, board.systemPath, board.node, "CONFIG");
  if (int error = 0; !AnyFileExists(dos, board.configName, error)) {
    if (error == platform::dos_error::kPathNotFound) {
      Refuse(dos, kit, {" System Path Invalid.", " Please Change NBX Environment Variable."});
    }
    Refuse(dos, kit, {" CONFIG.NBX not found", " Use NBXCFG.EXE to Create it"});
  }
  const std::string constantsName = board.systemPath + "CONSTANT.NBX";
  const auto noConstants = [&] { Refuse(dos, kit, {" CONSTANT.NBX not found", " Use NBXCFG.EXE to Create it"}); };
  if (!AnyFileExists(dos, constantsName)) noConstants();

  // Both files are opened, in the order of the checks above, before either
  // is read, so that a board file that is not a regular file is told as
  // missing in that order too.
  const platform::Handle config = OpenBoardFile(dos, clock, board.configName, [&] {
    Refuse(dos, kit, {" CONFIG.NBX not found", " Use NBXCFG.EXE to Create it"});
  });
  platform::Handle constants = platform::kNoHandle;
  try {
    constants = OpenBoardFile(dos, clock, constantsName, noConstants);
    ReadRecord(dos, constants, board.constants, kConstantsRecordSize);
  } catch (...) {
    dos.Close(config);
    throw;
  }
  ReadRecord(dos, config, board.config, kConfigRecordSize);
  return board;
}

}  // namespace canvaro::environment
