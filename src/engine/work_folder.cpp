#include "engine/work_folder.h"

namespace orv {

std::string TWorkFolder::Path() const {
  std::string temp = files_.TempPath();
  if (temp.empty() || temp.back() != '\\') temp += '\\';
  return temp + "$inst\\";
}

std::string TWorkFolder::WorkFile(int kind) const { return Path() + std::to_string(kind) + ".tmp"; }

std::string TWorkFolder::CompFile() const { return Path() + "compfile.tmp"; }

bool TWorkFolder::Create() { return os::CreateFolders(files_, Path()); }

bool TWorkFolder::WriteWorkFile(int kind, const std::vector<uint8_t>& data) {
  const std::string path = WorkFile(kind);
  NoteWritten(path);
  auto stream = files_.Open(path, os::TOpenMode::Create);
  if (!stream) return false;
  const auto size = static_cast<int64_t>(data.size());
  return size == 0 || stream->Write(data.data(), size) == size;
}

void TWorkFolder::Cleanup(int32_t languageCount) {
  std::set<std::string> doomed = written_;
  for (int kind = 0; kind <= 17; ++kind) doomed.insert(WorkFile(kind));
  // The ranges are bounded: a damaged language count must not make the
  // cleanup walk billions of names.
  const int32_t n = languageCount < 0 ? 0 : (languageCount > 255 ? 255 : languageCount);
  for (int32_t k = 0; k <= n; ++k) {
    doomed.insert(WorkFile(20 + k));
    doomed.insert(WorkFile(50 + k));
  }
  doomed.insert(CompFile());
  for (const auto& path : doomed) files_.DeleteFile(path);
  std::string folder = Path();
  folder.pop_back();
  files_.RemoveFolder(folder);
  written_.clear();
}

}  // namespace orv
