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

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "package/block_reader.h"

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
  // Hands bytes to the ring, waiting for room; false when told to stop.
  bool Put(const uint8_t* data, size_t count);
  void Finish();

  TCompressedBlockReader& reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> ring_;
  std::vector<uint8_t> piece_;  // the thread's own buffer, made here so that
                                // a failed allocation shows on this thread
  size_t readAt_ = 0;    // ring index of the oldest byte held
  size_t held_ = 0;      // bytes held in the ring
  bool finished_ = false;  // the thread put its last byte
  bool stopping_ = false;  // the owner is going away
  bool waiting_ = false;   // one side waits for the other
  TBlockError error_ = TBlockError::None;
  int64_t chunkOffset_ = -1;
  std::thread thread_;
};

}  // namespace orv
