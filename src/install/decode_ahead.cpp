/*
 * Runs a producer thread that decodes length-prefixed records from the block reader into a
 * fixed-size ring, while Read hands those bytes to the installing thread. Put and Read share one
 * mutex and one condition variable. Each side sets waiting_ before sleeping, and the other side
 * notifies only when that flag is set. Finish stores the reader's error and offset under the lock,
 * so Error and ChunkOffset describe where the decoding ended. The destructor sets stopping_ to
 * release a Put blocked on a full ring, then joins the thread.
 */
#include "install/decode_ahead.h"

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

// The thread decodes in pieces of this size: large enough that the lock is
// taken rarely, small enough that the installing thread is never kept long
// waiting for the first bytes of a file.
constexpr size_t kDecodePiece = 64 * 1024;

}  // namespace

int64_t RecordLength(const uint8_t bytes[4]) {
  // Assembles the four bytes little-endian, then reads them as signed: FF FF FF FF gives -1, and
  // DecodeRecord's loop then copies nothing after the length.
  return static_cast<int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

TDecodeAhead::TDecodeAhead(TCompressedBlockReader& reader, int32_t count, size_t capacity)
    : reader_(reader), ring_(std::max<size_t>(capacity, kDecodePiece)), piece_(kDecodePiece) {
  // Started in the body, so every member the thread touches is already built.
  thread_ = std::thread([this, count] { Decode(count); });
}

TDecodeAhead::~TDecodeAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TDecodeAhead::Decode(int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (!DecodeRecord()) break;
  // Runs whether the records ended or one failed, so a Read waiting on an empty ring always wakes.
  Finish();
}

bool TDecodeAhead::DecodeRecord() {
  uint8_t lengthBytes[4];
  // The length field goes into the ring as well, because the consumer reads it just as it would
  // from the block itself.
  if (!reader_.Read(lengthBytes, sizeof lengthBytes) || !Put(lengthBytes, sizeof lengthBytes)) return false;
  for (int64_t left = RecordLength(lengthBytes); left > 0;) {
    const auto size = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(piece_.size())));
    if (!reader_.Read(piece_.data(), size) || !Put(piece_.data(), size)) return false;
    left -= static_cast<int64_t>(size);
  }
  return true;
}

bool TDecodeAhead::Put(const uint8_t* data, size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (count > 0) {
    while (!stopping_ && held_ == ring_.size()) {
      waiting_ = true;
      changed_.wait(lock);
    }
    // Once stopping_ is set, no more bytes are stored, even if there is room.
    if (stopping_) return false;
    const size_t writeAt = (readAt_ + held_) % ring_.size();
    // n is bounded by the free space and by the distance to the ring's end, so a write that would
    // wrap takes two passes. For example, with a ring of 8, readAt_ 6, held_ 1 and count 4,
    // writeAt is 7 and n is 1; the next pass writes 3 bytes at 0.
    const size_t n = std::min({count, ring_.size() - held_, ring_.size() - writeAt});
    std::memcpy(ring_.data() + writeAt, data, n);
    held_ += n;
    data += n;
    count -= n;
    if (waiting_) {
      waiting_ = false;
      changed_.notify_all();
    }
  }
  return true;
}

void TDecodeAhead::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    error_ = reader_.Error();
    chunkOffset_ = reader_.ChunkOffset();
  }
  changed_.notify_all();
}

bool TDecodeAhead::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  std::unique_lock<std::mutex> lock(mutex_);
  while (count > 0) {
    while (held_ == 0 && !finished_) {
      waiting_ = true;
      changed_.wait(lock);
    }
    // Returns false only when the ring is empty after finishing; bytes still held are handed out
    // first.
    if (held_ == 0) return false;
    // Like Put, a read that would wrap past the ring's end is split over two passes.
    const size_t n = std::min({count, held_, ring_.size() - readAt_});
    std::memcpy(out, ring_.data() + readAt_, n);
    readAt_ = (readAt_ + n) % ring_.size();
    held_ -= n;
    out += n;
    count -= n;
    if (waiting_) {
      waiting_ = false;
      changed_.notify_all();
    }
  }
  return true;
}

TBlockError TDecodeAhead::Error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

int64_t TDecodeAhead::ChunkOffset() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return chunkOffset_;
}

}  // namespace orv
