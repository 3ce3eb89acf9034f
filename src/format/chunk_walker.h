// The framing of a compressed block, walked in one place: the 9-byte header
// (the CRC-32 of the 5 bytes behind it, the stored size, the compressed flag)
// and behind it the stored stream, cut into chunks of a 4-byte CRC-32 and up
// to 4096 data bytes; only the last chunk may be shorter. The block reader,
// the installation's check of the file data and the package tool's verifier
// all walk blocks through it, each wording the outcomes its own way.
#pragma once

#include <cstdint>
#include <limits>

#include "base/stream.h"

namespace orv {

constexpr uint32_t kChunkSize = 4096;
constexpr uint32_t kChunkCrcSize = 4;
constexpr uint32_t kChunkStride = kChunkCrcSize + kChunkSize;  // a whole chunk: its CRC and its data
constexpr uint32_t kBlockHeaderSize = 9;

enum class THeaderOutcome {
  Intact,
  ShortRead,    // the source ended inside the header
  CrcMismatch,
};

struct TBlockHeader {
  THeaderOutcome outcome = THeaderOutcome::ShortRead;
  // The rest only when the header is intact.
  uint32_t storedSize = 0;
  bool compressed = false;
  int64_t end = 0;       // source offset just past the block
  bool pastEnd = false;  // the stored size runs past the source's end

  // Whole chunks take 4 + 4096 bytes and a last chunk at least 4 + 1, so a
  // rest of 1 to 4 bytes can be no chunk at all.
  bool LeavesStrayBytes() const;
};

enum class TChunkOutcome {
  Intact,       // its CRC matched; Data() holds its bytes
  CrcMismatch,
  ShortRead,    // the source ended inside the chunk
  StrayBytes,   // 1 to 4 bytes are left of the block: no chunk at all
  End,          // no chunk left (or none that ends by the limit)
};

struct TChunk {
  TChunkOutcome outcome = TChunkOutcome::End;
  int64_t offset = -1;  // source offset of the chunk's CRC (of the stray bytes)
  uint32_t size = 0;    // its data bytes
};

// A stream that holds what it reads in memory: the walker checks the chunks
// it lends in place instead of copying them out first.
class TLendingStream : public TStream {
 public:
  // The next count bytes in place, moving past them; nullptr (and nothing
  // moved) when they are not held in one piece: the walker reads them then.
  virtual const uint8_t* Lend(int64_t count) = 0;
};

class TChunkWalker {
 public:
  static constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

  // Reads the header at the source's position; the walk goes on from there.
  // A walk with a limit ends before the first chunk that does not end by
  // that source offset (it lies elsewhere, on a later disk).
  explicit TChunkWalker(TStream& source, int64_t limit = kNoLimit);
  explicit TChunkWalker(TLendingStream& source, int64_t limit = kNoLimit);
  TChunkWalker(const TChunkWalker&) = delete;
  TChunkWalker& operator=(const TChunkWalker&) = delete;

  const TBlockHeader& Header() const { return header_; }
  // Reads the next chunk whole and checks its CRC; End when the header was
  // not intact. The walk does not stop at damage: the caller does.
  TChunk Next();
  // The data of the chunk last read (all of it valid only when Intact): in
  // the walker, or in place in a lending stream until it reads on.
  const uint8_t* Data() const { return data_; }

 private:
  TStream& source_;
  TLendingStream* lender_ = nullptr;
  int64_t limit_;
  TBlockHeader header_;
  uint32_t left_ = 0;  // stored bytes not walked yet
  const uint8_t* data_ = buffer_;
  uint8_t buffer_[kChunkSize];
};

}  // namespace orv
