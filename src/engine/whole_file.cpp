#include "engine/whole_file.h"

#include <memory>

#include "base/stream_copy.h"
#include "engine/temporary_beside.h"

namespace orv {

namespace {

// A new file beside the target, open for writing; its path in temporary. A
// target without a file name (an empty setting) has no place to be written.
std::unique_ptr<os::TNewFile> CreateBeside(os::TFileSystem& files, const std::string& target,
                                           std::string& temporary) {
  if (os::FileNameOf(target).empty()) return nullptr;
  return CreateTemporaryBeside(files, os::FolderOf(target), 0, temporary);
}

bool WriteAll(TStream& stream, const void* data, size_t size) {
  const auto count = static_cast<int64_t>(size);
  return count == 0 || stream.Write(data, count) == count;
}

// Moves the finished temporary file over the target; drops it when anything
// went wrong.
bool Complete(os::TFileSystem& files, std::unique_ptr<os::TNewFile> stream, const std::string& temporary,
              const std::string& target, bool written) {
  if (written && files.FileExists(target)) written = stream->FlushToDisk();
  stream.reset();
  if (written && files.MoveReplace(temporary, target)) return true;
  files.DeleteFile(temporary);
  return false;
}

bool CopyOldContent(os::TFileSystem& files, const std::string& path, TStream& out,
                    const std::function<void()>& pump) {
  if (!files.FileExists(path)) return !files.FolderExists(path);
  auto in = files.Open(path, os::TOpenMode::Read);
  if (!in) return false;
  const int64_t size = in->Size();
  return size >= 0 && StreamCopy(out, *in, size, pump) == size;
}

}  // namespace

bool ReplaceWholeFile(os::TFileSystem& files, const std::string& path, const std::string& bytes) {
  std::string temporary;
  auto stream = CreateBeside(files, path, temporary);
  if (!stream) return false;
  const bool written = WriteAll(*stream, bytes.data(), bytes.size());
  return Complete(files, std::move(stream), temporary, path, written);
}

bool AppendWhole(os::TFileSystem& files, const std::string& path, const std::vector<uint8_t>& bytes,
                 const std::function<void()>& pump) {
  std::string temporary;
  auto stream = CreateBeside(files, path, temporary);
  if (!stream) return false;
  const bool written = CopyOldContent(files, path, *stream, pump) && WriteAll(*stream, bytes.data(), bytes.size());
  return Complete(files, std::move(stream), temporary, path, written);
}

}  // namespace orv
