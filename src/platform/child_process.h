#pragma once
// Running a child program for the shell, and the process-level services
// around it: the keyboard interrupts ignored meanwhile, and the immediate
// end of the program when its memory cannot be restored.

#include <memory>
#include <string>
#include <vector>

namespace canvaro::platform {

// Starts `path` with the arguments `args` (after the program name), in the
// program's environment and on its terminal, and waits for it to end. A
// path without "/" is looked up in PATH. The child gets the default
// handling of every signal; a termination or hang-up that the program
// defers while it runs is passed on to it. Returns 0 when the child was started (its own
// exit status is not looked at), or the DOS error of the start: 2 when there
// is no such program, 5 when it cannot be executed, 8 when there is no
// memory for it.
int RunChild(const std::string& path, const std::vector<std::string>& args);

// While one of these lives, Ctrl-C and Ctrl-\ from the keyboard (SIGINT and
// SIGQUIT) do nothing to the program; the handling in force before comes
// back when it goes.
class KeyboardInterruptsIgnored {
 public:
  KeyboardInterruptsIgnored();
  ~KeyboardInterruptsIgnored();
  KeyboardInterruptsIgnored(const KeyboardInterruptsIgnored&) = delete;
  KeyboardInterruptsIgnored& operator=(const KeyboardInterruptsIgnored&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Whether standard error is a terminal (cursor controls may be written to it).
bool StderrIsTerminal();

// Ends the program at once with the exit code: no destructors, no exit
// handlers, no flushing of buffered output.
[[noreturn]] void ExitImmediately(int code);

}  // namespace canvaro::platform
