#pragma once
// The program's ways out on signals. While a SignalExit is installed, every
// signal that would end the program is caught, and before the signal takes
// its default action the handler gives the terminal back (through the
// restore the terminal backend hands in) and removes the files the program
// asked to have removed: the shell's swap file and the hidden temporary
// file of a save in progress. Nothing else is touched.
//
// Termination and hang-up can be deferred instead: the handler then only
// records the signal and makes WakeFd() readable, so that the main loop can
// save the picture before it ends the program; a child program running
// meanwhile (the shell) is passed the signal and waited for first.
//
// A signal handler gets no argument: the handlers reach the installed
// SignalExit through one process-wide pointer, set while it is installed.
// The files, the child and the end note are registered through that
// pointer too, so that the code that creates them needs no way to the
// object; with nothing installed, registering does nothing. Registering is
// safe from any thread.

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace canvaro::platform {

// Thrown by the input wait when a deferred termination or hang-up arrived
// (or the terminal went away, which is a hang-up): the program saves what
// it must and ends by the signal. `note` is what standard error is told
// once the terminal is back.
struct TerminationRequest {
  int signal;
  std::string note;
};

class SignalExit {
 public:
  // Restores the terminal; called first on every way out by a signal. Must
  // be async-signal-safe.
  using Restore = void (*)(void* context);

  // Installs the handlers; std::logic_error when one is installed already.
  SignalExit();
  // Puts the handling in force before back.
  ~SignalExit();
  SignalExit(const SignalExit&) = delete;
  SignalExit& operator=(const SignalExit&) = delete;

  void SetRestore(Restore restore, void* context);

  // Termination and hang-up recorded and told through WakeFd() instead of
  // ending the program at once.
  void DeferTermination(bool on);
  // The deferred signal that arrived (the first one), or 0.
  int PendingTermination() const;
  // Readable once a deferred signal arrived (a pipe; never drained).
  int WakeFd() const;

  // Ctrl-C and Ctrl-\ from the keyboard (SIGINT and SIGQUIT) ignored, for
  // as long as the terminal is handed over in its normal mode.
  void IgnoreKeyboardInterrupts(bool on);

  // Ends the program as `signal` would: the terminal given back, the
  // registered files removed, then the signal's default action.
  [[noreturn]] void EndBySignal(int signal);

  // ---- Registration through the installed SignalExit ----
  // Removes `path` on a way out by a signal, as long as it is still the file
  // open as `handle` (so a file put in its place is left alone). Returns a
  // slot for ForgetFile, or -1 when nothing is installed or all slots are
  // taken.
  static int RememberFile(Handle handle, const std::string& path);
  static void ForgetFile(int slot);
  // The child program running now (0: none), passed a deferred signal.
  static void WatchChild(pid_t child);
  // A line standard error is told, once the terminal is back, when a
  // signal ends the program at once (a crash, or a signal that is not
  // deferred): where the last recovery file is. Empty for none; cut to
  // kEndNoteMax bytes. May be called from any thread.
  static constexpr std::size_t kEndNoteMax = 2048;
  static void SetEndNote(std::string_view note);
  // On a way out by a signal, `text` is written to `fd` first (the reset a
  // terminal needs when a stream to it stops half-way); an empty text, or
  // one longer than kEndingTextMax, writes nothing. It may be set again at
  // any time (a stream does with its frames): a signal always finds the
  // last text set whole.
  static constexpr std::size_t kEndingTextMax = 128;
  static void SetEndingText(int fd, std::string_view text);

  struct State;

 private:
  State* state_;
};

// While one lives, the signals that end the program are held back (they
// arrive as soon as it goes), so that a file and its removal on a signal
// come into being together.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace canvaro::platform
