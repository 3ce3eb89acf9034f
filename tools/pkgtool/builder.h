// Builds an installer: the setup program, then the setup-data block with the
// setup record and the package items, the file data (one block, or one block
// per file spread over disk files), the block size list, the item kind list
// and the trailer. Everything is written to temporary files that replace the
// outputs only once the whole build succeeded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "manifest.h"
#include "format/layout.h"

namespace orv::tool {

struct TBuildResult {
  TPackageTrailer trailer;
  std::vector<int64_t> blockSizes;
  std::vector<std::filesystem::path> diskFiles;  // continuation disks written, in order
};

// Throws TManifestError or TToolError; on any failure no output file is
// created or changed.
TBuildResult BuildInstaller(const TManifest& manifest, const std::filesystem::path& stubPath,
                            const std::filesystem::path& outputPath);

}  // namespace orv::tool
