/*
 * Decodes one block. The constructor checks the header through the chunk walker and, for a
 * compressed block, makes a decompressor whose input source calls back into ReadStored. ReadStored
 * copies bytes out of chunks that LoadChunk accepted only after their CRC check. Read either
 * copies those bytes straight out or asks the decompressor, which pulls them through FillInput
 * into its own buffer. The first error is kept, and the destructor leaves the source at the
 * block's end however much was read.
 */
#include "format/block_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orv {

namespace {

constexpr uint32_t kPropertiesSize = 5;
constexpr uint32_t kMaxPropertiesByte = 224;  // (4 * 5 + 4) * 9 + 8

struct TErrorName {
  TBlockError error;
  const char* name;
};

constexpr TErrorName kErrorNames[] = {
    {TBlockError::None, "no error"},
    {TBlockError::BadHeader, "bad block header"},
    {TBlockError::Corrupt, "corrupt data"},
    {TBlockError::Truncated, "data ends too early"},
    {TBlockError::Unsupported, "unsupported compression properties"},
    {TBlockError::OutOfMemory, "out of memory"},
};

struct TLzmaResult {
  lzma_ret result;
  TBlockError error;
};

// How liblzma's answers read as damage; anything not listed is corrupt data.
constexpr TLzmaResult kLzmaResults[] = {
    {LZMA_MEM_ERROR, TBlockError::OutOfMemory},
    {LZMA_MEMLIMIT_ERROR, TBlockError::OutOfMemory},
    {LZMA_OPTIONS_ERROR, TBlockError::Unsupported},
    {LZMA_STREAM_END, TBlockError::Truncated},  // the end marker came before the content did
    {LZMA_BUF_ERROR, TBlockError::Truncated},
    {LZMA_DATA_ERROR, TBlockError::Corrupt},
};

// This is a linear search of the table; any result not listed falls to Corrupt.
TBlockError ErrorOf(lzma_ret result) {
  for (const auto& entry : kLzmaResults) {
    if (entry.result == result) return entry.error;
  }
  return TBlockError::Corrupt;
}

uint32_t GetLE32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

}  // namespace

// Values outside the table get a fixed name rather than null, so the result can always be printed.
const char* BlockErrorName(TBlockError error) {
  for (const auto& entry : kErrorNames) {
    if (entry.error == error) return entry.name;
  }
  return "unknown error";
}

// ---------------------------------------------------------------------------
// TLZMADecompressor

std::unique_ptr<TCustomDecompressor> TLZMADecompressor::Create(TInputSource source, void* user) {
  // With nothrow, a failed allocation yields nullptr, which the reader's constructor turns into
  // OutOfMemory.
  return std::unique_ptr<TCustomDecompressor>(new (std::nothrow) TLZMADecompressor(source, user));
}

TLZMADecompressor::TLZMADecompressor(TInputSource source, void* user)
    : TCustomDecompressor(source, user) {}

// stream_ starts as LZMA_STREAM_INIT, so ending it is valid even when no decoder was ever set up.
TLZMADecompressor::~TLZMADecompressor() { lzma_end(&stream_); }

void TLZMADecompressor::SetAllocator(const lzma_allocator* allocator) {
  // Once a decoder setup has been tried, its state may come from the current allocator, so later
  // changes are ignored.
  if (!streamLive_) stream_.allocator = allocator;
}

bool TLZMADecompressor::Fail(TBlockError error) {
  // Only the first error is kept; later failures return false without overwriting it.
  if (error_ == TBlockError::None) error_ = error;
  return false;
}

