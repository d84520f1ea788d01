#pragma once
// Failures in words, for the messages the user reads (the converter's
// standard error, the save command's title row): what the system said went
// wrong ("name too long", "no permission", "the disk is full"), short
// enough to stand in one line after a file name.

#include <string>

#include "platform/dos.h"

namespace canvaro::platform {

// The reason for a failure: from its errno when it has one, else from the
// DOS error; never a bare number ("the system refused" for a DOS error
// without words of its own).
std::string FailureText(const Failure& failure);

}  // namespace canvaro::platform
