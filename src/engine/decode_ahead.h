// Decodes the file records of the single block on a second thread while the
// installing thread writes the files. Decoding is bound by the processor and
// writing by the file system's cost per file; on a machine with two cores the
// two overlap instead of taking turns.
//
// The decoding thread reads exactly what the installing thread would read,
// record by record: a record's 4-byte length, then its bytes. It stops at the
// first damage. The installing thread gets every byte decoded before the
// damage and then the failure, just as when it reads the block itself, and a
// byte reaches it only after its chunk's CRC matched.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "format/block_reader.h"

namespace orv {

// A record's length field: a signed 32-bit count, where zero and below mean
// no bytes follow.
int64_t RecordLength(const uint8_t bytes[4]);

class TDecodeAhead {
 public:
  // Decoded bytes wait in a ring of this size; it bounds the memory the
  // thread can run ahead with.
  static constexpr size_t kDefaultCapacity = 4u << 20;

  // Starts decoding count records from reader, which must be ready; the
  // reader belongs to the thread until this object is gone.
  TDecodeAhead(TCompressedBlockReader& reader, int32_t count, size_t capacity = kDefaultCapacity);
  // Stops the thread, wherever it is, and waits for it.
  ~TDecodeAhead();
  TDecodeAhead(const TDecodeAhead&) = delete;
  TDecodeAhead& operator=(const TDecodeAhead&) = delete;

  // Fills the buffer with the next count decoded bytes; false when the
  // decoding failed (or the records ended) before that many came.
  bool Read(void* buffer, size_t count);
  // After a failed Read: what the reader found, and where.
  TBlockError Error() const;
  int64_t ChunkOffset() const;

 private:
  void Decode(int32_t count);
  bool DecodeRecord();
  // Puts count bytes into the ring, fill(place, n) making each piece there;
  // false when a fill failed or the owner is going away.
  template <typename TFill>
  bool Produce(int64_t count, TFill fill);
  size_t Room();
  void Advance(size_t count);
  // Lets the installing thread have every byte decoded so far.
  void HandOver();
  // Waits until ready() holds, with waiting saying so; the other side wakes
  // it through Wake(waiting).
  template <typename TReady>
  void WaitUntil(std::atomic<bool>& waiting, TReady ready);
  void Wake(const std::atomic<bool>& waiting);

  TCompressedBlockReader& reader_;
  std::vector<uint8_t> ring_;
  // The two sides copy bytes without a lock: the thread only writes ahead of
  // the installing thread, which only reads behind it. The counts never
  // wrap; a byte's place in the ring is its count modulo the ring's size.
  uint64_t decoded_ = 0;            // bytes decoded into the ring, ever (the thread's own)
  std::atomic<uint64_t> put_{0};    // of those, handed over
  std::atomic<uint64_t> taken_{0};  // bytes taken out, ever
  std::atomic<bool> finished_{false};  // the thread put its last byte
  std::atomic<bool> stopping_{false};  // the owner is going away
  // The lock and the signal serve only a side that has to wait.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> threadWaits_{false};     // for room
  std::atomic<bool> installerWaits_{false};  // for bytes
  TBlockError error_ = TBlockError::None;  // set before finished_
  int64_t chunkOffset_ = -1;
  std::thread thread_;
};

}  // namespace orv
