/*
 * Supplies the control codes a user can enter and the menu that picks one. Built-in codes are
 * decoded from the bracket in their own label, so the text shown and the bytes produced share one
 * source; user codes come from a file of alternating name and code lines. The picker lists the
 * table already held by the editor, not the file, and hands the chosen bytes back without
 * inserting them.
 */
#include "dialogs/control_codes.h"

#include "core/editor.h"
#include "dialogs/menu.h"
#include "environment/file_helpers.h"

namespace canvaro::dialogs {

std::string BuiltInCode(int n) {
  if (n < 1 || n > kBuiltInCodeCount) return {};
  const std::string_view label = kBuiltInLabels[static_cast<std::size_t>(n - 1)];
  // The bracket starts at column 18: "[^" then the control letter, then an
  // optional letter or digit, then "]".
  constexpr std::size_t open = 17;
  std::string code;
  // "[^A]" yields the single byte 1, while "[^K3]" yields byte 11 followed by the character 3.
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
  // Each pair is read before this test, so LineWasRead() speaks for its code line: a final name
  // with no code line after it is not stored.
  while (static_cast<int>(codes.size()) < kMaxUserCodes && reader.LineWasRead()) {
    codes.push_back({name.substr(0, kUserNameLength), code.substr(0, kUserCodeLength)});
    name = reader.ReadLine();
    code = reader.ReadLine();
  }
  reader.Close();
  return codes;
}

std::string PickControlCode(core::Editor& editor) {
  // The user codes replace the built-in list whenever any were loaded.
  const bool user = !editor.UserCodes().empty();
  const int count = user ? static_cast<int>(editor.UserCodes().size()) : kBuiltInCodeCount;
  auto entry = [&editor](int n) -> const core::UserCode& {
    // Menu items count from 1 and the table from 0. This is called only when user is true, so the
    // table is not empty.
    return editor.UserCodes()[static_cast<std::size_t>(n - 1)];
  };
  const int item =
      RunMenu(editor.kit,
              MenuDefinition{.header = "[ Norbix Control Codes ]",
                             .left = 2,
                             .top = 2,
                             .right = 79,
                             .bottom = 22,
                             .itemWidth = 25,
                             .itemCount = count,
                             .itemText =
                                 [&](int n) {
                                   return user ? entry(n).name
                                               : std::string(kBuiltInLabels[static_cast<std::size_t>(n - 1)]);
                                 },
                             .initialItem = 1});
  if (item < 1 || item > count) return {};
  return user ? entry(item).code : BuiltInCode(item);
}

}  // namespace canvaro::dialogs
