/*
 * Turns the scanned command-line switches into start-up state and settings-table changes, logging
 * every setting a switch overwrites and finally the resulting silent, no-cancel and language
 * values.
 */
#include "app/switches.h"

#include "os/long_path.h"
#include "app/setup_state.h"
#include "format/setting_names.h"

namespace orv {

namespace {

// The why text names the switch in the log line.
void SetSetting(TSetupState& state, int index, const std::string& value, const char* why) {
  state.record.settings.Set(index, value);
  state.log.Write("switch ", why, ": setting ", index, " = ", Quoted(value));
}

}  // namespace

void ApplySwitches(TSetupState& state, const TSwitches& switches) {
  auto& startup = state.startup;
  // These switches only turn silent and no cancel on; without them the values already in the
  // start-up state stand.
  if (switches.silent) startup.silent = true;
  if (switches.noCancel) startup.noCancel = true;
  if (switches.clearSetting107) SetSetting(state, setting::CompatibilityUnread107, "0", "/SP");
  if (switches.noSideImage) SetSetting(state, setting::SideImage, "0", "/NR");
  if (switches.destination)
    SetSetting(state, setting::DefaultFolder, LongFormOfPath(state.os.system, *switches.destination), "/P=");
  if (switches.group) SetSetting(state, setting::StartMenuFolder, *switches.group, "/G=");
  if (switches.language) startup.languageName = *switches.language;
  state.log.Write("silent ", startup.silent, ", no cancel ", startup.noCancel,
                  ", language asked for ", Quoted(startup.languageName));
}

}  // namespace orv
