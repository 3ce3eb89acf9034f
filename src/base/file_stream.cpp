/*
 * Wraps a C stdio file as a stream with 64-bit positions; reads, writes, seeks and size queries
 * report failure as -1.
 */
#include "base/file_stream.h"

// MinGW's off_t is 32 bits wide; its 64-bit seek calls take long long.
#ifdef _WIN32
#define fseeko _fseeki64
#define ftello _ftelli64
using TFileOffset = long long;
#else
using TFileOffset = off_t;
#endif

namespace orv {

std::unique_ptr<TStdFileStream> TStdFileStream::Open(const std::string& path, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  // A file that cannot be opened gives a null pointer.
  if (!file) return nullptr;
  return std::unique_ptr<TStdFileStream>(new TStdFileStream(file));
}

TStdFileStream::~TStdFileStream() { std::fclose(file_); }

int64_t TStdFileStream::Read(void* buffer, int64_t count) {
  if (count < 0) return -1;
  const size_t n = std::fread(buffer, 1, static_cast<size_t>(count), file_);
  // Bytes read before an error are still returned; zero with no error flag means end of file.
  if (n == 0 && std::ferror(file_)) return -1;
  return static_cast<int64_t>(n);
}

int64_t TStdFileStream::Write(const void* buffer, int64_t count) {
  if (count < 0) return -1;
  const size_t n = std::fwrite(buffer, 1, static_cast<size_t>(count), file_);
  // A partial write counts as a failure.
  return n == static_cast<size_t>(count) ? count : -1;
}

int64_t TStdFileStream::Seek(int64_t position) {
  if (position < 0 || fseeko(file_, static_cast<TFileOffset>(position), SEEK_SET) != 0) return -1;
  return position;
}

int64_t TStdFileStream::Position() const { return static_cast<int64_t>(ftello(file_)); }

// Seeks to the end to measure, then back to the saved position, so later reads and writes continue
// where they stood.
int64_t TStdFileStream::Size() {
  const TFileOffset here = ftello(file_);
  if (fseeko(file_, 0, SEEK_END) != 0) return -1;
  const TFileOffset size = ftello(file_);
  fseeko(file_, here, SEEK_SET);
  return static_cast<int64_t>(size);
}

bool TStdFileStream::Flush() { return std::fflush(file_) == 0; }

}  // namespace orv
