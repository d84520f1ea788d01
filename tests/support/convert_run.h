#pragma once
// The converter run in-process, its standard output and error kept.

#include <sstream>
#include <string>
#include <vector>

#include "converter/convert.h"

namespace canvaro::test {

struct ConvertRun {
  int status = -1;
  std::string out, err;
};

inline ConvertRun RunWith(const std::vector<std::string>& args, const converter::ConvertTools& tools) {
  std::ostringstream out, err;
  ConvertRun run;
  run.status = converter::RunConvert(args, out, err, tools);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace canvaro::test
