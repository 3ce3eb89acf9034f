// The check of the file data before the installation changes anything: every
// chunk CRC of the file data in the setup program's own file is compared,
// without decoding, so that a damaged package is refused while the machine is
// still untouched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "format/layout.h"
#include "base/stream.h"

namespace orv {

struct TFileDataCheck {
  bool intact = true;
  int64_t offset = -1;  // file offset of the damage
  std::string problem;
};

// singleBlock: all files share one block; otherwise each file has a block of
// its own, sized by the block size list, and only what lies in the setup
// program (before the continuation disks) is checked. pump runs between
// pieces so that windows keep responding.
TFileDataCheck CheckFileData(TStream& setupFile, const TPackage& package, bool singleBlock,
                             int32_t fileCount, const std::function<void()>& pump = {});

}  // namespace orv
