#include "engine/temporary_beside.h"

namespace orv {

namespace {

// Names tried before giving up.
constexpr int kTemporaryNames = 16;

// Removes a leftover file of that name; a folder or a file in use stays.
bool RemoveLeftover(os::TFileSystem& files, const std::string& candidate) {
  const uint32_t attributes = files.Attributes(candidate);
  if (attributes == os::kNoAttributes || (attributes & os::kAttributeDirectory)) return false;
  if (attributes & os::kAttributeReadOnly) files.SetAttributes(candidate, os::kAttributeArchive);
  return files.DeleteFile(candidate);
}

}  // namespace

std::unique_ptr<os::TNewFile> CreateTemporaryBeside(os::TFileSystem& files, const std::string& folder,
                                                    uint32_t attributes, std::string& path) {
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    const std::string candidate = folder + "~setup" + std::to_string(attempt) + ".tmp";
    auto file = files.CreateNew(candidate, attributes);
    // Only a name that is taken is worth another try: without one, the
    // folder itself takes no new file.
    if (!file && files.Attributes(candidate) == os::kNoAttributes) return nullptr;
    if (!file && RemoveLeftover(files, candidate)) file = files.CreateNew(candidate, attributes);
    if (file) {
      path = candidate;
      return file;
    }
  }
  return nullptr;
}

}  // namespace orv
