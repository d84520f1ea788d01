/*
 * Turns failures into short phrases and makes outside text fit to print in a message. FailureText
 * looks up the errno when there is one and the DOS error otherwise. QuoteName walks a text
 * character by character and escapes the controls; its one-argument form asks MessagesInUtf8,
 * which reads the locale variables, how bytes from 0x80 up are to be taken.
 */
#include "platform/error_text.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/utf8.h"

namespace canvaro::platform {
namespace {

struct ReasonText {
  int number;
  const char* text;
};

// The errno values a file operation meets, in the words the messages use.
constexpr ReasonText kSystemReasons[] = {
    {ENOENT, "file not found"},
    {ENOTDIR, "not a directory"},
    {ENAMETOOLONG, "name too long"},
    {ELOOP, "too many levels of links"},
    {EACCES, "no permission"},
    {EPERM, "not permitted"},
    {EROFS, "read-only file system"},
    {EISDIR, "is a directory"},
    {ENXIO, "not a regular file"},  // a FIFO or socket nothing reads, a device not there
    {ENOSPC, "the disk is full"},
    {EDQUOT, "disk quota exceeded"},
    {EFBIG, "file too large"},
    {EIO, "input/output error"},
    {EMFILE, "too many open files"},
    {ENFILE, "too many open files"},
    {ENOMEM, "not enough memory"},
    {EEXIST, "file exists"},
    {EXDEV, "on another file system"},
    {EBUSY, "file is busy"},
    {ETXTBSY, "file is busy"},
};

// The DOS errors reported without an errno behind them.
constexpr ReasonText kDosReasons[] = {
    {dos_error::kFileNotFound, "file not found"},
    {dos_error::kPathNotFound, "path not found"},
    {dos_error::kTooManyOpenFiles, "too many open files"},
    {dos_error::kAccessDenied, "access denied"},
    {dos_error::kInvalidHandle, "invalid handle"},
    {dos_error::kNotEnoughMemory, "not enough memory"},
    {dos_error::kInvalidAccess, "invalid access"},
    {dos_error::kNoMoreFiles, "no more files"},
    {dos_error::kWriteFault, "write fault"},
    {dos_error::kGeneralFailure, "general failure"},
    {dos_error::kFileExists, "file exists"},
};

// A DOS error without words of its own: the user reads words, never a
// number.
constexpr char kUnknownFailure[] = "the system refused";

// Returns the table's own string literal, which outlives the call, or nullptr so that the caller
// can fall back to other words.
const char* Find(const ReasonText* begin, const ReasonText* end, int number) {
  for (const ReasonText* entry = begin; entry != end; ++entry)
    if (entry->number == number) return entry->text;
  return nullptr;
}

}  // namespace

std::string FailureText(const Failure& failure) {
  if (failure.systemError != 0) {
    // Both ENOENT cases must come before the table, which would answer "file not found" for them.
    if (failure.systemError == ENOENT && failure.danglingLink) return "link to a missing file";
    if (failure.systemError == ENOENT && failure.dosError == dos_error::kPathNotFound) return "no such directory";
    if (const char* text = Find(std::begin(kSystemReasons), std::end(kSystemReasons), failure.systemError))
      return text;
    // Anything else in the system's own words, as a phrase.
    std::string text = std::strerror(failure.systemError);
    // Lowers the first letter alone: "Invalid argument" becomes "invalid argument". The inner cast
    // is needed because tolower is undefined for negative char values.
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
  }
  if (const char* text = Find(std::begin(kDosReasons), std::end(kDosReasons), failure.dosError)) return text;
  return kUnknownFailure;
}

bool MessagesInUtf8(Dos& dos) {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::optional<std::string> locale = dos.Env(variable);
    // An empty variable counts as unset. The first one with a value decides alone, even when it
    // names no character set.
    if (!locale || locale->empty()) continue;
    const std::size_t dot = locale->find('.');
    if (dot == std::string::npos) return true;
    std::string charset;
    // In "de_DE.utf-8@euro" the dot is at 5 and the "@" at 11, so 5 characters are taken and
    // become "UTF8". Without an "@" the count is huge and substr stops at the end.
    for (const char c : locale->substr(dot + 1, locale->find('@', dot) - dot - 1))
      if (c != '-') charset += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return charset == "UTF8";
  }
  return true;
}

namespace {

constexpr bool IsC0OrDel(std::uint32_t c) { return c < 0x20 || c == 0x7F; }
constexpr bool IsC1(std::uint32_t c) { return c >= 0x80 && c <= 0x9F; }

void AppendEscaped(std::string& out, std::string_view bytes) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
}

}  // namespace

std::string QuoteName(std::string_view name, bool utf8) {
  std::string out;
  while (!name.empty()) {
    const auto b = static_cast<unsigned char>(name[0]);
    std::size_t length = 1;
    // In UTF-8 a byte from 0x80 up cannot be judged yet, as it may belong to a longer character.
    bool control = IsC0OrDel(b) || (!utf8 && IsC1(b));
    if (utf8 && b >= 0x80) {
      const Utf8Char c = DecodeUtf8(name);
      if (c.length > 0) {
        length = c.length;
        // U+009B arrives as C2 9B and is written as \xC2\x9B, both bytes escaped.
        control = IsC1(c.codePoint);
      } else {
        // No character could be decoded, so length stays 1 and this byte is judged alone: 0x9B is
        // escaped, 0xE9 goes out unchanged.
        control = IsC1(b);
      }
    }
    if (control)
      AppendEscaped(out, name.substr(0, length));
    else
      out.append(name.substr(0, length));
    name.remove_prefix(length);
  }
  return out;
}

std::string QuoteName(std::string_view name) {
  Dos dos;
  return QuoteName(name, MessagesInUtf8(dos));
}

}  // namespace canvaro::platform
