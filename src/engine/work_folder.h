// The private work folder under the user's temporary folder: the package items
// that are not kept in memory live there as work files until the cleanup.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "os/os.h"

namespace orv {

class TWorkFolder {
 public:
  explicit TWorkFolder(os::TFileSystem& files) : files_(files) {}

  // The temporary folder followed by "$inst\".
  std::string Path() const;
  // The work file of item kind k: the kind in decimal followed by ".tmp".
  std::string WorkFile(int kind) const;
  // The scratch file the extraction gathers per-file blocks in.
  std::string CompFile() const;

  bool Create();
  // Writes a work file whole, replacing an existing one; false on failure.
  bool WriteWorkFile(int kind, const std::vector<uint8_t>& data);
  // Remembers a file written into the folder, so the cleanup removes it.
  void NoteWritten(const std::string& path) { written_.insert(path); }

  // Deletes every work file the program wrote, the files of the kinds the
  // start-up may have written (0 to 17, 20 to 20+n and 50 to 50+n for n
  // languages) and the scratch file, then removes the folder when it is empty.
  // Failures are ignored.
  void Cleanup(int32_t languageCount);

 private:
  os::TFileSystem& files_;
  std::set<std::string> written_;
};

}  // namespace orv
