/*
 * Runs the uninstallation with the user in three steps: a question loop that either goes on or
 * ends with nothing removed, the removal through a TRemover, and a closing message that reports
 * failures and any restart needed. Both ways out tell the host the exit code, and on the removal
 * path this happens before the uninstaller's own files are removed.
 */
#include "uninstall/uninstall_interactive.h"

#include "base/exit_codes.h"
#include "uninstall/removal_run.h"

namespace orv {

namespace {

// Lines of [s].
constexpr size_t kCancelQuestion = 12, kTitle = 24, kProductName = 26;

// The package title comes first, then the product name, and the fixed word "Uninstall" only when
// both summary lines are empty.
std::string Caption(const TUninstallSource& source) {
  const auto& s = source.log.summary;
  if (!s[kTitle].empty()) return s[kTitle];
  return s[kProductName].empty() ? "Uninstall" : s[kProductName];
}

}  // namespace

int RunInteractiveUninstall(os::TOs os, os::TRemoval& removal, ui::TBackend&, TInstallLog& log,
                            const TUninstallSource& source, const std::string& program, TUninstallHost& host) {
  const std::string caption = Caption(source);
  const os::TWindow owner = os.process.ApplicationWindow();
  // This loops because answering "no" to the cancel question brings back the first question
  // instead of ending.
  for (;;) {
    const int answer = os.process.MessageBox(owner, "Uninstalling from:\n" + source.installFolder, caption,
                                             os::kMbOkCancel | os::kMbIconQuestion);
    if (answer == os::kIdOk) break;
    const std::string& question = source.log.summary[kCancelQuestion];
    // An empty cancel question makes Cancel final at once, with no second question.
    if (question.empty() ||
        os.process.MessageBox(owner, question, caption, os::kMbYesNo | os::kMbIconQuestion) == os::kIdYes) {
      log.Write("cancelled before anything was removed");
      host.ReleaseInstalledProgram(kExitCancelled);
      return kExitCancelled;
    }
  }
  TRemover remover(os, removal, log, source.log, source.installFolder, program, source.logPath, nullptr);
  remover.RemoveAll();
  // The exit code comes from the failures RemoveAll counted, before the own files are touched.
  const int code = remover.Outcome().failures ? kExitItemsFailed : kExitFinished;
  host.ReleaseInstalledProgram(code);
  // This must follow ReleaseInstalledProgram, which lets the installed program stop running so
  // that its file can be removed.
  remover.RemoveOwnFiles();
  std::string text = remover.Outcome().failures ? "Some items could not be removed." : "The program was removed.";
  if (remover.Outcome().restartNeeded) text += "\nRestart the computer to finish the removal.";
  os.process.MessageBox(owner, text, caption,
                        os::kMbOk | (remover.Outcome().failures ? os::kMbIconWarning : os::kMbIconInformation));
  return code;
}

}  // namespace orv
