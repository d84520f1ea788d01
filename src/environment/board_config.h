#pragma once
// The board check at start-up: enough free disk space, the board's
// installation directory (the system path, from NBX) and node number (TASK
// or the -N switch), and the board's two configuration files present and
// holding at least one whole record each. The program refuses to start,
// with console lines and exit code 1, where the board is not installed.
//
// The records belong to the board and are read, not interpreted: reading
// them proves that the board is installed and configured.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace canvaro::kit {
class Kit;
}
namespace canvaro::platform {
class Clock;
}

namespace canvaro::environment {

inline constexpr std::size_t kConstantsRecordSize = 2016;
inline constexpr std::size_t kConfigRecordSize = 6144;
// Less free space than this on the current drive and the program refuses
// to run.
inline constexpr std::int64_t kMinFreeSpace = 262144;
// How long a board file that is refused with "access denied" is tried
// again, and how often.
inline constexpr unsigned kOpenRetryPauseMs = 500;
inline constexpr unsigned kOpenRetryLimitMs = 5000;

// The console mark that begins every start-up message line (the square
// bullet of the PC character set, 0xFE).
inline constexpr unsigned char kMessageMark = 0xFE;
inline constexpr char kMessageMarkUtf8[] = "\u25A0";

struct BoardConfig {
  std::string systemPath;                 // full path ending with "/"
  std::uint8_t node = 1;                  // 1..255
  std::string configName;                 // the configuration file chosen for the node
  std::pmr::vector<std::byte> constants;  // the first record of CONSTANT.NBX
  std::pmr::vector<std::byte> config;     // the first record of the configuration file
};

// Runs the start-up check and returns what it found. On a failed check the
// terminal is handed back in its normal mode, the message lines go to
// standard output and platform::ProgramExit{1} is thrown; an open, read or close error throws
// platform::RuntimeError (100 for a file shorter than its record). The records are allocated from `memory`
// (the program's image).
BoardConfig LoadBoardConfig(platform::Dos& dos, kit::Kit& kit, platform::Clock& clock,
                            std::pmr::memory_resource* memory = std::pmr::get_default_resource());

// The text after `prefix` in the first command-line parameter whose
// upper-cased text begins with it (the prefix is given in upper case);
// empty when none does.
std::string FindSwitch(const std::vector<std::string>& args, const std::string& prefix);

// The configuration file for the node: system path + base + "." + node if
// it exists, else base + ".NBX" in the current directory if that exists,
// else system path + base + ".NBX".
std::string NodeConfigName(platform::Dos& dos, const std::string& systemPath, std::uint8_t node,
                           const std::string& base);

// Whether a directory search for the name finds any kind of entry (mask
// 0x3F). `error` receives the DOS error of the search (3 when its directory
// does not exist).
bool AnyFileExists(platform::Dos& dos, const std::string& name, int& error);
bool AnyFileExists(platform::Dos& dos, const std::string& name);

// A number as the board's tools read it: leading spaces, an optional sign,
// then decimal digits or "$" and hexadecimal digits, and nothing after.
// nullopt when the text is not such a number or does not fit 32 bits.
std::optional<std::int32_t> ConvertNumber(const std::string& text);

// The node a number selects: its low 8 bits, with 0 (a failed conversion,
// 0 itself, 256, 512 ...) meaning node 1.
std::uint8_t NodeFromNumber(std::optional<std::int32_t> number);

// The message mark as the console shows it: the character ■ in UTF-8,
// unless the locale names another character set, then the byte 0xFE.
std::string MessageMark(platform::Dos& dos);

}  // namespace canvaro::environment
