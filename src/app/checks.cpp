/*
 * Runs the start-up checks in a fixed order: the Windows version class against an allowed mask,
 * administrator rights, the installed .NET Framework version, and then asking windows with a given
 * title to close. Each check reads its switch and values from the package settings in the shared
 * setup state and writes its outcome to the install log. A failed version, administrator or .NET
 * check shows a message box and calls EndSetup with the refused code, so a later check runs only
 * when the earlier ones passed or were not asked for. Closing windows never ends the run; it only
 * logs how many windows were asked.
 */
#include "app/checks.h"

#include <algorithm>
#include <cstdio>

#include "app/close_windows.h"
#include "app/dotnet_version.h"
#include "base/exit_codes.h"
#include "app/setup_state.h"
#include "engine/windows_version.h"
#include "format/setting_names.h"

namespace orv {

namespace {

constexpr uint32_t kNot9x = 0x80000000u;
constexpr unsigned kMbIconExclamation = os::kMbIconWarning;

// The low byte is printed as the major number and the next byte as the minor, followed by the
// family label that the top bit selects; 0x00000105 gives "5.1 (NT family)". The 48 characters
// hold even "255.255 (9x family)".
std::string VersionText(uint32_t version) {
  char text[48];
  std::snprintf(text, sizeof text, "%u.%u%s", version & 0xFFu, (version >> 8) & 0xFFu,
                version & kNot9x ? " (9x family)" : " (NT family)");
  return text;
}


// The log shows only the low 16 bits of the mask, since those are the only bits
// VersionClassAllowed reads.
void CheckWindowsVersion(TSetupState& state) {
  const auto& settings = state.record.settings;
  const int versionClass = VersionClass(state);
  const int32_t allowedClasses = settings.Integer(setting::AllowedVersions);
  const bool allowed = VersionClassAllowed(allowedClasses, versionClass);
  state.log.Write("check Windows version: ", VersionText(state.os.system.Version()), ", class ",
                  versionClass, ", allowed classes ", allowedClasses & 0xFFFF, ": ",
                  allowed ? "passed" : "failed");
  if (allowed) return;
  // Silent mode skips only the message box; the refusal below still ends the run.
  if (!state.startup.silent)
    state.os.process.MessageBox(state.os.process.ApplicationWindow(),
                                state.Message(52) + settings.Text(setting::SupportedVersionsText),
                                settings.Text(setting::SetupTitle),
                                os::kMbOk | kMbIconExclamation);
  EndSetup(state, kExitRefused);
}

// Unlike the version check, this message box is shown even in silent mode.
void CheckAdministrator(TSetupState& state) {
  if (!state.record.settings.Flag(setting::AdministratorRequired)) {
    state.log.Write("check administrator: not asked for");
    return;
  }
  const bool administrator = state.os.system.IsAdministrator();
  state.log.Write("check administrator: ", administrator ? "passed" : "failed");
  if (administrator) return;
  state.os.process.MessageBox(state.os.process.ApplicationWindow(), state.Message(85),
                              state.startup.setupTitle, os::kMbOk | kMbIconExclamation);
  EndSetup(state, kExitRefused);
}

// Uses %g for the shortest form, so {2.0, 4.5} prints as "2, 4.5". An empty list prints "none", so
// the log line never ends in a blank.
std::string VersionList(const std::vector<double>& versions) {
  std::string text;
  for (double v : versions) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", v);
    text += (text.empty() ? "" : ", ") + std::string(number);
  }
  return text.empty() ? "none" : text;
}

// The failed .NET check's message; with a download address, the offer to go
// there, answered Yes or No.
void OfferDotNet(TSetupState& state) {
  const auto& settings = state.record.settings;
  // The DotNetDownload setting serves twice: its flag decides whether to offer the download, and
  // its text is the address opened.
  const bool offer = settings.Flag(setting::DotNetDownload);
  const std::string text = offer ? state.Message(86) + " " + state.Message(87) : state.Message(86);
  const int answer = state.os.process.MessageBox(
      state.os.process.ApplicationWindow(), text, state.startup.setupTitle,
      (offer ? os::kMbYesNo : os::kMbOk) | kMbIconExclamation);
  // The answer counts only when the Yes/No box was shown; with the OK-only box, no address is ever
  // opened.
  if (offer && answer == os::kIdYes) {
    const std::string& address = settings.Text(setting::DotNetDownload);
    const bool opened = state.os.system.ShellOpen(state.os.process.ApplicationWindow(), address);
    // A failure to open is only logged, and CheckDotNet refuses the run either way.
    state.log.Write("check .NET Framework: opening ", Quoted(address), opened ? "" : " failed");
  }
}

void CheckDotNet(TSetupState& state) {
  const auto& settings = state.record.settings;
  if (!settings.Flag(setting::DotNetVersion)) {
    state.log.Write("check .NET Framework: not asked for");
    return;
  }
  const std::string& version = settings.Text(setting::DotNetVersion);
  const bool newerSatisfies = settings.Flag(setting::DotNetNewerSatisfies);
  // Both the required text and the subkey names go through ReadDecimal, so "4.0" and "v4.0"
  // compare equal as doubles.
  const auto installed = InstalledDotNetVersions(state.os.registry);
  const bool met = DotNetRequirementMet(ReadDecimal(version), installed, newerSatisfies);
  state.log.Write("check .NET Framework: required ", Quoted(version),
                  newerSatisfies ? " or newer" : " exactly", ", installed ",
                  VersionList(installed), ": ", met ? "passed" : "failed");
  if (met) return;
  OfferDotNet(state);
  EndSetup(state, kExitRefused);
}

// Unlike the other checks, this writes nothing to the log when it is switched off.
void CloseOtherWindows(TSetupState& state) {
  const auto& settings = state.record.settings;
  if (!settings.Flag(setting::CloseWindows)) return;
  const std::string& title = settings.Text(setting::CloseWindowsTitle);
  const bool partMatch = settings.Flag(setting::CloseWindowsPartial);
  const auto asked = CloseWindowsTitled(state.os.system, title, partMatch, state.log);
  state.log.Write("close windows titled ", Quoted(title),
                  partMatch ? " (part of the title)" : " (whole title)", ": ",
                  static_cast<int>(asked.size()), " asked to close");
}

}  // namespace

// Classes outside 0 to 15 are rejected before the shift, which keeps it within the 16 bits used.
// With mask 0x0006, class 1 gives (6 >> 1) & 1 = 1, allowed, and class 0 gives 0, refused.
bool VersionClassAllowed(int32_t mask, int versionClass) {
  const uint32_t bits = static_cast<uint32_t>(mask) & 0xFFFFu;
  return versionClass >= 0 && versionClass < 16 && (bits >> versionClass) & 1u;
}

bool DotNetRequirementMet(double required, const std::vector<double>& installed,
                          bool newerSatisfies) {
  // The highest installed version stands for the machine; without the
  // newer-is-enough setting it must be the required one exactly, which
  // packages built for one runtime rely on.
  const double highest =
      installed.empty() ? 0.0 : *std::max_element(installed.begin(), installed.end());
  // Installed {2.0, 4.0} with 4.0 required passes either way; {4.5} passes only with
  // newerSatisfies; an empty list gives 0 and fails any positive requirement.
  return newerSatisfies ? highest >= required : highest == required;
}

// Each failed check ends the process, so windows are closed only after all three checks have
// passed or were not asked for.
void RunStartupChecks(TSetupState& state) {
  CheckWindowsVersion(state);
  CheckAdministrator(state);
  CheckDotNet(state);
  CloseOtherWindows(state);
}

}  // namespace orv