bool TLZMADecompressor::Decompress(void* buffer, size_t count) {
  if (error_ != TBlockError::None) return false;
  // The properties header is read on the first call, even when count is 0.
  if (!started_ && !StartDecoder()) return false;
  if (count == 0) return true;
  // After the end marker no content remains, so any positive request comes up short.
  if (streamEnded_) return Fail(TBlockError::Truncated);
  stream_.next_out = static_cast<uint8_t*>(buffer);
  stream_.avail_out = count;
  while (stream_.avail_out > 0) {
    if (stream_.avail_in == 0) FillInput();
    const size_t inBefore = stream_.avail_in;
    const size_t outBefore = stream_.avail_out;
    const lzma_ret result = lzma_code(&stream_, LZMA_RUN);
    if (result == LZMA_STREAM_END) streamEnded_ = true;
    // Reaching the end marker exactly as the buffer fills counts as success, and streamEnded_
    // makes the next request fail.
    if (result == LZMA_STREAM_END && stream_.avail_out == 0) break;
    if (result != LZMA_OK) return Fail(ErrorOf(result));
    // When neither input was consumed nor output made, FillInput found the source dry and the
    // request cannot be met.
    if (stream_.avail_in == inBefore && stream_.avail_out == outBefore) {
      return Fail(TBlockError::Truncated);  // no input left and nothing more to give
    }
  }
  return true;
}

void TLZMADecompressor::Reset() {
  // Only the flags and the input view are cleared; stream_ keeps its decoder for StartDecoder to
  // set up again.
  started_ = false;
  inputExhausted_ = false;
  streamEnded_ = false;
  error_ = TBlockError::None;
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
}

// Reads the properties header and readies the decoder. liblzma keeps the live
// decoder's model and dictionary when it is set up again for the same
// dictionary size, so a Reset to equal properties allocates nothing.
bool TLZMADecompressor::StartDecoder() {
  uint8_t properties[kPropertiesSize];
  // Fewer than five bytes before the source ends is Truncated, not BadHeader.
  if (!TakeInput(properties, kPropertiesSize)) return Fail(TBlockError::Truncated);
  if (properties[0] > kMaxPropertiesByte) return Fail(TBlockError::Unsupported);
  // The dictionary size is little-endian, so bytes 00 00 01 00 give 65536, and a size of 0 is
  // raised to 1.
  const uint32_t dictionary = std::max<uint32_t>(GetLE32(properties + 1), 1);
  if (dictionary > kMaxDictionary) return Fail(TBlockError::Unsupported);
  lzma_options_lzma options{};
  // For example, byte 93 splits into lc 93 % 9 = 3, lp 93 / 9 % 5 = 0 and pb 93 / 45 = 2.
  options.lc = properties[0] % 9;
  options.lp = properties[0] / 9 % 5;
  options.pb = properties[0] / 45;
  // LZMA1 itself allows lc + lp up to 12; liblzma decodes only up to 4.
  if (options.lc + options.lp > LZMA_LCLP_MAX) return Fail(TBlockError::Unsupported);
  options.dict_size = dictionary;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  // This is set before the call, so SetAllocator stops changing the allocator once a setup has
  // been attempted.
  streamLive_ = true;
  const lzma_ret result = lzma_raw_decoder(&stream_, filters);
  if (result != LZMA_OK) return Fail(ErrorOf(result));
  started_ = true;
  return true;
}

bool TLZMADecompressor::TakeInput(uint8_t* buffer, size_t count) {
  while (count > 0) {
    if (stream_.avail_in == 0 && !FillInput()) return false;
    // Takes whatever is buffered and refills as needed; the rest of a filled buffer stays for
    // lzma_code.
    const size_t n = std::min(count, stream_.avail_in);
    std::memcpy(buffer, stream_.next_in, n);
    stream_.next_in += n;
    stream_.avail_in -= n;
    buffer += n;
    count -= n;
  }
  return true;
}

// Once the source runs dry it is not asked again until Reset.
bool TLZMADecompressor::FillInput() {
  if (inputExhausted_) return false;
  // Pull goes through the reader's InputSource, that is ReadStored, and asks for at most
  // kInputSize bytes.
  const size_t n = Pull(input_, kInputSize);
  if (n == 0) {
    inputExhausted_ = true;
    return false;
  }
  stream_.next_in = input_;
  // The count is clamped to the buffer in case the source reports more than it was asked for.
  stream_.avail_in = std::min(n, kInputSize);
  return true;
}

