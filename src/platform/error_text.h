#pragma once
// Failures in words, for the messages the user reads (the converter's
// standard error, the save command's title row): what the system said went
// wrong ("name too long", "no permission", "the disk is full"), short
// enough to stand in one line after a file name.

#include <string>
#include <string_view>

#include "platform/dos.h"

namespace canvaro::platform {

// The reason for a failure: from its errno when it has one, else from the
// DOS error; never a bare number ("the system refused" for a DOS error
// without words of its own).
std::string FailureText(const Failure& failure);

// Whether messages go out in UTF-8: the character set of the locale
// (LC_ALL, else LC_CTYPE, else LANG: the part after "." and before any
// "@", in any case, with or without "-"); UTF-8 when it names none.
bool MessagesInUtf8(Dos& dos);

// A name (or any other text from outside) as a message quotes it, so that
// it can never send the terminal a control of its own: every control
// character is written as \xNN, each of its bytes. Controls are the bytes
// below 0x20 and 0x7F, and the C1 controls 0x80..0x9F: in UTF-8 output the
// characters U+0080..U+009F and any lone byte 0x80..0x9F that is not part
// of a UTF-8 character, otherwise those bytes themselves. Everything else
// stays as it is.
std::string QuoteName(std::string_view name, bool utf8);
// The same for messages on the program's standard error, by its locale.
std::string QuoteName(std::string_view name);

}  // namespace canvaro::platform
