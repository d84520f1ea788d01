#include "dialogs/control_codes.h"

#include "core/editor.h"
#include "environment/file_helpers.h"

namespace canvaro::dialogs {

const std::array<std::string_view, kBuiltInCodeCount> kBuiltInLabels{
    "Wait on Enter    [^A]",  "Disable Stopping [^B]",  "Enable Stopping  [^C]",
    "Enable More?     [^D]",  "Disable More?    [^E]",  "Beep             [^G]",
    "Clear Screen     [^L]",  "Pause one second [^W]",  "Full Name        [^FA]",
    "Location         [^FB]", "Password         [^FC]", "Bus/Data phone   [^FD]",
    "Voice/Home phone [^FE]", "Last call date   [^FF]", "Last call time   [^FG]",
    "A security flags [^FH]", "B security flags [^FI]", "C security flags [^FJ]",
    "D security flags [^FK]", "Netmail credit   [^FL]", "Messages Posted  [^FM]",
    "Last msg read    [^FN]", "Security level   [^FO]", "Total calls      [^FP]",
    "Num Uploads      [^FQ]", "Kb Uploads       [^FR]", "Num Downloads    [^FS]",
    "Kb Downloads     [^FT]", "Mins used today  [^FU]", "Screen length    [^FV]",
    "First name       [^FW]", "Ansi setting     [^FX]", "More? setting    [^FY]",
    "Screen clearing  [^FZ]", "Full scrn editor [^F0]", "Avatar setting   [^F8]",
    "System calls     [^KA]", "Last caller      [^KB]", "Active msgs      [^KC]",
    "Low msg number   [^KD]", "High msg number  [^KE]", "Times paged      [^KF]",
    "Day of week      [^KG]", "Number of users  [^KH]", "Time (24hr)      [^KI]",
    "Todays date      [^KJ]", "Mins this call   [^KK]", "# of Curr File Tp[^KL]",
    "Mins today       [^KM]", "Secs today       [^KN]", "Mins remain      [^KO]",
    "DL Kbs Left Today[^KP]", "Daily time limit [^KQ]", "Baud rate        [^KR]",
    "Short Day of week[^KS]", "Daily kb limit   [^KT]", "Mins until event [^KU]",
    "Next event time  [^KV]", "Node Number      [^KW]", "Terminate Call   [^KX]",
    "Curr msg area    [^KY]", "Curr file area   [^KZ]", "Num msg area     [^K1]",
    "Num file area    [^K2]", "BW/Qwk Xfer Prot [^K3]",
};

std::string BuiltInCode(int n) {
  if (n < 1 || n > kBuiltInCodeCount) return {};
  const std::string_view label = kBuiltInLabels[static_cast<std::size_t>(n - 1)];
  // The bracket starts at column 18: "[^" then the control letter, then an
  // optional letter or digit, then "]".
  const std::size_t open = label.find("[^");
  std::string code;
  code.push_back(static_cast<char>(label[open + 2] - 0x40));
  if (label[open + 3] != ']') code.push_back(label[open + 3]);
  return code;
}

std::vector<core::UserCode> LoadUserCodes(platform::Dos& dos, const std::string& fileName) {
  std::vector<core::UserCode> codes;
  if (!environment::FileExists(dos, fileName)) return codes;
  environment::LineReader reader(dos);
  if (!reader.Open(fileName)) return codes;
  std::string name = reader.ReadLine();
  std::string code = reader.ReadLine();
  while (static_cast<int>(codes.size()) < kMaxUserCodes && reader.LineWasRead()) {
    codes.push_back({name.substr(0, kUserNameLength), code.substr(0, kUserCodeLength)});
    name = reader.ReadLine();
    code = reader.ReadLine();
  }
  reader.Close();
  return codes;
}

}  // namespace canvaro::dialogs
