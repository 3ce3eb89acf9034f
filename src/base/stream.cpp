/*
 * Reads, writes and seeks the in-memory stream over its byte vector, all three sharing one
 * position that Seek may leave past the end.
 */
#include "base/stream.h"

#include <algorithm>
#include <cstring>

namespace orv {

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (count < 0) return -1;
  // From such a position Read gives 0 bytes, not a negative count.
  const int64_t available = std::max<int64_t>(0, Size() - position_);
  const int64_t n = std::min(count, available);
  if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count < 0) return -1;
  const auto end = static_cast<size_t>(position_ + count);
  // Resizing zero-fills any gap: Seek(10) on 4 bytes, then writing 2, gives size 12.
  if (end > data_.size()) data_.resize(end);
  if (count > 0) std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t position) {
  if (position < 0) return -1;
  position_ = position;
  return position_;
}

}  // namespace orv
