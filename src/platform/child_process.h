#pragma once
// Running a child program for the shell, and the process-level services
// around it: the keyboard interrupts ignored meanwhile, and the immediate
// end of the program when its memory cannot be restored.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace canvaro::platform {

// A child program made ready to run but held before it starts, so that
// the program can hand it what it needs (the terminal in its normal mode)
// once it exists: from its creation on, the child has the default handling
// of every signal (a termination or hang-up that the program defers is
// passed on to it), so an interrupt typed at any moment after that reaches
// it, even before it runs.
class HeldChild {
 public:
  HeldChild() = default;
  // A child still held is dismissed: it ends without running anything.
  ~HeldChild();
  HeldChild(const HeldChild&) = delete;
  HeldChild& operator=(const HeldChild&) = delete;

  // Creates the child for `path` with the arguments `args` (after the
  // program name), in the program's environment and on its terminal. A path
  // without "/" is looked up in PATH. Returns 0, or the DOS error of the
  // start: 2 when there is no such program, 5 when it cannot be executed, 8
  // when there is no memory for it.
  int Create(const std::string& path, const std::vector<std::string>& args);
  // Lets the held child run the program and waits for it to end. Returns 0
  // when the child was started (its own exit status is not looked at), or
  // the DOS error of the start (5, 11 when the file is not a program).
  int Run();
  // Whether a child is held, waiting for Run.
  bool Held() const { return pid_ > 0; }
  // The held child's process id (for tests that signal it).
  int ProcessId() const { return pid_; }

 private:
  void Dismiss();

  int pid_ = 0;
  int go_ = -1;      // a byte written here lets the child run
  int report_ = -1;  // the errno of a failed start comes back here
  bool wasForeground_ = false;
};

// Creates the child held (HeldChild), calls `handOver` once it exists (the
// terminal given to it in its normal mode), lets it run and waits for it to
// end. Returns as HeldChild::Create, then HeldChild::Run.
int RunChild(const std::string& path, const std::vector<std::string>& args,
             const std::function<void()>& handOver = {});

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
