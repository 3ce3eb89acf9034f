// Writes compressed blocks: a CRC-protected header, then the stored stream cut
// into CRC-checked chunks of 4096 bytes. The builder side of the block reader.
#pragma once

#include <cstdint>
#include <vector>

#include "base/stream.h"

namespace orv {

struct TLzmaOptions {
  uint32_t lc = 3, lp = 0, pb = 2;
  uint32_t dictionary = 8u << 20;
  uint32_t preset = 6;  // the encoder's effort, 0 to 9
};

// Streams content into one block on a seekable output: the header is written
// first with a zero size and patched by Finish.
class TCompressedBlockWriter {
 public:
  // compressed: LZMA with the given options, else the content is stored as is.
  // Options the reader would refuse (lc above 8, lp or pb above 4, lc + lp
  // above 4, a dictionary above 32 MiB) or the encoder cannot use (a
  // dictionary below 4 KiB, a preset above 9) fail every Write.
  TCompressedBlockWriter(TStream& out, bool compressed, const TLzmaOptions& options = {});
  ~TCompressedBlockWriter();
  TCompressedBlockWriter(const TCompressedBlockWriter&) = delete;
  TCompressedBlockWriter& operator=(const TCompressedBlockWriter&) = delete;

  bool Write(const void* data, size_t size);
  // Flushes the encoder and the last chunk, patches the header; returns the
  // block's whole size (header included), or -1 on a write failure.
  int64_t Finish();

 private:
  struct TImpl;
  TImpl* impl_;
};

// A whole block in memory, for tests and small items; empty when the options
// are refused.
std::vector<uint8_t> EncodeBlock(const std::vector<uint8_t>& content, bool compressed,
                                 const TLzmaOptions& options = {});
// Cuts an already made stored stream into chunks behind a header, as is: tests
// use it to build blocks with hand-made (or damaged) LZMA data.
std::vector<uint8_t> WrapStoredStream(const std::vector<uint8_t>& stored, bool compressedFlag);

}  // namespace orv
