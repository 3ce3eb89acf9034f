// The decoded content of a block is a run of records, each a 4-byte length
// and that many bytes (package items, files). Reads them piece by piece and
// words a block's damage by block, chunk and file offset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "format/block_reader.h"
#include "base/stream.h"

namespace orv::tool {

struct TBlockPlace {
  std::string name;   // "setup-data block", "file block 3 (files[2] ...)"
  int64_t start = 0;  // stream offset of the block's header
  std::function<std::string(int64_t)> where;  // a stream offset in words: "setup.exe offset 1234"
};

// The chunk that holds a stream offset, counted from 0.
int64_t ChunkIndex(const TBlockPlace& place, int64_t offset);

enum class TRecordResult { Ok, BlockError, SinkError };
// Receives a record's bytes piece by piece; false stops the reading.
using TRecordSink = std::function<bool(const uint8_t* data, size_t size)>;

// A length of 0 or below means an empty record, as the setup program reads it.
TRecordResult ReadRecord(TCompressedBlockReader& reader, const TRecordSink& sink, int64_t& length);
// Names the chunk the reader was in when it failed, and tells a CRC mismatch
// from data that do not decode by what the reader found in that chunk.
std::string DescribeBlockError(const TCompressedBlockReader& reader, const TBlockPlace& place);

// The LZMA decompressor fed one chunk at a time, so that when decoding fails
// the reader stands in the chunk that held the bad data. (Fed in larger
// pieces, the decoder would have read up to 16 chunks ahead.) Use as the
// reader's decompressor class.
std::unique_ptr<TCustomDecompressor> CreateChunkPacedDecompressor(TInputSource source, void* user);

}  // namespace orv::tool
