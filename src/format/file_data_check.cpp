#include "format/file_data_check.h"

#include <algorithm>
#include <vector>

#include <zlib.h>

#include "format/block_reader.h"
#include "format/crc32.h"

namespace orv {

namespace {

// Read in large pieces: the check is a pass over the whole file data, and
// its cost must stay small next to decoding it.
constexpr size_t kPieceSize = 1u << 20;
constexpr uint32_t kChunkCrcSize = 4;

uint32_t LE32(const uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Hands out the bytes of the setup file from a position on, in pieces.
class TWalker {
 public:
  TWalker(TStream& stream, int64_t start, const std::function<void()>& pump)
      : stream_(stream), position_(start), pump_(pump), buffer_(kPieceSize) {}

  int64_t Position() const { return position_; }
  bool Take(uint8_t* out, size_t count) {
    return Consume(count, [&](const uint8_t* bytes, size_t n) {
      std::copy(bytes, bytes + n, out);
      out += n;
    });
  }
  bool Crc(size_t count, uint32_t& crc) {
    uLong value = crc32(0L, Z_NULL, 0);
    const bool whole = Consume(count, [&](const uint8_t* bytes, size_t n) {
      value = crc32(value, bytes, static_cast<uInt>(n));
    });
    crc = static_cast<uint32_t>(value);
    return whole;
  }
  void SkipTo(int64_t position) {
    if (position >= bufferStart_ && position <= bufferStart_ + static_cast<int64_t>(filled_)) {
      position_ = position;
      return;
    }
    position_ = position;
    filled_ = 0;
    bufferStart_ = position;
  }

 private:
  template <typename TUse>
  bool Consume(size_t count, TUse use) {
    while (count > 0) {
      if (!Fill()) return false;
      const size_t offset = static_cast<size_t>(position_ - bufferStart_);
      const size_t n = std::min(count, filled_ - offset);
      use(buffer_.data() + offset, n);
      position_ += static_cast<int64_t>(n);
      count -= n;
    }
    return true;
  }
  bool Fill() {
    if (position_ < bufferStart_ + static_cast<int64_t>(filled_)) return true;
    if (pump_ && filled_ > 0) pump_();
    bufferStart_ = position_;
    filled_ = 0;
    if (stream_.Seek(position_) != position_) return false;
    const int64_t got = stream_.Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
    if (got <= 0) return false;
    filled_ = static_cast<size_t>(got);
    return true;
  }

  TStream& stream_;
  int64_t position_;
  const std::function<void()>& pump_;
  std::vector<uint8_t> buffer_;
  int64_t bufferStart_ = 0;
  size_t filled_ = 0;
};

TFileDataCheck Damage(int64_t offset, std::string problem) { return {false, offset, std::move(problem)}; }

// Walks the chunks of a block's stored bytes; chunks that do not end before
// limit lie on a later disk and are left to the extraction.
TFileDataCheck CheckChunks(TWalker& walker, uint32_t stored, int64_t limit) {
  uint32_t left = stored;
  while (left > 0) {
    const int64_t chunkStart = walker.Position();
    if (left <= kChunkCrcSize) return Damage(chunkStart, "stray bytes after the last chunk");
    const uint32_t size = std::min(left - kChunkCrcSize, kChunkSize);
    if (chunkStart + kChunkCrcSize + size > limit) break;
    uint8_t crcBytes[kChunkCrcSize];
    uint32_t crc = 0;
    if (!walker.Take(crcBytes, kChunkCrcSize) || !walker.Crc(size, crc))
      return Damage(chunkStart, "the file ends inside a chunk");
    if (crc != LE32(crcBytes)) return Damage(chunkStart, "chunk CRC mismatch");
    left -= kChunkCrcSize + size;
  }
  return {};
}

// Checks the header of the block at the walker's position and returns its
// stored size through stored.
TFileDataCheck CheckHeader(TWalker& walker, uint32_t& stored) {
  const int64_t start = walker.Position();
  uint8_t header[kBlockHeaderSize];
  if (!walker.Take(header, kBlockHeaderSize)) return Damage(start, "the file ends inside a block header");
  if (Crc32(header + 4, 5) != LE32(header)) return Damage(start, "block header CRC mismatch");
  stored = LE32(header + 4);
  return {};
}

TFileDataCheck CheckSingleBlock(TStream& file, const TPackage& package, const std::function<void()>& pump) {
  const int64_t start = package.trailer.fileOffset;
  TWalker walker(file, start, pump);
  uint32_t stored = 0;
  TFileDataCheck header = CheckHeader(walker, stored);
  if (!header.intact) return header;
  const int64_t end = walker.Position() + stored;
  if (end > file.Size()) return Damage(start, "the block runs past the end of the file");
  return CheckChunks(walker, stored, end);
}

TFileDataCheck CheckFileBlocks(TStream& file, const TPackage& package, int32_t fileCount,
                               const std::function<void()>& pump) {
  if (static_cast<int64_t>(package.blockSizes.size()) < fileCount)
    return Damage(-1, "the block size list is shorter than the file list");
  const int64_t limit = std::min(package.trailer.fileOffset + package.trailer.fileStoredSize, file.Size());
  TWalker walker(file, package.trailer.fileOffset, pump);
  int64_t blockStart = package.trailer.fileOffset;
  for (int32_t i = 0; i < fileCount && blockStart + kBlockHeaderSize <= limit; ++i) {
    const uint32_t blockSize = static_cast<uint32_t>(package.blockSizes[static_cast<size_t>(i)]);
    walker.SkipTo(blockStart);
    uint32_t stored = 0;
    TFileDataCheck header = CheckHeader(walker, stored);
    if (!header.intact) return header;
    if (static_cast<int64_t>(stored) + kBlockHeaderSize > blockSize)
      return Damage(blockStart, "a block is larger than its entry in the block size list");
    TFileDataCheck chunks = CheckChunks(walker, stored, limit);
    if (!chunks.intact) return chunks;
    blockStart += blockSize;
  }
  return {};
}

}  // namespace

TFileDataCheck CheckFileData(TStream& setupFile, const TPackage& package, bool singleBlock,
                             int32_t fileCount, const std::function<void()>& pump) {
  if (fileCount <= 0) return {};
  return singleBlock ? CheckSingleBlock(setupFile, package, pump)
                     : CheckFileBlocks(setupFile, package, fileCount, pump);
}

}  // namespace orv
