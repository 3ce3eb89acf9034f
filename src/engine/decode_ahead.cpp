#include "engine/decode_ahead.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

// The thread decodes straight into the ring, at most this much at a time,
// and hands bytes over in batches of at least this size (or when the ring
// is full, or at the end): every hand-over may wake the installing thread,
// which costs a round trip to the system.
constexpr size_t kDecodePiece = 64 * 1024;
constexpr uint64_t kHandOver = 256 * 1024;

}  // namespace

int64_t RecordLength(const uint8_t bytes[4]) {
  return static_cast<int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

TDecodeAhead::TDecodeAhead(TCompressedBlockReader& reader, int32_t count, size_t capacity)
    : reader_(reader), ring_(std::max<size_t>(capacity, kDecodePiece)) {
  try {
    thread_ = std::thread([this, count] { Decode(count); });
  } catch (const std::system_error& error) {
    throw std::runtime_error(std::string("the decoding thread could not start (") + error.what() + ")");
  }
}

TDecodeAhead::~TDecodeAhead() {
  stopping_ = true;
  { std::lock_guard<std::mutex> lock(mutex_); }
  changed_.notify_all();
  thread_.join();
}

// A side that waits says so first and then looks again, and a side that
// made progress looks for a waiter after publishing it; with both in one
// total order, a wake-up cannot fall between the look and the wait.
template <typename TReady>
void TDecodeAhead::WaitUntil(std::atomic<bool>& waiting, TReady ready) {
  if (ready()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!ready()) {
    waiting = true;
    if (ready()) break;
    changed_.wait(lock);
  }
  waiting = false;
}

void TDecodeAhead::Wake(const std::atomic<bool>& waiting) {
  if (!waiting) return;
  { std::lock_guard<std::mutex> lock(mutex_); }
  changed_.notify_all();
}

void TDecodeAhead::Decode(int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (!DecodeRecord()) break;
  HandOver();
  error_ = reader_.Error();
  chunkOffset_ = reader_.ChunkOffset();
  finished_ = true;
  Wake(installerWaits_);
}

bool TDecodeAhead::DecodeRecord() {
  uint8_t lengthBytes[4];
  // The length is read here and then copied in, as the installing thread
  // reads it from the ring like any other bytes.
  if (!reader_.Read(lengthBytes, sizeof lengthBytes)) return false;
  const uint8_t* copied = lengthBytes;
  const bool lengthIn = Produce(sizeof lengthBytes, [&](uint8_t* to, size_t n) {
    std::memcpy(to, copied, n);
    copied += n;
    return true;
  });
  return lengthIn && Produce(RecordLength(lengthBytes), [this](uint8_t* to, size_t n) { return reader_.Read(to, n); });
}

// Room in the ring after the bytes decoded so far; waits for some when
// there is none, handing over first so that the installing thread can make
// room. 0 when told to stop.
size_t TDecodeAhead::Room() {
  const uint64_t capacity = ring_.size();
  if (decoded_ - taken_ == capacity) {
    HandOver();
    WaitUntil(threadWaits_, [&] { return stopping_ || decoded_ - taken_ < capacity; });
  }
  if (stopping_) return 0;
  const auto at = static_cast<size_t>(decoded_ % capacity);
  return std::min(static_cast<size_t>(capacity - (decoded_ - taken_)), ring_.size() - at);
}

template <typename TFill>
bool TDecodeAhead::Produce(int64_t count, TFill fill) {
  while (count > 0) {
    const size_t room = Room();
    if (room == 0) return false;
    const size_t n = static_cast<size_t>(std::min<int64_t>({count, static_cast<int64_t>(room),
                                                             static_cast<int64_t>(kDecodePiece)}));
    // A failed fill leaves its bytes unhanded: the installing thread never
    // sees a byte of a chunk whose CRC did not match.
    if (!fill(ring_.data() + decoded_ % ring_.size(), n)) return false;
    Advance(n);
    count -= static_cast<int64_t>(n);
  }
  return true;
}

void TDecodeAhead::Advance(size_t count) {
  decoded_ += count;
  if (decoded_ - put_ >= kHandOver) HandOver();
}

void TDecodeAhead::HandOver() {
  if (put_ == decoded_) return;
  put_ = decoded_;
  Wake(installerWaits_);
}

bool TDecodeAhead::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  const uint64_t capacity = ring_.size();
  while (count > 0) {
    const uint64_t taken = taken_.load(std::memory_order_relaxed);
    WaitUntil(installerWaits_, [&] { return finished_ || put_ > taken; });
    const uint64_t put = put_;
    if (put == taken) return false;  // finished, and nothing left
    const auto at = static_cast<size_t>(taken % capacity);
    const size_t n = std::min({count, static_cast<size_t>(put - taken), ring_.size() - at});
    std::memcpy(out, ring_.data() + at, n);
    taken_ = taken + n;
    Wake(threadWaits_);
    out += n;
    count -= n;
  }
  return true;
}

TBlockError TDecodeAhead::Error() const { return finished_ ? error_ : TBlockError::None; }

int64_t TDecodeAhead::ChunkOffset() const { return finished_ ? chunkOffset_ : -1; }

}  // namespace orv
