// The installed-files list: the full paths of the extracted files and the
// shortcuts the uninstaller is to delete, in the order they were made.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orv {

class TInstalledFiles {
 public:
  // A path added twice is listed twice: the uninstaller copes with that, and
  // the list keeps the order of the run.
  void Add(std::string path) { paths_.push_back(std::move(path)); }
  const std::vector<std::string>& Paths() const { return paths_; }
  // Hands the list over and leaves it empty.
  std::vector<std::string> Take() { return std::exchange(paths_, {}); }

 private:
  std::vector<std::string> paths_;
};

}  // namespace orv
