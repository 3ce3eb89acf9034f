/*
 * Reads a block's 9-byte header once, when the walker is built, and then returns the stored stream
 * one chunk per Next call, checking each chunk's CRC. A lending source hands out chunks in place,
 * and any other source is copied into buffer_.
 */
#include "format/chunk_walker.h"

#include <algorithm>

#include "format/crc32.h"

#if defined(ORV_FUZZ_NO_CRC) && !defined(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
#error "ORV_FUZZ_NO_CRC belongs to fuzz builds only"
#endif

namespace orv {

namespace {

uint32_t GetLE32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

// Fuzz builds skip the checksums so that mutated data reaches the checks
// behind them.
bool ChecksumMatches(uint32_t expected, const void* data, size_t size) {
#ifdef ORV_FUZZ_NO_CRC
  (void)expected, (void)data, (void)size;
  return true;
#else
  return Crc32(data, size) == expected;
#endif
}

TBlockHeader ReadHeader(TStream& source) {
  TBlockHeader header;
  uint8_t bytes[kBlockHeaderSize];
  // A short read keeps the default ShortRead outcome and a zero stored size.
  if (!source.ReadExact(bytes, kBlockHeaderSize)) return header;
  // Bytes 0 to 3 hold the CRC of bytes 4 to 8, which are the little-endian stored size and the
  // flag byte.
  if (!ChecksumMatches(GetLE32(bytes), bytes + 4, 5)) {
    header.outcome = THeaderOutcome::CrcMismatch;
    return header;
  }
  header.outcome = THeaderOutcome::Intact;
  header.storedSize = GetLE32(bytes + 4);
  header.compressed = bytes[8] != 0;
  const int64_t position = source.Position();
  header.end = position + header.storedSize;
  const int64_t size = source.Size();
  // A negative position or size also counts as past the end.
  header.pastEnd = position < 0 || size < 0 || header.end > size;
  return header;
}

}  // namespace

bool TBlockHeader::LeavesStrayBytes() const {
  // Example: a stored size of 4102 leaves 2 and is stray, while 4105 leaves 5, a last chunk of one
  // data byte.
  const uint32_t rest = storedSize % kChunkStride;
  return rest >= 1 && rest <= kChunkCrcSize;
}

TChunkWalker::TChunkWalker(TStream& source, int64_t limit)
    : source_(source), limit_(limit), header_(ReadHeader(source)) {
  // A damaged or short header leaves left_ at 0, so Next returns End at once.
  if (header_.outcome == THeaderOutcome::Intact) left_ = header_.storedSize;
}

TChunkWalker::TChunkWalker(TLendingStream& source, int64_t limit)
    : TChunkWalker(static_cast<TStream&>(source), limit) {
  lender_ = &source;
}

TChunk TChunkWalker::Next() {
  TChunk chunk;
  if (left_ == 0) return chunk;
  chunk.offset = source_.Position();
  // left_ is not lowered here, so each later call reports the same stray bytes again.
  if (left_ <= kChunkCrcSize) {
    chunk.outcome = TChunkOutcome::StrayBytes;
    return chunk;
  }
  // Example: left_ 5000 gives 4096 data bytes and leaves 900, so the next chunk has 896.
  chunk.size = std::min(left_ - kChunkCrcSize, kChunkSize);
  // A chunk that runs past the limit ends the walk as End, and nothing is read.
  if (chunk.offset + kChunkCrcSize + chunk.size > limit_) return chunk;
  uint8_t copied[kChunkCrcSize];
  const uint8_t* crc = lender_ ? lender_->Lend(kChunkCrcSize + chunk.size) : nullptr;
  if (crc) {
    data_ = crc + kChunkCrcSize;
  } else {
    data_ = buffer_;
    crc = copied;
    if (!source_.ReadExact(copied, kChunkCrcSize) || !source_.ReadExact(buffer_, chunk.size)) {
      chunk.outcome = TChunkOutcome::ShortRead;
      return chunk;
    }
  }
  // left_ is lowered before the CRC test, so the walk goes past a mismatching chunk, while a short
  // read returns earlier and leaves left_ unchanged.
  left_ -= kChunkCrcSize + chunk.size;
  chunk.outcome = ChecksumMatches(GetLE32(crc), data_, chunk.size) ? TChunkOutcome::Intact : TChunkOutcome::CrcMismatch;
  return chunk;
}

}  // namespace orv
