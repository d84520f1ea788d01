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
inline constexpr std::array<std::string_view, kBuiltInCodeCount> kBuiltInLabels{
    "Wait on Enter    [^A]",  "Disable Stopping [^B]",  "Enable Stopping  [^C]",  "Enable More?     [^D]",
    "Disable More?    [^E]",  "Beep             [^G]",  "Clear Screen     [^L]",  "Pause one second [^W]",
    "Full Name        [^FA]", "Location         [^FB]", "Password         [^FC]", "Bus/Data phone   [^FD]",
    "Voice/Home phone [^FE]", "Last call date   [^FF]", "Last call time   [^FG]", "A security flags [^FH]",
    "B security flags [^FI]", "C security flags [^FJ]", "D security flags [^FK]", "Netmail credit   [^FL]",
    "Messages Posted  [^FM]", "Last msg read    [^FN]", "Security level   [^FO]", "Total calls      [^FP]",
    "Num Uploads      [^FQ]", "Kb Uploads       [^FR]", "Num Downloads    [^FS]", "Kb Downloads     [^FT]",
    "Mins used today  [^FU]", "Screen length    [^FV]", "First name       [^FW]", "Ansi setting     [^FX]",
    "More? setting    [^FY]", "Screen clearing  [^FZ]", "Full scrn editor [^F0]", "Avatar setting   [^F8]",
    "System calls     [^KA]", "Last caller      [^KB]", "Active msgs      [^KC]", "Low msg number   [^KD]",
    "High msg number  [^KE]", "Times paged      [^KF]", "Day of week      [^KG]", "Number of users  [^KH]",
    "Time (24hr)      [^KI]", "Todays date      [^KJ]", "Mins this call   [^KK]", "# of Curr File Tp[^KL]",
    "Mins today       [^KM]", "Secs today       [^KN]", "Mins remain      [^KO]", "DL Kbs Left Today[^KP]",
    "Daily time limit [^KQ]", "Baud rate        [^KR]", "Short Day of week[^KS]", "Daily kb limit   [^KT]",
    "Mins until event [^KU]", "Next event time  [^KV]", "Node Number      [^KW]", "Terminate Call   [^KX]",
    "Curr msg area    [^KY]", "Curr file area   [^KZ]", "Num msg area     [^K1]", "Num file area    [^K2]",
    "BW/Qwk Xfer Prot [^K3]",
};

// Every label is its name in 17 characters, "[^", a control letter, at most
// one further letter or digit, and "]".
constexpr bool BuiltInLabelsWellFormed() {
  auto letterOrDigit = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  for (std::string_view label : kBuiltInLabels) {
    if (label.size() != 21 && label.size() != 22) return false;
    if (label.substr(17, 2) != "[^" || label.back() != ']') return false;
    if (label[19] < 'A' || label[19] > 'Z') return false;
    if (label.size() == 22 && !letterOrDigit(label[20])) return false;
  }
  return true;
}
static_assert(BuiltInLabelsWellFormed(), "a built-in control-code label is malformed");
static_assert(kBuiltInLabels[kBuiltInCodeCount - 1] == "BW/Qwk Xfer Prot [^K3]");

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
