#include "block_records.h"

#include <algorithm>
#include <vector>

namespace orv::tool {

namespace {

constexpr size_t kPiece = 8192;

}  // namespace

int64_t ChunkIndex(const TBlockPlace& place, int64_t offset) {
  return (offset - place.start - kBlockHeaderSize) / kChunkStride;
}

TRecordResult ReadRecord(TCompressedBlockReader& reader, const TRecordSink& sink, int64_t& length) {
  uint8_t lengthBytes[4];
  if (!reader.Read(lengthBytes, sizeof lengthBytes)) return TRecordResult::BlockError;
  length = static_cast<int32_t>(uint32_t{lengthBytes[0]} | uint32_t{lengthBytes[1]} << 8 |
                                uint32_t{lengthBytes[2]} << 16 | uint32_t{lengthBytes[3]} << 24);
  std::vector<uint8_t> piece(kPiece);
  for (int64_t left = std::max<int64_t>(length, 0); left > 0;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, kPiece));
    if (!reader.Read(piece.data(), n)) return TRecordResult::BlockError;
    if (sink && !sink(piece.data(), n)) return TRecordResult::SinkError;
    left -= static_cast<int64_t>(n);
  }
  return TRecordResult::Ok;
}

std::string DescribeBlockError(const TCompressedBlockReader& reader, const TBlockPlace& place) {
  const std::string what = BlockErrorName(reader.Error());
  if (!reader.Ready() || reader.ChunkOffset() < 0)
    return place.name + ": header at " + place.where(place.start) + ": " + what;
  return place.name + ": chunk " + std::to_string(ChunkIndex(place, reader.ChunkOffset())) + " at " +
         place.where(reader.ChunkOffset()) + ": " + what;
}

}  // namespace orv::tool
