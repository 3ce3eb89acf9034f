// The compressed block reader: checks a block's header, walks its CRC-checked
// chunks and hands out the content, decoded through a decompressor when the
// block is compressed. No byte of a chunk leaves the reader before its CRC
// matched, and every kind of damage is reported as a distinct error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <lzma.h>

#include "base/stream.h"
#include "format/chunk_walker.h"

namespace orv {

constexpr uint32_t kMaxDictionary = 32u << 20;  // 32 MiB

enum class TBlockError {
  None,
  BadHeader,    // short header, header CRC mismatch, or stored size past the source's end
  Corrupt,      // chunk CRC mismatch, LZMA data error, stray bytes that are no chunk
  Truncated,    // the source or the block ended before the content asked for, even
                // before the 5-byte properties header was complete
  Unsupported,  // properties byte above 224 or beyond the decoder (lc + lp above 4),
                // dictionary above 32 MiB
  OutOfMemory,  // the decoder's state could not be allocated
};
const char* BlockErrorName(TBlockError error);

// The input source a decompressor pulls stored bytes from: returns how many
// bytes it delivered, 0 meaning no more.
using TInputSource = size_t (*)(void* user, void* buffer, size_t count);

class TCustomDecompressor {
 public:
  TCustomDecompressor(TInputSource source, void* user) : source_(source), user_(user) {}
  virtual ~TCustomDecompressor() = default;
  // Writes exactly count content bytes; false (with Error() set) when it cannot.
  virtual bool Decompress(void* buffer, size_t count) = 0;
  // Forgets the stream and any error: the next Decompress reads a new
  // properties header from the input source. Input read ahead is dropped, so
  // the caller places its source at the next stream first.
  virtual void Reset() = 0;
  TBlockError Error() const { return error_; }

 protected:
  size_t Pull(void* buffer, size_t count) { return source_(user_, buffer, count); }
  TBlockError error_ = TBlockError::None;

 private:
  TInputSource source_;
  void* user_;
};

// How the reader makes its decompressor (the "class" it is given).
using TDecompressorFactory = std::unique_ptr<TCustomDecompressor> (*)(TInputSource, void*);

class TLZMADecompressor : public TCustomDecompressor {
 public:
  static std::unique_ptr<TCustomDecompressor> Create(TInputSource source, void* user);
  TLZMADecompressor(TInputSource source, void* user);
  ~TLZMADecompressor() override;
  bool Decompress(void* buffer, size_t count) override;
  void Reset() override;
  // Where the decoder's model and dictionary come from; before the first
  // Decompress only (later calls are ignored). Callers that budget memory, and
  // tests that refuse it, pass their own.
  void SetAllocator(const lzma_allocator* allocator);

 private:
  bool StartDecoder();
  bool TakeInput(uint8_t* buffer, size_t count);
  bool FillInput();
  bool Fail(TBlockError error);

  bool inputExhausted_ = false;
  bool started_ = false;
  bool streamEnded_ = false;  // the end marker came: nothing more to decode
  lzma_stream stream_ = LZMA_STREAM_INIT;
  bool streamLive_ = false;
  static constexpr size_t kInputSize = 65536;
  uint8_t input_[kInputSize];
};

class TCompressedBlockReader {
 public:
  // Reads and checks the header at the source's current position.
  TCompressedBlockReader(TStream& source, TDecompressorFactory factory = &TLZMADecompressor::Create);
  // When ready, leaves the source at the block's end.
  ~TCompressedBlockReader();
  TCompressedBlockReader(const TCompressedBlockReader&) = delete;
  TCompressedBlockReader& operator=(const TCompressedBlockReader&) = delete;

  // False when the block is refused before any byte of it is handed out:
  // Error() says BadHeader when the header failed its checks, Corrupt when the
  // stored size leaves 1 to 4 stray bytes after the last chunk, OutOfMemory
  // when the decompressor could not be made.
  bool Ready() const { return ready_; }
  // The first error met; it stays, and every later Read fails. Damage in
  // stored bytes the decoder read ahead fails the Read that met it.
  TBlockError Error() const { return error_; }
  bool Compressed() const { return decompressor_ != nullptr; }
  uint32_t StoredSize() const { return storedSize_; }

  // Fills the buffer with the next count content bytes. False on any error;
  // a reader that is not ready leaves the buffer untouched.
  bool Read(void* buffer, size_t count);
  // Copies up to count bytes of the stored stream; fewer only at the block's end
  // or on an error.
  size_t ReadStored(void* buffer, size_t count);
  // Source offset of the chunk being read, for messages about damage.
  int64_t ChunkOffset() const { return chunkOffset_; }
  // What the check of that chunk found: a Corrupt error in an Intact chunk
  // is data that do not decode.
  TChunkOutcome ChunkOutcome() const { return chunkOutcome_; }

 private:
  static size_t InputSource(void* user, void* buffer, size_t count);
  bool LoadChunk();
  void Fail(TBlockError error);

  TStream& source_;
  TChunkWalker chunks_;  // holds the chunk being handed out
  std::unique_ptr<TCustomDecompressor> decompressor_;
  uint32_t storedSize_ = 0;
  int64_t blockEnd_ = 0;  // source position just past the block
  bool ready_ = false;
  TBlockError error_ = TBlockError::None;
  int64_t chunkOffset_ = -1;
  TChunkOutcome chunkOutcome_ = TChunkOutcome::End;
  uint32_t bufferPosition_ = 0;
  uint32_t bufferAvailable_ = 0;
};

}  // namespace orv
