#include "wizard/work_file_reader.h"

#include <algorithm>

namespace orv {

namespace {

// A work file larger than this is nothing a window shows.
constexpr int64_t kLargestShownFile = int64_t{64} << 20;

}  // namespace

std::string ReadShownFile(os::TFileSystem& files, const std::string& path) {
  auto stream = files.Open(path, os::TOpenMode::Read);
  if (!stream) return {};
  const int64_t size = stream->Size();
  if (size <= 0 || size > kLargestShownFile) return {};
  std::string text(static_cast<size_t>(size), '\0');
  text.resize(static_cast<size_t>(std::max<int64_t>(0, stream->Read(text.data(), size))));
  return text;
}

}  // namespace orv
