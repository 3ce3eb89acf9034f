// Extracts an installer's files to a folder, each under its target path with
// the folder macros left as they are ("@$&%04/app.exe"), with its file time;
// and the package items under items/.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orv::tool {

// The place under the output folder for a target path: backslashes become
// folders, and nothing in the target can lead out of the folder.
std::filesystem::path ExtractionPath(const std::string& target);

struct TExtracted {
  std::string target;            // as stored (8-bit)
  std::filesystem::path path;    // relative to the output folder
  int64_t size = 0;
};

// Throws a damage error naming the file and block on damaged data; the file
// being written then is removed, the ones before it stay.
std::vector<TExtracted> ExtractInstaller(const std::filesystem::path& installer, const std::filesystem::path& outDir);

}  // namespace orv::tool
