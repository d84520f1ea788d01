#pragma once
// The screen interpreter: executes a stream of bytes the way a bulletin
// board caller's terminal would (plain text, ANSI control sequences, ANSI
// music and Avatar codes), writing into the current window of the kit
// through its console and cell operations.

#include <cstddef>
#include <cstdint>

namespace canvaro::kit {
class Kit;
}
namespace canvaro::platform {
class Speaker;
}

namespace canvaro::screenfiles {

class Interpreter {
 public:
  // The record lives for the whole program run; construction is the reset
  // at program start (ResetInterpreter).
  Interpreter(kit::Kit& kit, platform::Speaker& speaker);
  ~Interpreter();

  // Puts the record into its start-up state.
  void ResetInterpreter();
  // Executes one byte.
  void InterpretByte(std::uint8_t byte);
  // Executes a run of bytes (the same as InterpretByte for each, faster).
  void Interpret(const std::uint8_t* bytes, std::size_t count);
};

}  // namespace canvaro::screenfiles
