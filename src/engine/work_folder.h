// The private work folder under the user's temporary folder: the package items
// that are not kept in memory live there as work files until the cleanup.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/stream.h"
#include "os/os.h"

namespace orv {

class TWorkFolder {
 public:
  explicit TWorkFolder(os::TFileSystem& files) : files_(files) {}
  // A run that ends without its cleanup (an exception unwinding the
  // start-up) still takes its files and folder away.
  ~TWorkFolder() { Cleanup(); }
  TWorkFolder(const TWorkFolder&) = delete;
  TWorkFolder& operator=(const TWorkFolder&) = delete;

  // The folder of this run: in the temporary folder, "$inst" followed by an
  // unpredictable part, ending in a backslash. Empty before Create made it;
  // after the cleanup, still the path it had.
  std::string Path() const { return path_; }
  // The work file of item kind k: the kind in decimal followed by ".tmp".
  // Empty while there is no folder.
  std::string WorkFile(int kind) const;
  // The scratch file the extraction gathers per-file blocks in.
  std::string CompFile() const;

  // Makes a folder of a new name for this run. The temporary folder is
  // shared with others (as the system account it is the Windows folder's
  // Temp, where any user may create names): a name that exists, be it a
  // folder or a junction someone planted, is never used.
  bool Create();
  // Writes a work file whole into a new file. The later item of a kind
  // replaces the program's own earlier file; a file of that name that the
  // program did not make is left alone and the write fails.
  bool WriteWorkFile(int kind, const std::vector<uint8_t>& data);
  // Creates the scratch file new, open for writing and reading back: what
  // is read from it is what was written, for nobody can change it while it
  // is open. nullptr when it cannot be made.
  std::unique_ptr<TStream> CreateCompFile();
  // Deletes the scratch file once its stream is closed.
  void RemoveCompFile() { Remove(CompFile()); }

  // Deletes every file the program made in the folder and removes the
  // folder when it is then empty; what others put there stays. Failures are
  // ignored; a second call does nothing.
  void Cleanup();

 private:
  void Remove(const std::string& path);

  os::TFileSystem& files_;
  std::unique_ptr<os::TPrivateFolder> folder_;
  std::string path_;
  std::set<std::string> created_;  // files the program made there and has not deleted
};

}  // namespace orv
