// Verifies an installer: every chunk's CRC, every block decoded to its end and
// matched against the lengths of its records, the setup record against its
// counts and its settings checksum.
#pragma once

#include <filesystem>
#include <string>

namespace orv::tool {

// Returns a one-line summary; throws a damage error (exit code 2) naming the
// block, the chunk and the file offset of the first damage found.
std::string VerifyInstaller(const std::filesystem::path& path);

}  // namespace orv::tool
