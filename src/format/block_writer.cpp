/*
 * Writes blocks in the layout the block reader checks: a header holding a CRC, the stored size and
 * a compressed flag, then the stored stream cut into CRC-prefixed chunks. For a compressed block
 * the stored stream starts with the five LZMA properties bytes, followed by raw LZMA1 output. The
 * writer first writes a header with size zero and streams content through the encoder and the
 * cutter. Finish then seeks back to patch in the real size. Failures are sticky, and EncodeBlock
 * and WrapStoredStream build whole blocks in memory.
 */
#include "format/block_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <lzma.h>

#include "format/block_reader.h"
#include "format/crc32.h"

namespace orv {

namespace {

void PutLE32(uint8_t* bytes, uint32_t value) {
  // The value is stored little-endian: 0x12345678 becomes the bytes 78 56 34 12.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::array<uint8_t, kBlockHeaderSize> EncodeHeader(uint32_t storedSize, uint8_t flag) {
  std::array<uint8_t, kBlockHeaderSize> header{};
  PutLE32(&header[4], storedSize);
  header[8] = flag;
  // The CRC covers the size and flag bytes 4 to 8 and is written last, into bytes 0 to 3.
  PutLE32(&header[0], Crc32(&header[4], 5));
  return header;
}

std::array<uint8_t, 5> EncodeProperties(const TLzmaOptions& options) {
  std::array<uint8_t, 5> properties{};
  // For example, lc 3, lp 0 and pb 2 give (2 * 5 + 0) * 9 + 3 = 93, which the reader splits back.
  properties[0] = static_cast<uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc);
  PutLE32(&properties[1], options.dictionary);
  return properties;
}

// The reader rejects what it cannot decode, so the writer refuses to make it.
bool OptionsReadable(const TLzmaOptions& options) {
  // These bounds keep the properties byte at or below 224 and the dictionary within the reader's
  // limit.
  return options.lc <= 8 && options.lp <= 4 && options.pb <= 4 &&
         options.dictionary <= kMaxDictionary;
}

// Cuts the stored stream into chunks of kChunkSize data bytes, each behind the
// CRC-32 of its data; only the last chunk may be shorter.
class TChunkCutter {
 public:
  explicit TChunkCutter(TStream& out) : out_(out) {}

  bool Put(const uint8_t* data, size_t size) {
    while (size > 0) {
      // Each call fills the current chunk up to kChunkSize and emits it as soon as it is full, so
      // fill_ stays below kChunkSize between calls.
      const size_t n = std::min(size, static_cast<size_t>(kChunkSize) - fill_);
      std::memcpy(chunk_ + fill_, data, n);
      fill_ += n;
      data += n;
      size -= n;
      if (fill_ == kChunkSize && !Emit()) return false;
    }
    return true;
  }

  // Emits the short last chunk, if any.
  bool Flush() { return fill_ == 0 || Emit(); }

  uint64_t StoredSize() const { return stored_; }

 private:
  bool Emit() {
    uint8_t crc[4];
    // The CRC covers the chunk's data only and is written ahead of it.
    PutLE32(crc, Crc32(chunk_, fill_));
    const auto n = static_cast<int64_t>(fill_);
    if (out_.Write(crc, 4) != 4 || out_.Write(chunk_, n) != n) return false;
    // stored_ counts the CRC bytes too, so one full chunk adds kChunkSize + 4.
    stored_ += 4 + fill_;
    fill_ = 0;
    return true;
  }

  TStream& out_;
  uint8_t chunk_[kChunkSize];
  size_t fill_ = 0;
  uint64_t stored_ = 0;
};

}  // namespace

struct TCompressedBlockWriter::TImpl {
  TImpl(TStream& output, bool compressedFlag) : out(output), cutter(output), compressed(compressedFlag) {}
  ~TImpl() { lzma_end(&encoder); }

  bool Start(const TLzmaOptions& options);
  bool StartEncoder(const TLzmaOptions& options);
  bool Encode(const uint8_t* data, size_t size, lzma_action action);
  bool PatchHeader();

  TStream& out;
  TChunkCutter cutter;
  bool compressed;
  int64_t headerPosition = -1;
  lzma_stream encoder = LZMA_STREAM_INIT;
  bool failed = false;
  bool finished = false;
  // Encoder output is staged here before it goes through the cutter.
  uint8_t encoded[65536];
};

// The header goes out first with a zero size, so that content can stream
// straight behind it; Finish patches it.
bool TCompressedBlockWriter::TImpl::Start(const TLzmaOptions& options) {
  // The position is remembered so PatchHeader can seek back; a stream that cannot report its
  // position fails here.
  headerPosition = out.Position();
  if (headerPosition < 0) return false;
  const auto placeholder = EncodeHeader(0, compressed ? 1 : 0);
  if (out.Write(placeholder.data(), kBlockHeaderSize) != kBlockHeaderSize) return false;
  return !compressed || StartEncoder(options);
}

