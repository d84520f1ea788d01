#pragma once
// An editor after its start-up on the headless kit, for the benchmarks that
// time commands and writers without a terminal: started on `startFile` (a
// name that does not exist gives a blank edit area).

#include <string>

#include "core/editor.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/speaker.h"
#include "shell/application.h"
#include "shell/command_shell.h"

namespace canvaro::bench {

struct HeadlessEditor {
  HeadlessEditor(const std::string& startFile, bool mouse) : backend(/*colour=*/true, mouse) {
    dos.SetArgs({startFile});
    shell::StartUnits(editor);
    shell.Startup();
  }
  kit::HeadlessBackend backend;
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
  platform::Dos dos;
  platform::SilentSpeaker speaker;
  core::Editor editor{kit, dos, clock, speaker};
  shell::CommandShell shell{editor};
};

}  // namespace canvaro::bench
