// Component registration: one self-registering DLL, its outcome in the
// install log. Where the call runs is the OS layer's business; a component
// that crashes there counts as failed and the installation goes on.
#include <cstdio>

#include "base/install_log.h"
#include "engine/run_context.h"
#include "engine/system_steps.h"

namespace orv {

namespace {

std::string Hex(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", code);
  return text;
}

std::string Describe(const os::TComponentOutcome& outcome) {
  switch (outcome.result) {
    case os::TComponentResult::Registered: return "registered";
    case os::TComponentResult::Refused: return "FAILED: DllRegisterServer returned " + Hex(outcome.code);
    case os::TComponentResult::NotLoaded: return "FAILED: could not be loaded";
    case os::TComponentResult::NoEntryPoint: return "FAILED: exports no DllRegisterServer";
    case os::TComponentResult::Crashed: return "FAILED: the registration ended abnormally (" + Hex(outcome.code) + ")";
    case os::TComponentResult::NotRun: return "FAILED: the registration could not be started (" + Hex(outcome.code) + ")";
  }
  return {};
}

}  // namespace

int RegisterComponent(TStepContext& context, const std::string& path) {
  TRunContext& state = context.state;
  const os::TComponentOutcome outcome =
      state.os.changes.RegisterComponent(path, [&state] { state.os.process.PumpMessages(); });
  state.log.Write("component ", Quoted(path), ": ", Describe(outcome));
  return outcome.result == os::TComponentResult::Registered ? 0 : 1;
}

}  // namespace orv
