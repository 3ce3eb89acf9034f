// The uninstall-log step: appends the trailer to the uninstaller's file and
// writes the log, each in one piece, with the folder macros of this machine.
#include "engine/macros.h"
#include "base/install_log.h"
#include "engine/run_context.h"
#include "engine/system_steps.h"
#include "engine/whole_file.h"
#include "format/setting_names.h"
#include "format/uninstall_log_text.h"

namespace orv {

namespace {

constexpr int kHeaderImageKind = 4;

int AppendTrailer(TRunContext& state, const std::string& uninstaller, const std::string& logPath) {
  if (!state.record.settings.Flag(setting::HeaderImagePainted)) return 0;
  // Without a header image in the package the trailer still leads to the log:
  // it then carries an empty image.
  const auto image = state.bitmaps.find(kHeaderImageKind);
  const auto trailer = UninstallerTrailer(image == state.bitmaps.end() ? std::vector<uint8_t>() : image->second,
                                          logPath);
  const bool appended = !trailer.empty() &&
                        AppendWhole(state.os.files, uninstaller, trailer, [&state] { state.os.process.PumpMessages(); });
  state.log.Write("uninstaller trailer: ", Quoted(uninstaller), ", ", trailer.size(), " bytes: ",
                  appended ? "appended" : "FAILED: the uninstaller's file could not be written");
  return appended ? 0 : 1;
}

}  // namespace

int RunUninstallLogStep(TStepContext& context) {
  TRunContext& state = context.state;
  const std::string uninstaller = ExpandMacros(state, state.record.settings.Text(setting::UninstallerPath));
  const std::string logPath = ExpandMacros(state, state.record.settings.Text(setting::UninstallLogPath));
  os::CreateFolders(state.os.files, os::FolderOf(uninstaller));
  os::CreateFolders(state.os.files, os::FolderOf(logPath));
  int failed = AppendTrailer(state, uninstaller, logPath);
  const std::vector<std::string> installedFiles = context.installedFiles.Take();
  const std::string log = UninstallLogText({state.record, state.messages, installedFiles, state.destinationFolder,
                                            [&state](const std::string& text) { return ExpandMacros(state, text); }});
  const bool written = ReplaceWholeFile(state.os.files, logPath, log);
  state.log.Write("uninstall log: ", Quoted(logPath), ", ", log.size(), " bytes: ",
                  written ? "written" : "FAILED: the file could not be written");
  return failed + (written ? 0 : 1);
}

}  // namespace orv
