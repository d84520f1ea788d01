#pragma once
// The terminal's signals and its restore. The terminal is given back on
// every way out: the backend's destructor, exit(), and every signal that
// ends the program (through the program's SignalExit, which calls the
// restore first). The stop, continue and resize signals are the backend's
// own: a stop gives the terminal back before the program stops, and
// continue and resize wake the backend through its pipe. A signal handler
// gets no argument, so these handlers reach the saved terminal state
// through one global pointer, set while a backend holds the terminal.

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace canvaro::platform {
class SignalExit;
}

namespace canvaro::kit {

// What the signal handlers need: all of it plain data, set up before the
// handlers are installed, so that they touch it async-signal-safely.
struct SignalState {
  int inFd = STDIN_FILENO;
  int outFd = STDOUT_FILENO;
  int wakeFd = -1;       // write end of the backend's wake-up pipe
  termios saved{};       // line settings before start
  char leave[512] = {};  // sequences that give the terminal back
  std::size_t leaveLength = 0;
  volatile sig_atomic_t holding = 0;  // the backend holds the terminal now
  volatile sig_atomic_t stopped = 0;  // given back for a stop signal
};

// The bytes a wake-up pipe carries: the terminal was resized, or the
// program continues after a stop.
inline constexpr char kWakeResize = 'W';
inline constexpr char kWakeContinue = 'C';

// Writes all of the bytes, waiting while the terminal is full. Async-signal-safe.
void WriteAll(int fd, const char* p, std::size_t n);

// Async-signal-safe: the restore sequences and the saved line settings.
void GiveBack(SignalState& s);

// The sequences that give the terminal back (cut at the room there is).
void SetLeaveSequence(SignalState& s, std::string_view leave);

// Makes `s` the state the handlers reach; false when another backend holds
// the terminal already. Release gives the place up again.
bool ClaimSignalState(SignalState& s);
void ReleaseSignalState(SignalState& s);

// The terminal is given back at exit() too.
void GiveBackAtExit();

// The handlers of the stop, continue and resize signals, and the restore
// the program's SignalExit runs before a signal ends it.
inline constexpr std::size_t kLivingSignalCount = 3;  // resize, stop, continue

// Holds back a stop signal while it lives: the steps that take the
// terminal run whole, so that a stop never finds it half taken (raw mode
// set but not yet marked held, which the stop would leave raw).
class StopSignalHold {
 public:
  StopSignalHold();
  ~StopSignalHold();
  StopSignalHold(const StopSignalHold&) = delete;
  StopSignalHold& operator=(const StopSignalHold&) = delete;

 private:
  sigset_t previous_{};
};

class LivingSignalHandlers {
 public:
  void Install(platform::SignalExit& signals, SignalState& state);
  void Remove(platform::SignalExit& signals);

 private:
  std::array<struct sigaction, kLivingSignalCount> oldActions_{};
  bool installed_ = false;
};

}  // namespace canvaro::kit
