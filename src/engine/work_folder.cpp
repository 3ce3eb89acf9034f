/*
 * Keeps one private work folder per run in the temporary folder and records in created_ every file
 * the program makes there. Replacements and the cleanup act only on recorded paths. Create must
 * succeed before any write. Cleanup deletes the recorded files, then the folder.
 */
#include "engine/work_folder.h"

namespace orv {

namespace {

constexpr const char* kFolderPrefix = "$inst";

}  // namespace

std::string TWorkFolder::WorkFile(int kind) const {
  return path_.empty() ? std::string() : path_ + std::to_string(kind) + ".tmp";
}

std::string TWorkFolder::CompFile() const { return path_.empty() ? std::string() : path_ + "compfile.tmp"; }

bool TWorkFolder::Create() {
  if (folder_) return true;
  folder_ = files_.CreatePrivateFolder(files_.TempPath(), kFolderPrefix);
  if (!folder_) return false;
  path_ = folder_->Path();
  return true;
}

bool TWorkFolder::WriteWorkFile(int kind, const std::vector<uint8_t>& data) {
  if (!folder_) return false;
  const std::string path = WorkFile(kind);
  // A file this run made earlier is deleted first, because CreateNew refuses a name that exists.
  if (created_.count(path)) Remove(path);
  auto stream = files_.Open(path, os::TOpenMode::CreateNew);
  if (!stream) return false;
  created_.insert(path);
  const auto size = static_cast<int64_t>(data.size());
  return size == 0 || stream->Write(data.data(), size) == size;
}

std::unique_ptr<TStream> TWorkFolder::CreateCompFile() {
  if (!folder_) return nullptr;
  const std::string path = CompFile();
  if (created_.count(path)) Remove(path);
  auto stream = files_.Open(path, os::TOpenMode::CreateNew);
  if (stream) created_.insert(path);
  return stream;
}

void TWorkFolder::Remove(const std::string& path) {
  // The path is also forgotten when the file is already gone; a failed delete keeps it for a later
  // Cleanup.
  if (files_.DeleteFile(path) || !files_.FileExists(path)) created_.erase(path);
}

void TWorkFolder::Cleanup() {
  for (auto it = created_.begin(); it != created_.end();) {
    // The iterator advances before Remove, which may erase the current element.
    const std::string path = *it++;
    Remove(path);
  }
  if (folder_) folder_->Remove();
  folder_.reset();
}

}  // namespace orv
