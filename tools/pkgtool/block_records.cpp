/*
 * Reads the length-prefixed records of a decoded block, passing each record's bytes to a sink in
 * pieces of at most kPiece bytes. It also wraps the LZMA decompressor so that each input request
 * stops at the end of the current chunk, counting the bytes pulled so far. When a read fails,
 * DescribeBlockError turns the reader's error and chunk offset into text, using ChunkIndex to turn
 * an offset into a chunk number counted from the block's header.
 */
#include "block_records.h"

#include <algorithm>
#include <new>
#include <vector>

namespace orv::tool {

namespace {

// Record bytes pass through a buffer of this size, so even a very large record is never held whole
// in memory.
constexpr size_t kPiece = 8192;

class TChunkPacedDecompressor : public TCustomDecompressor {
 public:
  TChunkPacedDecompressor(TInputSource source, void* user)
      : TCustomDecompressor(source, user), inner_(&Paced, this) {}

  bool Decompress(void* buffer, size_t count) override {
    const bool ok = inner_.Decompress(buffer, count);
    // Copied after every call, so the error this wrapper reports is always the inner decoder's
    // latest one.
    error_ = inner_.Error();
    return ok;
  }

  void Reset() override {
    inner_.Reset();
    error_ = TBlockError::None;
  }

 private:
  // Never asks past the end of the chunk the last byte came from.
  static size_t Paced(void* user, void* buffer, size_t count) {
    auto* self = static_cast<TChunkPacedDecompressor*>(user);
    // Bytes left in the current chunk. For example, if pulled_ is one chunk plus 10 bytes, room is
    // kChunkSize - 10, so the request ends exactly at the chunk's end.
    const size_t room = kChunkSize - static_cast<size_t>(self->pulled_ % kChunkSize);
    const size_t got = self->Pull(buffer, std::min(count, room));
    self->pulled_ += got;
    return got;
  }

  TLZMADecompressor inner_;
  uint64_t pulled_ = 0;
};

}  // namespace

std::unique_ptr<TCustomDecompressor> CreateChunkPacedDecompressor(TInputSource source, void* user) {
  return std::unique_ptr<TCustomDecompressor>(new (std::nothrow) TChunkPacedDecompressor(source, user));
}

// Skips the block header, then divides by the stride. For example, an offset of start +
// kBlockHeaderSize + 2 * kChunkStride + 5 gives chunk 2.
int64_t ChunkIndex(const TBlockPlace& place, int64_t offset) {
  return (offset - place.start - kBlockHeaderSize) / kChunkStride;
}

TRecordResult ReadRecord(TCompressedBlockReader& reader, const TRecordSink& sink, int64_t& length) {
  uint8_t lengthBytes[4];
  if (!reader.Read(lengthBytes, sizeof lengthBytes)) return TRecordResult::BlockError;
  // Little-endian bytes read as a signed 32-bit value, so 0xFFFFFFFF becomes -1. The max with 0
  // below then treats that as an empty record.
  length = static_cast<int32_t>(uint32_t{lengthBytes[0]} | uint32_t{lengthBytes[1]} << 8 |
                                uint32_t{lengthBytes[2]} << 16 | uint32_t{lengthBytes[3]} << 24);
  std::vector<uint8_t> piece(kPiece);
  for (int64_t left = std::max<int64_t>(length, 0); left > 0;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, kPiece));
    if (!reader.Read(piece.data(), n)) return TRecordResult::BlockError;
    // With no sink, the bytes are still read, so the reader moves on to the start of the next
    // record.
    if (sink && !sink(piece.data(), n)) return TRecordResult::SinkError;
    left -= static_cast<int64_t>(n);
  }
  return TRecordResult::Ok;
}

std::string DescribeBlockError(const TCompressedBlockReader& reader, const TBlockPlace& place) {
  std::string what = BlockErrorName(reader.Error());
  // If no chunk has been entered yet, the failure lies in the block header, so the header's offset
  // is given instead of a chunk.
  if (!reader.Ready() || reader.ChunkOffset() < 0)
    return place.name + ": header at " + place.where(place.start) + ": " + what;
  // Only a Corrupt error whose chunk ended in a CRC check failure is worded as a CRC mismatch.
  // Other corrupt data keep the generic name.
  if (reader.Error() == TBlockError::Corrupt && reader.ChunkOutcome() == TChunkOutcome::CrcMismatch)
    what = "CRC mismatch";
  return place.name + ": chunk " + std::to_string(ChunkIndex(place, reader.ChunkOffset())) + " at " +
         place.where(reader.ChunkOffset()) + ": " + what;
}

}  // namespace orv::tool
