/*
 * Checks the file data's CRCs without decoding it, by walking blocks with TChunkWalker over a
 * TPieceStream that reads the setup file in 1 MiB pieces and lends chunks in place. CheckFileData
 * picks the single-block walk or the per-file walk. Each walk turns the first header or chunk
 * problem into a TFileDataCheck with its offset, and an intact result means every chunk reached
 * matched its CRC.
 */
#include "format/file_data_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "format/chunk_walker.h"

namespace orv {

namespace {

// Read in large pieces: the check is a pass over the whole file data, and
// its cost must stay small next to decoding it.
constexpr size_t kPieceSize = 1u << 20;

// The setup file read in pieces, with pump run between them; the walker
// checks the chunks in place.
class TPieceStream : public TLendingStream {
 public:
  // pump is held by reference, so the caller's function must outlive the stream.
  TPieceStream(TStream& stream, int64_t start, const std::function<void()>& pump)
      : stream_(stream), position_(start), pump_(pump), buffer_(kPieceSize) {}

  int64_t Read(void* buffer, int64_t count) override {
    if (count < 0) return -1;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    // Copies across piece boundaries and refills as it goes; a failed refill returns the bytes
    // copied so far.
    while (done < count && Fill()) {
      const size_t offset = static_cast<size_t>(position_ - bufferStart_);
      const size_t n = std::min(static_cast<size_t>(count - done), filled_ - offset);
      std::memcpy(out + done, buffer_.data() + offset, n);
      position_ += static_cast<int64_t>(n);
      done += static_cast<int64_t>(n);
    }
    return done;
  }
  const uint8_t* Lend(int64_t count) override {
    if (!Fill()) return nullptr;
    const size_t offset = static_cast<size_t>(position_ - bufferStart_);
    // A request that runs past the held piece returns nullptr, and the walker then reads those
    // bytes through Read.
    if (count < 0 || static_cast<size_t>(count) > filled_ - offset) return nullptr;
    position_ += count;
    return buffer_.data() + offset;
  }
  int64_t Write(const void*, int64_t) override { return -1; }
  // Keeps the piece when the position lies in it.
  int64_t Seek(int64_t position) override {
    // The piece's end still counts as inside, so seeking to it keeps the piece, and the next Fill
    // refills from there.
    if (position < bufferStart_ || position > bufferStart_ + static_cast<int64_t>(filled_)) {
      filled_ = 0;
      bufferStart_ = position;
    }
    position_ = position;
    return position;
  }
  int64_t Position() const override { return position_; }
  int64_t Size() override { return stream_.Size(); }

 private:
  bool Fill() {
    if (position_ < bufferStart_ + static_cast<int64_t>(filled_)) return true;
    // pump runs only between pieces, not before the first one or after a Seek emptied the piece.
    if (pump_ && filled_ > 0) pump_();
    bufferStart_ = position_;
    filled_ = 0;
    // The underlying stream is placed at position_ on every refill, so its own position does not
    // matter.
    if (stream_.Seek(position_) != position_) return false;
    const int64_t got = stream_.Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
    // Zero bytes (end of file) or a failed read leaves the piece empty.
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

// Checks the header of the block a walker stands at.
TFileDataCheck CheckHeader(const TChunkWalker& walker, int64_t start) {
  switch (walker.Header().outcome) {
    case THeaderOutcome::ShortRead: return Damage(start, "the file ends inside a block header");
    case THeaderOutcome::CrcMismatch: return Damage(start, "block header CRC mismatch");
    case THeaderOutcome::Intact: break;
  }
  return {};
}

// Walks the chunks of a block's stored bytes; chunks that do not end before
// the walker's limit lie on a later disk and are left to the extraction.
TFileDataCheck CheckChunks(TChunkWalker& walker) {
  for (;;) {
    const TChunk chunk = walker.Next();
    switch (chunk.outcome) {
      // End, which also covers a chunk that does not end by the limit, means the block is intact
      // as far as it was walked.
      case TChunkOutcome::End: return {};
      case TChunkOutcome::StrayBytes: return Damage(chunk.offset, "stray bytes after the last chunk");
      case TChunkOutcome::ShortRead: return Damage(chunk.offset, "the file ends inside a chunk");
      case TChunkOutcome::CrcMismatch: return Damage(chunk.offset, "chunk CRC mismatch");
      case TChunkOutcome::Intact: break;
    }
  }
}

TFileDataCheck CheckSingleBlock(TStream& file, const TPackage& package, const std::function<void()>& pump) {
  const int64_t start = package.trailer.fileOffset;
  TPieceStream pieces(file, start, pump);
  // This walker has no limit, so the whole block must lie in this file, and pastEnd reports one
  // that does not.
  TChunkWalker walker(pieces);
  TFileDataCheck header = CheckHeader(walker, start);
  if (!header.intact) return header;
  if (walker.Header().pastEnd) return Damage(start, "the block runs past the end of the file");
  return CheckChunks(walker);
}

TFileDataCheck CheckFileBlocks(TStream& file, const TPackage& package, int32_t fileCount,
                               const std::function<void()>& pump) {
  if (static_cast<int64_t>(package.blockSizes.size()) < fileCount)
    return Damage(-1, "the block size list is shorter than the file list");
  // The limit is the end of the file data in this file, cut to the file's real size.
  const int64_t limit = std::min(package.trailer.fileOffset + package.trailer.fileStoredSize, file.Size());
  TPieceStream pieces(file, package.trailer.fileOffset, pump);
  int64_t blockStart = package.trailer.fileOffset;
  // Blocks whose header would not end by the limit are left unchecked, as if they lay on a later
  // disk.
  for (int32_t i = 0; i < fileCount && blockStart + kBlockHeaderSize <= limit; ++i) {
    const uint32_t blockSize = static_cast<uint32_t>(package.blockSizes[static_cast<size_t>(i)]);
    pieces.Seek(blockStart);
    TChunkWalker walker(pieces, limit);
    TFileDataCheck header = CheckHeader(walker, blockStart);
    if (!header.intact) return header;
    // Example: a listed size of 4109 admits a stored size of up to 4100.
    if (static_cast<int64_t>(walker.Header().storedSize) + kBlockHeaderSize > blockSize)
      return Damage(blockStart, "a block is larger than its entry in the block size list");
    TFileDataCheck chunks = CheckChunks(walker);
    if (!chunks.intact) return chunks;
    // Advancing by the listed size skips any bytes between the end of one block's stored data and
    // the next block.
    blockStart += blockSize;
  }
  return {};
}

}  // namespace

TFileDataCheck CheckFileData(TStream& setupFile, const TPackage& package, bool singleBlock,
                             int32_t fileCount, const std::function<void()>& pump) {
  // With no files there is nothing to check, so the result is intact.
  if (fileCount <= 0) return {};
  return singleBlock ? CheckSingleBlock(setupFile, package, pump)
                     : CheckFileBlocks(setupFile, package, fileCount, pump);
}

}  // namespace orv
