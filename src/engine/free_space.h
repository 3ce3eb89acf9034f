// Where a destination lies and whether it has room: the volume a destination
// folder is on (a drive or a network share), its nearest folder that exists
// already, and the free space there against the space the package needs.
#pragma once

#include <cstdint>
#include <string>

#include "os/os.h"

namespace orv {

struct TVolume {
  std::string root;  // "X:\" or "\\server\share\"
  std::string name;  // how a message names it: the drive letter, or the share
};

// A drive path ("X:\...") or a network path ("\\server\share\..."): a path
// that names where it is whatever the current folder.
bool IsAbsoluteDestination(const std::string& destination);

// The volume of a destination: a network path's share; otherwise the drive
// that the text's first character names.
TVolume VolumeOf(const std::string& destination);

// The destination's nearest folder that exists, itself included, walking up
// no further than its volume's root; empty when not even the root exists.
// A text that is neither a drive path nor a network path gets its volume's
// root alone.
std::string NearestExistingFolder(os::TFileSystem& files, const std::string& destination);

// Next on the destination page: a text of three characters or more whose
// nearest existing folder exists.
bool DestinationUsable(os::TFileSystem& files, const std::string& destination);

struct TSpaceCheck {
  bool enough = true;
  int64_t free = 0;      // 0 when the volume could not be asked
  std::string asked;     // the folder asked; empty when none was
  TVolume volume;
};

// Compares the free space at the nearest existing folder with what the
// package needs; a volume that cannot be asked has none, so a need of 0 or
// less always passes.
TSpaceCheck CheckFreeSpace(os::TFileSystem& files, const std::string& destination, int64_t required);

}  // namespace orv