// ---------------------------------------------------------------------------
// TCompressedBlockReader

TCompressedBlockReader::TCompressedBlockReader(TStream& source, TDecompressorFactory factory)
    : source_(source), chunks_(source) {
  const TBlockHeader& header = chunks_.Header();
  // Short, CRC-failed and past-the-end headers all become BadHeader, and the reader stays not
  // ready.
  if (header.outcome != THeaderOutcome::Intact || header.pastEnd) {
    error_ = TBlockError::BadHeader;
    return;
  }
  // Refused whole here rather than at its end, so that no caller takes part
  // of a malformed block for good.
  if (header.LeavesStrayBytes()) {
    error_ = TBlockError::Corrupt;
    return;
  }
  if (header.compressed) {
    // This reader is passed as the user pointer, so the decompressor's input comes through
    // ReadStored.
    decompressor_ = factory(&InputSource, this);
    if (!decompressor_) {
      error_ = TBlockError::OutOfMemory;
      return;
    }
  }
  storedSize_ = header.storedSize;
  blockEnd_ = header.end;
  // ready_ is set last, only after every check passed; Read, LoadChunk and the destructor all test
  // it.
  ready_ = true;
}

TCompressedBlockReader::~TCompressedBlockReader() {
  // Seeking to blockEnd_ however much content was read leaves the source at the next block.
  if (ready_) source_.Seek(blockEnd_);
}

void TCompressedBlockReader::Fail(TBlockError error) {
  if (error_ == TBlockError::None) error_ = error;
}

bool TCompressedBlockReader::Read(void* buffer, size_t count) {
  if (!ready_ || error_ != TBlockError::None) return false;
  if (decompressor_) {
    // The decoder's own error is copied, so Error() shows what the decoding met.
    if (!decompressor_->Decompress(buffer, count)) Fail(decompressor_->Error());
  } else if (ReadStored(buffer, count) < count) {
    // A stored block that ends before count bytes is Truncated; the bytes already copied stay in
    // the buffer.
    Fail(TBlockError::Truncated);
  }
  return error_ == TBlockError::None;
}

size_t TCompressedBlockReader::ReadStored(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t copied = 0;
  while (copied < count) {
    // LoadChunk fails at the block's end or on a damaged chunk, which leaves copied short of
    // count.
    if (bufferAvailable_ == 0 && !LoadChunk()) break;
    const size_t n = std::min<size_t>(count - copied, bufferAvailable_);
    std::memcpy(out + copied, chunks_.Data() + bufferPosition_, n);
    bufferPosition_ += static_cast<uint32_t>(n);
    bufferAvailable_ -= static_cast<uint32_t>(n);
    copied += n;
  }
  return copied;
}

size_t TCompressedBlockReader::InputSource(void* user, void* buffer, size_t count) {
  // This static function matches TInputSource; user is the reader that was handed to the factory.
  return static_cast<TCompressedBlockReader*>(user)->ReadStored(buffer, count);
}

// Walks to the next chunk; its bytes become available only once its CRC
// matched.
bool TCompressedBlockReader::LoadChunk() {
  if (!ready_ || error_ != TBlockError::None) return false;
  const TChunk chunk = chunks_.Next();
  // The end of the chunks is not an error here; the caller sees a short copy and decides.
  if (chunk.outcome == TChunkOutcome::End) return false;
  chunkOffset_ = chunk.offset;
  chunkOutcome_ = chunk.outcome;
  if (chunk.outcome != TChunkOutcome::Intact) {
    // Stray bytes were refused at construction; kept for safety.
    Fail(chunk.outcome == TChunkOutcome::ShortRead ? TBlockError::Truncated : TBlockError::Corrupt);
    return false;
  }
  // The position returns to the chunk's first data byte, and its size is used only after the
  // Intact check.
  bufferPosition_ = 0;
  bufferAvailable_ = chunk.size;
  return true;
}

}  // namespace orv
