#pragma once
// The shell with memory swap: the program's image is copied to the reserved
// swap store and its memory given back to the system while a child program
// (normally the command interpreter) runs on the terminal; afterwards the
// image is copied back and checked.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "environment/swap_stores.h"

namespace canvaro::environment {

// Results of SwapExec besides 0 (the child was run) and the DOS error of
// starting the child (for example 2 when there is no such program).
inline constexpr std::uint16_t kSwapOutFailed = 1;     // the image could not go out; nothing was run
inline constexpr std::uint16_t kNoSwapStore = 0xFFFB;  // no store could be reserved; nothing was done

// The messages written to standard error while the image moves, when the
// swap-messages switch is on.
inline constexpr char kSwappingOut[] = "Swapping out...";
inline constexpr char kSwappedOut[] = "\r               \r";
inline constexpr char kSwappingIn[] = "\r\nSwapping in...";
inline constexpr char kSwappedIn[] = "\r              \r";
static_assert(sizeof kSwappingOut - 1 == 15 && sizeof kSwappedOut - 1 == 17);
static_assert(sizeof kSwappingIn - 1 == 16 && sizeof kSwappedIn - 1 == 16);

// The pieces the image moves in: expanded-memory pages and swap-file writes.
inline constexpr std::size_t kFilePiece = 32768;

// Called at the stages of a shell: 0 before it, 1 with the kilobytes left
// for an interactive interpreter, 2 after a command or a failed start, 3 at
// the end.
using ShellHook = std::function<void(std::uint8_t stage, std::uint16_t value)>;

// Called once the child exists, held before it runs, to hand it the
// terminal in its normal mode; an interrupt typed from then on reaches the
// child. Empty: the terminal stays as it is.
using HandOver = std::function<void()>;

// Runs `command` (empty: an interactive command interpreter) with the image
// swapped out to the store that ReserveSwapStore picks for `swapFileName`.
// Through the interpreter (COMSPEC, else SHELL, else /bin/sh) a command is
// run with "-c"; otherwise the command's first word is the program and the
// rest its arguments.
std::uint16_t SwapExec(SwapStores& stores, const std::string& command, bool viaInterpreter,
                       const ShellHook& hook, const std::string& swapFileName, const HandOver& handOver = {});

// Creates the child held, hands it the terminal (`handOver`), copies the
// image out to the reserved store, gives its memory back, lets the child
// run the program with the arguments, then copies the image in and checks
// it. Ctrl-C and Ctrl-\ are ignored meanwhile. When the image cannot go
// out, the child is dismissed without running; when it cannot be brought
// back the program ends at once with exit code 1.
std::uint16_t RunSwapped(SwapStores& stores, const std::string& path, const std::vector<std::string>& args,
                         const HandOver& handOver = {});

}  // namespace canvaro::environment