bool TCompressedBlockWriter::TImpl::StartEncoder(const TLzmaOptions& options) {
  if (!OptionsReadable(options)) return false;
  lzma_options_lzma lzma{};
  // The preset fills the encoder's remaining settings; lc, lp, pb and the dictionary size then
  // override it.
  if (lzma_lzma_preset(&lzma, options.preset)) return false;
  lzma.lc = options.lc;
  lzma.lp = options.lp;
  lzma.pb = options.pb;
  lzma.dict_size = options.dictionary;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (lzma_raw_encoder(&encoder, filters) != LZMA_OK) return false;
  const auto properties = EncodeProperties(options);
  // The properties bytes are the first stored bytes, so they are covered by the first chunk's CRC.
  return cutter.Put(properties.data(), properties.size());
}

bool TCompressedBlockWriter::TImpl::Encode(const uint8_t* data, size_t size, lzma_action action) {
  encoder.next_in = data;
  encoder.avail_in = size;
  // Each round empties the staging buffer into the cutter. The loop ends when LZMA_RUN has
  // consumed all input or when LZMA_FINISH reports LZMA_STREAM_END.
  for (;;) {
    encoder.next_out = encoded;
    encoder.avail_out = sizeof encoded;
    const lzma_ret ret = lzma_code(&encoder, action);
    const size_t produced = sizeof encoded - encoder.avail_out;
    if (produced > 0 && !cutter.Put(encoded, produced)) return false;
    if (ret == LZMA_STREAM_END) return true;
    if (ret != LZMA_OK) return false;
    if (action == LZMA_RUN && encoder.avail_in == 0) return true;
  }
}

bool TCompressedBlockWriter::TImpl::PatchHeader() {
  const uint64_t stored = cutter.StoredSize();
  // The header field holds 32 bits, so a larger stored stream cannot be described.
  if (stored > UINT32_MAX) return false;
  const int64_t end = out.Position();
  const auto header = EncodeHeader(static_cast<uint32_t>(stored), compressed ? 1 : 0);
  // Seeking back to end afterwards leaves later writes following the block.
  return end >= 0 && out.Seek(headerPosition) == headerPosition &&
         out.Write(header.data(), kBlockHeaderSize) == kBlockHeaderSize && out.Seek(end) == end;
}

TCompressedBlockWriter::TCompressedBlockWriter(TStream& out, bool compressed,
                                               const TLzmaOptions& options)
    : impl_(new TImpl(out, compressed)) {
  // A failed Start makes every later Write and Finish fail.
  impl_->failed = !impl_->Start(options);
}

TCompressedBlockWriter::~TCompressedBlockWriter() { delete impl_; }

bool TCompressedBlockWriter::Write(const void* data, size_t size) {
  if (impl_->failed || impl_->finished) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const bool ok = impl_->compressed ? impl_->Encode(bytes, size, LZMA_RUN)
                                    : impl_->cutter.Put(bytes, size);
  // Once a write fails the writer stays failed, because the stored stream is incomplete.
  impl_->failed = !ok;
  return ok;
}

int64_t TCompressedBlockWriter::Finish() {
  if (impl_->failed || impl_->finished) return -1;
  // Finish runs only once; a second call returns -1.
  impl_->finished = true;
  const bool ok = (!impl_->compressed || impl_->Encode(nullptr, 0, LZMA_FINISH)) &&
                  impl_->cutter.Flush() && impl_->PatchHeader();
  impl_->failed = !ok;
  // The size returned covers the whole block: the header plus the stored bytes with their CRCs.
  return ok ? static_cast<int64_t>(kBlockHeaderSize + impl_->cutter.StoredSize()) : -1;
}

std::vector<uint8_t> EncodeBlock(const std::vector<uint8_t>& content, bool compressed,
                                 const TLzmaOptions& options) {
  TMemoryStream out;
  TCompressedBlockWriter writer(out, compressed, options);
  // Any failure yields an empty vector rather than part of a block.
  if (!writer.Write(content.data(), content.size()) || writer.Finish() < 0) return {};
  return out.TakeData();
}

std::vector<uint8_t> WrapStoredStream(const std::vector<uint8_t>& stored, bool compressedFlag) {
  TMemoryStream out;
  TChunkCutter cutter(out);
  // The given bytes are taken as the stored stream and chunked without encoding; the flag only
  // sets the header byte.
  const auto placeholder = EncodeHeader(0, 0);
  out.Write(placeholder.data(), kBlockHeaderSize);
  cutter.Put(stored.data(), stored.size());
  cutter.Flush();
  // The header is written again at offset 0 once the chunked size is known.
  const auto header = EncodeHeader(static_cast<uint32_t>(cutter.StoredSize()), compressedFlag ? 1 : 0);
  out.Seek(0);
  out.Write(header.data(), kBlockHeaderSize);
  return out.TakeData();
}

}  // namespace orv
