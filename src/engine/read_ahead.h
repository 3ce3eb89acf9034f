// A stream that reads its source ahead in large pieces: the block reader asks
// for a chunk's 4-byte CRC and then its 4096 bytes, and every read the system
// answers costs far more than the bytes it carries.
#pragma once

#include <cstdint>
#include <vector>

#include "base/stream.h"

namespace orv {

class TReadAhead : public TStream {
 public:
  static constexpr size_t kPieceSize = 256 * 1024;

  explicit TReadAhead(TStream& source) : source_(source), position_(source.Position()) {}

  int64_t Read(void* buffer, int64_t count) override;
  // Reading only: the source is never written through here.
  int64_t Write(const void*, int64_t) override { return -1; }
  int64_t Seek(int64_t position) override;
  int64_t Position() const override { return position_; }
  int64_t Size() override { return source_.Size(); }

 private:
  // Reads the next piece from the current position: the bytes read, 0 at
  // the end, -1 on a failure.
  int64_t Fill();

  TStream& source_;
  int64_t position_;
  std::vector<uint8_t> buffer_;
  int64_t bufferStart_ = 0;  // source position of buffer_[0]
};

}  // namespace orv
