/*
 * Serves reads from a buffered piece of up to 256 KiB of the source, refilling it from the current
 * position whenever that position falls outside the piece. Seek only moves the position; the
 * source is touched at the next Fill.
 */
#include "engine/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace orv {

int64_t TReadAhead::Read(void* buffer, int64_t count) {
  if (count < 0) return -1;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t total = 0;
  while (total < count) {
    const int64_t bufferEnd = bufferStart_ + static_cast<int64_t>(buffer_.size());
    if (position_ < bufferStart_ || position_ >= bufferEnd) {
      const int64_t got = Fill();
      if (got == 0) break;
      // A failure after some bytes were copied returns those bytes; -1 only when nothing was read
      // at all.
      if (got < 0) return total > 0 ? total : -1;
      continue;
    }
    const int64_t n = std::min(count - total, bufferEnd - position_);
    std::memcpy(out + total, buffer_.data() + (position_ - bufferStart_), static_cast<size_t>(n));
    position_ += n;
    total += n;
  }
  return total;
}

int64_t TReadAhead::Seek(int64_t position) {
  if (position < 0) return -1;
  position_ = position;
  return position_;
}

int64_t TReadAhead::Fill() {
  buffer_.resize(kPieceSize);
  bufferStart_ = position_;
  int64_t got = -1;
  // If the source cannot be positioned there, got stays -1 and the buffer is emptied.
  if (source_.Seek(position_) == position_) got = source_.Read(buffer_.data(), static_cast<int64_t>(kPieceSize));
  buffer_.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return got;
}

}  // namespace orv
