#pragma once
// The DOS services with an environment of the test's own: only the
// variables in `env` exist, whatever the process's environment holds.

#include <map>
#include <optional>
#include <string>

#include "platform/dos.h"

namespace canvaro::test {

class EnvDos : public platform::Dos {
 public:
  std::map<std::string, std::string> env;

  std::optional<std::string> Env(const std::string& name) override {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace canvaro::test
