// The uninstall-log step: appends the trailer to the uninstaller's file and
// writes the log, each in one piece.
#include "install/macros.h"
#include "startup/install_log.h"
#include "startup/setup_state.h"
#include "system/system_steps.h"
#include "system/uninstall_log.h"

namespace orv {

namespace {

constexpr int kHeaderImageKind = 4;

// Appends to the end of an existing file, or creates the file with the bytes
// alone.
bool AppendToFile(os::TFileSystem& files, const std::string& path, const std::vector<uint8_t>& bytes) {
  auto stream = files.Open(path, os::TOpenMode::ReadWrite);
  if (!stream && !files.FileExists(path) && !files.FolderExists(path))
    stream = files.Open(path, os::TOpenMode::Create);
  if (!stream) return false;
  const int64_t size = stream->Size();
  if (size < 0 || stream->Seek(size) != size) return false;
  const auto count = static_cast<int64_t>(bytes.size());
  return stream->Write(bytes.data(), count) == count;
}

// Writes a file whole, replacing an existing one. A file that could not be
// written whole is removed: the uninstaller must never read half a log.
bool WriteWholeFile(os::TFileSystem& files, const std::string& path, const std::string& text) {
  auto stream = files.Open(path, os::TOpenMode::Create);
  if (!stream) return false;
  const auto count = static_cast<int64_t>(text.size());
  const bool whole = stream->Write(text.data(), count) == count;
  stream.reset();
  if (!whole) files.DeleteFile(path);
  return whole;
}

int AppendTrailer(TSetupState& state, const std::string& uninstaller, const std::string& logPath) {
  if (!state.record.settings.Flag(49)) return 0;
  // Without a header image in the package the trailer still leads to the log:
  // it then carries an empty image.
  const auto image = state.bitmaps.find(kHeaderImageKind);
  const auto trailer = UninstallerTrailer(image == state.bitmaps.end() ? std::vector<uint8_t>() : image->second,
                                          logPath);
  const bool appended = !trailer.empty() && AppendToFile(state.os.files, uninstaller, trailer);
  state.log.Write("uninstaller trailer: ", Quoted(uninstaller), ", ", trailer.size(), " bytes: ",
                  appended ? "appended" : "FAILED: the uninstaller's file could not be written");
  return appended ? 0 : 1;
}

}  // namespace

int RunUninstallLogStep(TStepContext& context) {
  TSetupState& state = context.state;
  const std::string uninstaller = ExpandMacros(state, state.record.settings.Text(91));
  const std::string logPath = ExpandMacros(state, state.record.settings.Text(92));
  os::CreateFolders(state.os.files, os::FolderOf(uninstaller));
  os::CreateFolders(state.os.files, os::FolderOf(logPath));
  int failed = AppendTrailer(state, uninstaller, logPath);
  const std::string log = BuildUninstallLog(state, context.installedFiles.Take(), state.destinationFolder);
  const bool written = WriteWholeFile(state.os.files, logPath, log);
  state.log.Write("uninstall log: ", Quoted(logPath), ", ", log.size(), " bytes: ",
                  written ? "written" : "FAILED: the file could not be written");
  return failed + (written ? 0 : 1);
}

}  // namespace orv
