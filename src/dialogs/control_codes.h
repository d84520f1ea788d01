#pragma once
// The board's control codes: the built-in table of 65 codes, the user code
// file Codes.NBX, and the picker that enters one of them.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace canvaro::core {
class Editor;
struct UserCode;
}  // namespace canvaro::core
namespace canvaro::platform {
class Dos;
}

namespace canvaro::dialogs {

inline constexpr int kBuiltInCodeCount = 65;
inline constexpr int kMaxUserCodes = 200;
inline constexpr std::size_t kUserNameLength = 30;
inline constexpr std::size_t kUserCodeLength = 25;

// Labels of the built-in codes: the name padded to 17 characters, then the
// code in brackets ("^" and a letter L stand for the byte L - 0x40; a
// further letter or digit stands for itself).
extern const std::array<std::string_view, kBuiltInCodeCount> kBuiltInLabels;

// The bytes of built-in entry n (1..65), read from its bracket.
std::string BuiltInCode(int n);

// Reads Codes.NBX from the current directory into the user code table
// (at most 200 pairs of a name line and a code line; names cut to 30,
// codes to 25). A missing or unreadable file leaves the table empty.
std::vector<core::UserCode> LoadUserCodes(platform::Dos& dos, const std::string& fileName = "Codes.NBX");

// Lists the user codes (when any were loaded) or the built-in codes in
// three columns and returns the bytes of the chosen one; empty when the
// list was left without a choice.
std::string PickControlCode(core::Editor& editor);

}  // namespace canvaro::dialogs
