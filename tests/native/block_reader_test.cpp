// The compressed block format from both ends: what the writer lays down, what
// the reader hands back, and how the reader answers each kind of damage.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "format/block_reader.h"
#include "format/block_writer.h"
#include "format/chunk_walker.h"
#include "format/crc32.h"

namespace orv {
namespace {

using TBytes = std::vector<uint8_t>;

// Small and quick to encode; the defaults are checked once on their own.
const TLzmaOptions kQuick{3, 0, 2, 1u << 16, 1};

// Text-like runs mixed with noise, so that the encoder has matches to find and
// literals to code.
TBytes SampleContent(size_t size, uint32_t seed = 1) {
  // Each word is followed by a space, so cycling through the string yields text-like runs. Every
  // byte stays printable unless a noise byte is chosen.
  static const char kWords[] = "setup record licence bitmap work folder registry shortcut ";
  TBytes content(size);
  // The generator starts from the seed, so equal seeds give equal bytes. Tests rebuild expected
  // content this way, for example SampleContent(3000) with the default seed 1 matches what
  // WithProperties encodes.
  uint32_t state = seed;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    // About 3 positions in 16 take a noise byte from bits 16 to 23 of the state. These are the
    // positions where the top four state bits are 0, 1 or 2. The rest take a word character at i
    // shifted by 0 to 3, so runs repeat with small jitter. sizeof kWords - 1 leaves the
    // terminating zero out of the choice.
    content[i] = (state >> 28) < 3 ? static_cast<uint8_t>(state >> 16)
                                   : static_cast<uint8_t>(kWords[(i + (state >> 30)) % (sizeof kWords - 1)]);
  }
  return content;
}

TBytes NoiseContent(size_t size, uint32_t seed = 7) {
  TBytes content(size);
  uint32_t state = seed;
  for (auto& byte : content) {
    // Only the top byte of each step is kept, so the content gives the encoder little to match.
    // The compressed stream then stays about as long as the content, which
    // DecodesAcrossInputRefills depends on.
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return content;
}

// Little-endian, as the block header and chunk CRCs are laid out.
uint32_t GetLE32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

void PutLE32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t ZlibCrc(const uint8_t* data, size_t size) {
  // zlib's CRC-32 starts from crc32(0, Z_NULL, 0). It serves as a reference independent of the
  // format's own Crc32.
  return static_cast<uint32_t>(crc32(crc32(0, Z_NULL, 0), data, static_cast<uInt>(size)));
}

// Gives a block a new stored size and a header CRC that matches it, so that
// the checks behind the header CRC are reached.
void SetStoredSize(TBytes& block, uint32_t storedSize) {
  // Bytes 4 to 7 of the header hold the stored size.
  PutLE32(&block[4], storedSize);
  // The header CRC covers the five bytes from offset 4: the stored size and the compression flag
  // at byte 8. Without recomputing it, every changed size would stop at BadHeader instead.
  PutLE32(&block[0], ZlibCrc(&block[4], 5));
}

// The stored stream of a block: its chunks' data without their CRCs.
TBytes StoredStream(const TBytes& block) {
  TBytes stored;
  // Each chunk is a 4-byte CRC followed by up to kChunkSize data bytes.
  size_t at = kBlockHeaderSize;
  while (at < block.size()) {
    // The last chunk's data is whatever follows its CRC. For a 4097-byte stored stream: at 9, n is
    // 4096; at 4109, n is min(4096, 4114 - 4109 - 4) = 1.
    const size_t n = std::min<size_t>(kChunkSize, block.size() - at - 4);
    stored.insert(stored.end(), block.begin() + static_cast<long>(at + 4), block.begin() + static_cast<long>(at + 4 + n));
    at += 4 + n;
  }
  return stored;
}

// Reads count content bytes in the given piece sizes, cycling through them.
bool ReadInPieces(TCompressedBlockReader& reader, TBytes& out, size_t count, const std::vector<size_t>& pieces) {
  // A failed Read returns false at once, leaving the rest of out zero. A count of 0 returns true
  // without calling Read.
  out.assign(count, 0);
  size_t done = 0;
  for (size_t i = 0; done < count; ++i) {
    // The pieces repeat and the last one is cut to what remains. For example, 10000 bytes in {4,
    // 8192} are read as 4, 8192, 4 and 1800.
    const size_t n = std::min(pieces[i % pieces.size()], count - done);
    if (!reader.Read(out.data() + done, n)) return false;
    done += n;
  }
  return true;
}

TEST(Crc32, MatchesTheStandardCheckValue) {
  const char text[] = "123456789";
  // 0xCBF43926 is the well-known CRC-32 check value of "123456789".
  EXPECT_EQ(Crc32(text, 9), 0xCBF43926u);
  // An empty input leaves the initial value, 0.
  EXPECT_EQ(Crc32(text, 0), 0u);
}

// ---------------------------------------------------------------------------
// Writer layout

TEST(BlockWriter, StoredStreamOf4097BytesIsTwoChunksAndStoredSize4105) {
  const TBytes content = SampleContent(4097);
  const TBytes block = EncodeBlock(content, false);
  // Header 9 bytes, then chunk 1 (4 CRC + 4096 data) and chunk 2 (4 CRC + 1 data), so the stored
  // size is 4100 + 5 = 4105.
  ASSERT_EQ(block.size(), 9u + 4105u);
  EXPECT_EQ(GetLE32(&block[4]), 4105u);
  EXPECT_EQ(block[8], 0);
  EXPECT_EQ(GetLE32(&block[0]), ZlibCrc(&block[4], 5));
  // The first chunk's CRC sits right after the header and covers only its own 4096 data bytes,
  // which start at 13.
  EXPECT_EQ(GetLE32(&block[9]), ZlibCrc(content.data(), 4096));
  EXPECT_EQ(0, std::memcmp(&block[13], content.data(), 4096));
  // The second chunk starts at 9 + 4100 = 4109, so its single data byte is at 4113.
  EXPECT_EQ(GetLE32(&block[4109]), ZlibCrc(&content[4096], 1));
  EXPECT_EQ(block[4113], content[4096]);
}

TEST(BlockWriter, CompressedStreamStartsWithThePropertiesOfItsOptions) {
  struct TCase {
    TLzmaOptions options;
    TBytes properties;
  };
  // The first property byte is (pb * 5 + lp) * 9 + lc, then the dictionary follows as LE32. For
  // example, lc 3, lp 0, pb 2 gives 93 = 0x5d; lc 0, lp 2, pb 0 gives 18 with 65536 as 00 00 01
  // 00; lc 1, lp 1, pb 4 gives 190 with 4096 as 00 10 00 00.
  const TCase cases[] = {
      {TLzmaOptions{}, {0x5d, 0x00, 0x00, 0x80, 0x00}},  // lc 3, lp 0, pb 2, 8 MiB
      {TLzmaOptions{0, 2, 0, 1u << 16, 1}, {18, 0x00, 0x00, 0x01, 0x00}},
      {TLzmaOptions{1, 1, 4, 4096, 0}, {(4 * 5 + 1) * 9 + 1, 0x00, 0x10, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    const TBytes content = SampleContent(5000);
    const TBytes block = EncodeBlock(content, true, c.options);
    ASSERT_FALSE(block.empty());
    EXPECT_NE(block[8], 0);
    const TBytes stored = StoredStream(block);
    // The properties are the first five bytes of the stored stream, taken from behind the chunk
    // CRCs.
    EXPECT_EQ(TBytes(stored.begin(), stored.begin() + 5), c.properties);
    TMemoryStream source(block);
    TCompressedBlockReader reader(source);
    TBytes out;
    EXPECT_TRUE(ReadInPieces(reader, out, content.size(), {content.size()}));
    EXPECT_EQ(out, content);
  }
}

TEST(BlockWriter, RefusesOptionsTheReaderCannotRead) {
  const TLzmaOptions refused[] = {
      {9, 0, 0, 1u << 16, 1},           // lc above 8
      {0, 5, 0, 1u << 16, 1},           // lp above 4
      {0, 0, 5, 1u << 16, 1},           // pb above 4
      {4, 1, 0, 1u << 16, 1},           // lc + lp above 4
      {3, 0, 2, 4095, 1},               // dictionary below 4 KiB
      {3, 0, 2, (32u << 20) + 1, 1},    // dictionary above 32 MiB
      {3, 0, 2, 1u << 16, 10},          // no such preset
  };
  for (const auto& options : refused) {
    SCOPED_TRACE(testing::Message() << options.lc << "/" << options.lp << "/" << options.pb << "/"
                                    << options.dictionary << "/" << options.preset);
    // An empty result is how EncodeBlock refuses.
    EXPECT_TRUE(EncodeBlock(SampleContent(100), true, options).empty());
  }
}

// A block written behind other data is patched in place and readable there.
TEST(BlockWriter, PatchesTheHeaderAtItsOwnPositionAndReturnsTheBlockSize) {
  TMemoryStream out;
  out.Write("prefix", 6);
  const TBytes content = SampleContent(9000);
  TCompressedBlockWriter writer(out, true, kQuick);
  ASSERT_TRUE(writer.Write(content.data(), 4000));
  ASSERT_TRUE(writer.Write(content.data() + 4000, 5000));
  const int64_t size = writer.Finish();
  // Finish returns the block's size alone, not counting the 6 prefix bytes.
  EXPECT_EQ(size, out.Size() - 6);
  EXPECT_EQ(out.Position(), out.Size());
  // After Finish, a second Finish gives -1 and Write gives false.
  EXPECT_EQ(writer.Finish(), -1);
  EXPECT_FALSE(writer.Write("x", 1));
  // The reader starts where the block starts, so the source must be put back behind the prefix.
  out.Seek(6);
  TCompressedBlockReader reader(out);
  TBytes read;
  ASSERT_TRUE(ReadInPieces(reader, read, content.size(), {8192}));
  EXPECT_EQ(read, content);
}

// Accepts writes until a byte budget runs out.
class TFullStream : public TMemoryStream {
 public:
  explicit TFullStream(int64_t budget) : budget_(budget) {}
  int64_t Write(const void* buffer, int64_t count) override {
    // A write that would pass the budget is refused whole with -1, not cut to a partial count.
    if (Position() + count > budget_) return -1;
    return TMemoryStream::Write(buffer, count);
  }

 private:
  int64_t budget_;
};

TEST(BlockWriter, ReportsAFailedWrite) {
  for (const bool compressed : {false, true}) {
    TFullStream out(5000);
    TCompressedBlockWriter writer(out, compressed, kQuick);
    const TBytes content = NoiseContent(20000);
    const bool written = writer.Write(content.data(), content.size());
    // The failure may show at Write or only at Finish, since compressed output can be held back.
    // The check only demands that both cannot succeed.
    EXPECT_FALSE(written && writer.Finish() >= 0) << "compressed " << compressed;
  }
}

// ---------------------------------------------------------------------------
// Round trips

using TPieces = std::vector<size_t>;
using TRoundTrip = std::tuple<size_t, bool, TPieces>;

class BlockRoundTrip : public testing::TestWithParam<TRoundTrip> {};

TEST_P(BlockRoundTrip, ReadsBackTheContentAndEndsAtTheBlock) {
  const auto& [size, compressed, pieces] = GetParam();
  // Seeding by size gives each size different content.
  const TBytes content = SampleContent(size, static_cast<uint32_t>(size));
  TBytes source = EncodeBlock(content, compressed, kQuick);
  ASSERT_FALSE(source.empty());
  const auto blockSize = static_cast<int64_t>(source.size());
  // Trailing bytes make sure the reader stops at the block's own end, not at the source's end.
  source.insert(source.end(), {'n', 'e', 'x', 't'});
  TMemoryStream stream(source);
  {
    TCompressedBlockReader reader(stream);
    ASSERT_TRUE(reader.Ready());
    EXPECT_EQ(reader.Compressed(), compressed);
    TBytes out;
    ASSERT_TRUE(ReadInPieces(reader, out, size, pieces)) << BlockErrorName(reader.Error());
    EXPECT_EQ(out, content);
    // One byte past the content: the block has no more to give.
    uint8_t extra = 0xAA;
    // A read past the content fails as Truncated, even though the source has more bytes.
    EXPECT_FALSE(reader.Read(&extra, 1));
    EXPECT_EQ(reader.Error(), TBlockError::Truncated);
  }
  // This is checked once the reader has gone out of scope.
  EXPECT_EQ(stream.Position(), blockSize);
}

std::string RoundTripName(const testing::TestParamInfo<TRoundTrip>& info) {
  // The name takes the form "<size>_lzma_" or "<size>_stored_" followed by each piece with an x,
  // for example "4097_stored_4x8192x".
  std::string name = std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_lzma_" : "_stored_");
  for (const size_t piece : std::get<2>(info.param)) name += std::to_string(piece) + "x";
  return name;
}

// A 4-byte read then 8192-byte pieces, odd pieces across chunk edges, and one
// long read must all give the same bytes.
INSTANTIATE_TEST_SUITE_P(SizesLayoutsAndPieces, BlockRoundTrip,
                         testing::Combine(testing::Values(0, 1, 4095, 4096, 4097, 8192, 100000), testing::Bool(),
                                          testing::Values(TPieces{1u << 20}, TPieces{4, 8192},
                                                          TPieces{1, 7, 4096, 4099, 13})),
                         RoundTripName);

// Incompressible content keeps the stored stream as long as the content, so
// the decoder refills its 64 KiB input several times mid-request.
TEST(BlockReader, DecodesAcrossInputRefills) {
  const TBytes content = NoiseContent(200000);
  const TBytes block = EncodeBlock(content, true, kQuick);
  // More than three times 64 KiB of stored stream.
  ASSERT_GT(block.size(), 3u * 65536u);
  // Small pieces refill between reads. A single 150000-byte read must refill within one request.
  for (const TPieces& pieces : {TPieces{4, 8192}, TPieces{150000}}) {
    TMemoryStream source(block);
    TCompressedBlockReader reader(source);
    TBytes out;
    ASSERT_TRUE(ReadInPieces(reader, out, content.size(), pieces)) << BlockErrorName(reader.Error());
    EXPECT_EQ(out, content);
  }
}

TEST(BlockReader, StoredSizeZeroIsReadyAndLeavesTheSourceAfterTheHeader) {
  for (const bool compressed : {false, true}) {
    // With no stored bytes, the block is just its 9-byte header.
    TBytes source = WrapStoredStream({}, compressed);
    ASSERT_EQ(source.size(), kBlockHeaderSize);
    source.push_back('x');
    TMemoryStream stream(source);
    {
      TCompressedBlockReader reader(stream);
      EXPECT_TRUE(reader.Ready());
      if (!compressed) {
        // A zero-length read of an empty stored block succeeds; only the first content byte fails.
        EXPECT_TRUE(reader.Read(nullptr, 0));
      }
      uint8_t byte = 0;
      EXPECT_FALSE(reader.Read(&byte, 1));
    }
    // The source stops after the 9-byte header, leaving the trailing 'x' unread.
    EXPECT_EQ(stream.Position(), 9);
  }
}

TEST(BlockReader, LeavesTheSourceAtTheBlockEndWhateverWasRead) {
  const TBytes content = SampleContent(20000);
  for (const bool compressed : {false, true}) {
    TBytes source = EncodeBlock(content, compressed, kQuick);
    const auto blockSize = static_cast<int64_t>(source.size());
    source.resize(source.size() + 100, 0);
    TMemoryStream stream(source);
    {
      TCompressedBlockReader reader(stream);
      uint8_t piece[10];
      // Only 10 of the 20000 bytes are read before the reader goes out of scope.
      ASSERT_TRUE(reader.Read(piece, sizeof piece));
    }
    // The source is at the block's end whatever was read, not where reading stopped.
    EXPECT_EQ(stream.Position(), blockSize) << "compressed " << compressed;
  }
}

// ---------------------------------------------------------------------------
// Header checks

void ExpectRefused(TMemoryStream& stream, TBlockError error) {
  // Allows the limit checked at the end: a refused block may consume at most its header.
  const int64_t before = stream.Position();
  int64_t after = 0;
  {
    TCompressedBlockReader reader(stream);
    EXPECT_FALSE(reader.Ready());
    EXPECT_EQ(reader.Error(), error) << BlockErrorName(reader.Error());
    uint8_t buffer[64];
    // The 0xAA fill shows whether a failed Read or ReadStored wrote into the caller's buffer.
    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_FALSE(reader.Read(buffer, sizeof buffer));
    EXPECT_EQ(reader.ReadStored(buffer, sizeof buffer), 0u);
    for (const uint8_t byte : buffer) ASSERT_EQ(byte, 0xAA) << "the caller's buffer was written";
    after = stream.Position();
  }
  // The position while the reader lived must match the position after it went out of scope.
  EXPECT_EQ(stream.Position(), after) << "a refused block moved the source";
  EXPECT_LE(stream.Position() - before, static_cast<int64_t>(kBlockHeaderSize));
}

TEST(BlockReader, AnyFlippedHeaderBitMakesItNotReady) {
  const TBytes block = EncodeBlock(SampleContent(5000), true, kQuick);
  // All 72 header bits, including the compression flag, are flipped one at a time. Each lies in
  // the CRC or its covered bytes, so each must fail as BadHeader.
  for (size_t bit = 0; bit < kBlockHeaderSize * 8; ++bit) {
    SCOPED_TRACE(bit);
    TBytes damaged = block;
    damaged[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    TMemoryStream stream(damaged);
    ExpectRefused(stream, TBlockError::BadHeader);
  }
}

TEST(BlockReader, ShortHeaderMakesItNotReady) {
  const TBytes block = EncodeBlock({}, false);
  // Every length from 0 to 8 bytes is too short to hold the header.
  for (size_t size = 0; size < kBlockHeaderSize; ++size) {
    SCOPED_TRACE(size);
    TMemoryStream stream(TBytes(block.begin(), block.begin() + static_cast<long>(size)));
    ExpectRefused(stream, TBlockError::BadHeader);
  }
}

TEST(BlockReader, StoredSizePastTheSourceEndMakesItNotReady) {
  const TBytes block = EncodeBlock(SampleContent(5000), false);
  const auto stored = static_cast<uint32_t>(block.size() - kBlockHeaderSize);
  // One byte too many, 2^31 and 2^32 - 1 must all be refused, not read.
  for (const uint32_t size : {stored + 1, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    TBytes damaged = block;
    // The header CRC is rewritten too, so the refusal comes from the size, not the CRC.
    SetStoredSize(damaged, size);
    TMemoryStream stream(damaged);
    ExpectRefused(stream, TBlockError::BadHeader);
  }
}

// After whole chunks of 4 + 4096 bytes, a rest of 1 to 4 bytes can be no
// chunk; rests of 0 and 5 are well-formed.
TEST(BlockReader, StrayBytesAfterTheLastChunkAreCorrupt) {
  TBytes block = EncodeBlock(SampleContent(4097), false);
  struct TCase {
    uint32_t storedSize;
    bool ready;
  };
  // 4100 is one whole chunk. 4101 to 4104 leave 1 to 4 bytes, too few for a CRC plus data. 4105
  // ends in a 1-byte chunk.
  const TCase cases[] = {{4100, true}, {4101, false}, {4102, false}, {4103, false}, {4104, false}, {4105, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.storedSize);
    TBytes damaged = block;
    SetStoredSize(damaged, c.storedSize);
    TMemoryStream stream(damaged);
    if (!c.ready) {
      ExpectRefused(stream, TBlockError::Corrupt);
      continue;
    }
    TCompressedBlockReader reader(stream);
    TBytes out;
    // The content is the stored size minus 4 per chunk, with chunks = ceil(size / 4100). So 4100
    // gives 4096 and 4105 gives 4105 - 8 = 4097.
    EXPECT_TRUE(ReadInPieces(reader, out, c.storedSize - 4 * ((c.storedSize + 4099) / 4100), {8192}));
  }
}

// ---------------------------------------------------------------------------
// Damage inside the block

// Delivers its bytes only up to a limit, as a file cut short underneath a
// reader would, while still claiming its full size.
class TCutSource : public TMemoryStream {
 public:
  TCutSource(TBytes data, int64_t limit) : TMemoryStream(std::move(data)), limit_(limit) {}
  int64_t Read(void* buffer, int64_t count) override {
    // Size still reports the full length, so the header passes. Reads past limit return 0 and
    // reads crossing it come short.
    return TMemoryStream::Read(buffer, std::max<int64_t>(0, std::min(count, limit_ - Position())));
  }

 private:
  int64_t limit_;
};

// Refuses every allocation above a size: a dictionary the machine cannot give.
void* RefuseLarge(void*, size_t count, size_t size) {
  // The 1 MiB cap is well below the 32 MiB dictionary this allocator is used against.
  return count * size > (1u << 20) ? nullptr : std::malloc(count * size);
}
void FreeMemory(void*, void* address) { std::free(address); }
// liblzma's allocator layout: alloc, free, opaque.
const lzma_allocator kRefusingAllocator{&RefuseLarge, &FreeMemory, nullptr};

// Matches TDecompressorFactory, so the damage table can swap it in for the default
// TLZMADecompressor::Create.
std::unique_ptr<TCustomDecompressor> StarvedDecompressor(TInputSource source, void* user) {
  auto decompressor = std::make_unique<TLZMADecompressor>(source, user);
  decompressor->SetAllocator(&kRefusingAllocator);
  return decompressor;
}

// A compressed block around a stored stream whose properties are replaced.
TBytes WithProperties(uint8_t byte, uint32_t dictionary, size_t contentSize = 3000) {
  // The 5 property bytes lead the stored stream. WrapStoredStream then writes fresh chunk and
  // header CRCs, so only the properties are wrong.
  TBytes stored = StoredStream(EncodeBlock(SampleContent(contentSize), true, kQuick));
  stored[0] = byte;
  PutLE32(&stored[1], dictionary);
  return WrapStoredStream(stored, true);
}

TBytes FlipByte(TBytes block, size_t offset) {
  // Works on a copy and flips bit 6 of one byte.
  block[offset] ^= 0x40;
  return block;
}

TBytes CutStoredStream(const TBytes& block, size_t keep) {
  TBytes stored = StoredStream(block);
  // Rewrapped with a fresh header and CRCs, so the cut shows only as an LZMA stream that ends
  // early.
  stored.resize(keep);
  return WrapStoredStream(stored, true);
}

struct TDamage {
  const char* name;
  // A function rather than a stream, so each run builds its own fresh source.
  std::function<std::unique_ptr<TMemoryStream>()> source;
  // Read in one call and expected to fail.
  size_t readSize;
  TBlockError error;
  TDecompressorFactory factory = &TLZMADecompressor::Create;
};

std::unique_ptr<TMemoryStream> Memory(TBytes bytes) { return std::make_unique<TMemoryStream>(std::move(bytes)); }

// 9 header bytes + 4100 of the first chunk + 4 CRC bytes of the second = 4113; 10 more puts the
// flip inside the second chunk's data.
const size_t kSecondChunkData = kBlockHeaderSize + 4100 + 4 + 10;

// 9 + 4100 is the second chunk's first CRC byte. 225 is past the largest property byte, 224 = (4 *
// 5 + 4) * 9 + 8. Reading 101 bytes from 100 of content must end as Truncated for both layouts.
// The 32 MiB dictionary passes the header check and fails only at allocation.
const TDamage kDamage[] = {
    {"chunk CRC mismatch, stored", [] { return Memory(FlipByte(EncodeBlock(SampleContent(10000), false), kSecondChunkData)); },
     10000, TBlockError::Corrupt},
    {"chunk CRC mismatch, compressed",
     [] { return Memory(FlipByte(EncodeBlock(NoiseContent(20000), true, kQuick), kSecondChunkData)); }, 20000,
     TBlockError::Corrupt},
    {"chunk CRC itself damaged", [] { return Memory(FlipByte(EncodeBlock(SampleContent(10000), false), 9 + 4100)); },
     10000, TBlockError::Corrupt},
    {"source cut short underneath", [] {
       const TBytes block = EncodeBlock(SampleContent(10000), false);
       // Limit 5000 keeps the header and first chunk whole and cuts the second chunk.
       return std::unique_ptr<TMemoryStream>(new TCutSource(block, 5000));
     }, 10000, TBlockError::Truncated},
    {"LZMA data error", [] { return Memory(WrapStoredStream({0x5d, 0, 0, 1, 0, 0xFF, 1, 2, 3, 4, 5, 6, 7}, true)); }, 100,
     TBlockError::Corrupt},
    {"stored block ends before its content", [] { return Memory(EncodeBlock(SampleContent(100), false)); }, 101,
     TBlockError::Truncated},
    {"LZMA stream cut short", [] { return Memory(CutStoredStream(EncodeBlock(NoiseContent(20000), true, kQuick), 9000)); },
     20000, TBlockError::Truncated},
    {"end marker before the content asked for", [] { return Memory(EncodeBlock(SampleContent(100), true, kQuick)); }, 101,
     TBlockError::Truncated},
    {"properties header cut short", [] { return Memory(WrapStoredStream({0x5d, 0, 0}, true)); }, 1, TBlockError::Truncated},
    {"compressed block with no stored bytes", [] { return Memory(WrapStoredStream({}, true)); }, 1, TBlockError::Truncated},
    {"properties byte 225", [] { return Memory(WithProperties(225, 1u << 16)); }, 3000, TBlockError::Unsupported},
    {"properties byte 224: lc 8 and lp 4 are beyond the decoder", [] { return Memory(WithProperties(224, 1u << 16)); },
     3000, TBlockError::Unsupported},
    {"dictionary above 32 MiB", [] { return Memory(WithProperties(0x5d, (32u << 20) + 1)); }, 3000,
     TBlockError::Unsupported},
    {"dictionary 4 GiB - 1", [] { return Memory(WithProperties(0x5d, 0xFFFFFFFFu)); }, 3000, TBlockError::Unsupported},
    {"decoder memory refused", [] { return Memory(WithProperties(0x5d, 32u << 20)); }, 3000, TBlockError::OutOfMemory,
     &StarvedDecompressor},
};

class BlockDamage : public testing::TestWithParam<TDamage> {};

TEST_P(BlockDamage, IsReportedAsItsKindAndStays) {
  const TDamage& damage = GetParam();
  auto source = damage.source();
  TCompressedBlockReader reader(*source, damage.factory);
  // The header is sound in every case; the damage is found only while reading.
  ASSERT_TRUE(reader.Ready());
  TBytes out(damage.readSize);
  EXPECT_FALSE(reader.Read(out.data(), out.size()));
  EXPECT_EQ(reader.Error(), damage.error) << BlockErrorName(reader.Error());
  uint8_t byte = 0xAA;
  // The error is kept, and later reads fail without touching the buffer.
  EXPECT_FALSE(reader.Read(&byte, 1)) << "an error must stay";
  EXPECT_EQ(byte, 0xAA);
  EXPECT_EQ(reader.Error(), damage.error);
}

std::string DamageName(const testing::TestParamInfo<TDamage>& info) {
  std::string name;
  // gtest parameter names allow only letters, digits and underscores.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, BlockDamage, testing::ValuesIn(kDamage), DamageName);

// Properties at the edges that must still decode.
TEST(BlockReader, DecodesWithDictionaryZeroAndWithExactly32MiB) {
  // 0 and 1 lie below the writer's 4 KiB floor; 32 MiB is the largest dictionary the reader takes.
  for (const uint32_t dictionary : {0u, 1u, 4096u, 32u << 20}) {
    SCOPED_TRACE(dictionary);
    TMemoryStream source(WithProperties(0x5d, dictionary));
    TCompressedBlockReader reader(source);
    TBytes out;
    ASSERT_TRUE(ReadInPieces(reader, out, 3000, {8192})) << BlockErrorName(reader.Error());
    EXPECT_EQ(out, SampleContent(3000));
  }
}

// The chunk is checked whole before anything of it is copied out, and the
// offset of the damage is known for the message.
TEST(BlockReader, HandsOutNothingOfADamagedChunk) {
  const TBytes content = SampleContent(8192);
  TMemoryStream source(FlipByte(EncodeBlock(content, false), kSecondChunkData));
  TCompressedBlockReader reader(source);
  TBytes first(4096);
  // The first chunk is whole, so its 4096 bytes come out before the damage is met.
  ASSERT_TRUE(reader.Read(first.data(), first.size()));
  EXPECT_EQ(first, TBytes(content.begin(), content.begin() + 4096));
  TBytes buffer(100, 0xAA);
  EXPECT_FALSE(reader.Read(buffer.data(), buffer.size()));
  EXPECT_EQ(buffer, TBytes(100, 0xAA));
  EXPECT_EQ(reader.Error(), TBlockError::Corrupt);
  // The offset is where the damaged chunk begins, at its CRC: 9 + 4100 = 4109.
  EXPECT_EQ(reader.ChunkOffset(), static_cast<int64_t>(kBlockHeaderSize + 4100));
}

// The decoder reads ahead; damage met there fails the read at once, even when
// the bytes asked for came from sound chunks.
TEST(BlockReader, DamageReadAheadByTheDecoderFailsTheRead) {
  const TBytes block = EncodeBlock(NoiseContent(30000), true, kQuick);
  // This flip lands 46 bytes into the third chunk's data, past that chunk's 4-byte CRC.
  TMemoryStream source(FlipByte(block, kBlockHeaderSize + 2 * 4100 + 50));
  TCompressedBlockReader reader(source);
  uint8_t piece[10];
  // A 10-byte read already fails, because the reader fetches input beyond the chunks the 10 bytes
  // need.
  EXPECT_FALSE(reader.Read(piece, sizeof piece));
  EXPECT_EQ(reader.Error(), TBlockError::Corrupt);
}

// ---------------------------------------------------------------------------
// The decompressor on its own: state across calls and Reset

struct TInput {
  const TBytes* data = nullptr;
  size_t position = 0;
};

size_t PullInput(void* user, void* buffer, size_t count) {
  auto* input = static_cast<TInput*>(user);
  // The pull returns fewer bytes than asked near the end, and 0 once all are given.
  const size_t n = std::min(count, input->data->size() - input->position);
  std::memcpy(buffer, input->data->data() + input->position, n);
  input->position += n;
  return n;
}

struct TAllocationCount {
  int large = 0;
};

void* CountingAlloc(void* opaque, size_t count, size_t size) {
  // Only allocations of 64 KiB or more are counted, standing in for the dictionary.
  if (count * size >= (1u << 16)) ++static_cast<TAllocationCount*>(opaque)->large;
  return std::malloc(count * size);
}

TEST(LZMADecompressor, ResetStartsANewStreamAndKeepsADictionaryOfTheSameSize) {
  const TBytes contentA = SampleContent(50000, 1);
  const TBytes contentB = SampleContent(30000, 2);
  const TBytes contentC = SampleContent(20000, 3);
  // A and B share options and a 128 KiB dictionary.
  const TBytes streamA = StoredStream(EncodeBlock(contentA, true, {3, 0, 2, 1u << 17, 1}));
  const TBytes streamB = StoredStream(EncodeBlock(contentB, true, {3, 0, 2, 1u << 17, 1}));
  // C uses other lc and lp and a 256 KiB dictionary, so Reset must take new properties and a
  // larger dictionary.
  const TBytes streamC = StoredStream(EncodeBlock(contentC, true, {0, 2, 0, 1u << 18, 1}));
  TAllocationCount count;
  const lzma_allocator allocator{&CountingAlloc, &FreeMemory, &count};
  TInput input{&streamA};
  TLZMADecompressor decompressor(&PullInput, &input);
  decompressor.SetAllocator(&allocator);

  TBytes out(contentA.size());
  ASSERT_TRUE(decompressor.Decompress(out.data(), 4));
  ASSERT_TRUE(decompressor.Decompress(out.data() + 4, out.size() - 4));
  EXPECT_EQ(out, contentA);
  const int afterA = count.large;
  EXPECT_GE(afterA, 1);

  // Only part of B, then a Reset in mid-stream: C must come out whole.
  input = TInput{&streamB};
  // Stream A was read to its end; B will be left after 1000 bytes.
  decompressor.Reset();
  out.assign(1000, 0);
  ASSERT_TRUE(decompressor.Decompress(out.data(), out.size()));
  EXPECT_EQ(out, TBytes(contentB.begin(), contentB.begin() + 1000));
  // Reset to a stream with the same dictionary size keeps the one already allocated.
  EXPECT_EQ(count.large, afterA) << "a dictionary of the same size was allocated again";

  input = TInput{&streamC};
  decompressor.Reset();
  out.assign(contentC.size(), 0);
  ASSERT_TRUE(decompressor.Decompress(out.data(), 1000));
  ASSERT_TRUE(decompressor.Decompress(out.data() + 1000, out.size() - 1000));
  EXPECT_EQ(out, contentC);
  // A different dictionary size does bring a new large allocation.
  EXPECT_GT(count.large, afterA);
}

TEST(LZMADecompressor, ResetClearsAnError) {
  const TBytes good = StoredStream(EncodeBlock(SampleContent(1000), true, kQuick));
  // Property byte 225 exceeds 224, so the properties cannot be split into lc, lp and pb.
  const TBytes bad = {225, 0, 0, 1, 0, 0};
  TInput input{&bad};
  TLZMADecompressor decompressor(&PullInput, &input);
  TBytes out(1000);
  EXPECT_FALSE(decompressor.Decompress(out.data(), out.size()));
  EXPECT_EQ(decompressor.Error(), TBlockError::Unsupported);
  input = TInput{&good};
  // The input is switched before Reset, so the new stream is read from its start.
  decompressor.Reset();
  EXPECT_TRUE(decompressor.Decompress(out.data(), out.size()));
  EXPECT_EQ(out, SampleContent(1000));
}

// ---------------------------------------------------------------------------
// The chunk walker on its own: the header it reads and each chunk's outcome
// with its offset

TEST(ChunkWalker, WalksEveryChunkWithItsOffsetSizeAndData) {
  const TBytes content = SampleContent(2 * kChunkSize + 100);
  TBytes source = {'p', 'r', 'e'};
  const TBytes block = EncodeBlock(content, false);
  source.insert(source.end(), block.begin(), block.end());
  source.push_back('x');
  TMemoryStream stream(source);
  // The walker starts at the current position, not at 0.
  stream.Seek(3);
  TChunkWalker walker(stream);
  ASSERT_EQ(walker.Header().outcome, THeaderOutcome::Intact);
  EXPECT_EQ(walker.Header().storedSize, 3 * kChunkCrcSize + content.size());
  EXPECT_FALSE(walker.Header().compressed);
  // The end is the block's end, one byte before the trailing 'x'.
  EXPECT_EQ(walker.Header().end, static_cast<int64_t>(source.size()) - 1);
  EXPECT_FALSE(walker.Header().pastEnd);
  const uint32_t sizes[] = {kChunkSize, kChunkSize, 100};
  // Offsets are absolute in the source and point at each chunk's CRC: 3 + 9 = 12 for the first.
  int64_t offset = 3 + kBlockHeaderSize;
  size_t at = 0;
  for (const uint32_t size : sizes) {
    const TChunk chunk = walker.Next();
    EXPECT_EQ(chunk.outcome, TChunkOutcome::Intact);
    EXPECT_EQ(chunk.offset, offset);
    ASSERT_EQ(chunk.size, size);
    EXPECT_EQ(0, std::memcmp(walker.Data(), content.data() + at, size));
    offset += kChunkCrcSize + size;
    at += size;
  }
  EXPECT_EQ(walker.Next().outcome, TChunkOutcome::End);
  EXPECT_EQ(walker.Next().outcome, TChunkOutcome::End);
  // After the last chunk, the source rests at the block's end.
  EXPECT_EQ(stream.Position(), offset);
}

TEST(ChunkWalker, AnEmptyBlockHasNoChunk) {
  TMemoryStream stream(WrapStoredStream({}, true));
  TChunkWalker walker(stream);
  EXPECT_EQ(walker.Header().outcome, THeaderOutcome::Intact);
  EXPECT_TRUE(walker.Header().compressed);
  EXPECT_EQ(walker.Next().outcome, TChunkOutcome::End);
}

// The walk does not stop at damage; the caller does.
TEST(ChunkWalker, ReportsACrcMismatchAtItsChunkAndGoesOn) {
  TBytes block = EncodeBlock(SampleContent(3 * kChunkSize), false);
  // The flip hits byte 10 of the second chunk's data.
  block[kBlockHeaderSize + kChunkStride + kChunkCrcSize + 10] ^= 0x20;
  TMemoryStream stream(block);
  TChunkWalker walker(stream);
  EXPECT_EQ(walker.Next().outcome, TChunkOutcome::Intact);
  const TChunk damaged = walker.Next();
  EXPECT_EQ(damaged.outcome, TChunkOutcome::CrcMismatch);
  EXPECT_EQ(damaged.offset, kBlockHeaderSize + kChunkStride);
  const TChunk next = walker.Next();
  EXPECT_EQ(next.outcome, TChunkOutcome::Intact);
  EXPECT_EQ(next.offset, kBlockHeaderSize + 2 * kChunkStride);
}

TEST(ChunkWalker, ReportsASourceThatEndsInsideAChunk) {
  const TBytes block = EncodeBlock(SampleContent(3 * kChunkSize), false);
  // Cuts at the second chunk's start, two bytes into its CRC, and one byte before its end.
  for (const int64_t cut : {int64_t{kBlockHeaderSize + kChunkStride}, int64_t{kBlockHeaderSize + kChunkStride + 2},
                            int64_t{kBlockHeaderSize + 2 * kChunkStride - 1}}) {
    SCOPED_TRACE(cut);
    TCutSource stream(block, cut);
    TChunkWalker walker(stream);
    ASSERT_FALSE(walker.Header().pastEnd);
    EXPECT_EQ(walker.Next().outcome, TChunkOutcome::Intact);
    const TChunk chunk = walker.Next();
    // The chunk that runs out is reported at its own starting offset.
    EXPECT_EQ(chunk.outcome, TChunkOutcome::ShortRead);
    EXPECT_EQ(chunk.offset, kBlockHeaderSize + kChunkStride);
  }
}

// After whole chunks, a rest of 1 to 4 bytes can be no chunk; 0 and 5 are
// well-formed.
TEST(ChunkWalker, ReportsStrayBytesWhereTheyStand) {
  const TBytes block = EncodeBlock(SampleContent(kChunkSize + 1), false);
  for (uint32_t stored = kChunkStride; stored <= kChunkStride + 5; ++stored) {
    SCOPED_TRACE(stored);
    TBytes changed = block;
    SetStoredSize(changed, stored);
    TMemoryStream stream(changed);
    TChunkWalker walker(stream);
    // A rest of 1 to 4 bytes beyond one stride is stray. Exactly one stride gives End next, and a
    // rest of 5 is a 1-byte chunk.
    const bool stray = stored > kChunkStride && stored < kChunkStride + 5;
    EXPECT_EQ(walker.Header().LeavesStrayBytes(), stray);
    EXPECT_EQ(walker.Next().outcome, TChunkOutcome::Intact);
    const TChunk last = walker.Next();
    // With exactly one stride stored, nothing follows the first chunk.
    if (stored == kChunkStride) {
      EXPECT_EQ(last.outcome, TChunkOutcome::End);
    } else {
      EXPECT_EQ(last.outcome, stray ? TChunkOutcome::StrayBytes : TChunkOutcome::Intact);
      EXPECT_EQ(last.offset, kBlockHeaderSize + kChunkStride);
    }
  }
}

// Chunks that do not end by the limit are left alone: the walk ends there.
TEST(ChunkWalker, EndsBeforeTheFirstChunkPastItsLimit) {
  TBytes block = EncodeBlock(SampleContent(3 * kChunkSize), false);
  block[kBlockHeaderSize + kChunkStride + 20] ^= 0x01;  // damage beyond the limit goes unseen
  // The second chunk ends exactly one stride past the first. Both limits stop short of that end,
  // one at the first chunk's end and one a byte before the second's.
  for (const int64_t limit : {int64_t{kBlockHeaderSize + kChunkStride}, int64_t{kBlockHeaderSize + 2 * kChunkStride - 1}}) {
    SCOPED_TRACE(limit);
    TMemoryStream stream(block);
    TChunkWalker walker(stream, limit);
    EXPECT_EQ(walker.Next().outcome, TChunkOutcome::Intact);
    EXPECT_EQ(walker.Next().outcome, TChunkOutcome::End);
    // The walk stops after the first chunk, so the flipped byte in the second is never read.
    EXPECT_EQ(stream.Position(), kBlockHeaderSize + kChunkStride);
  }
}

TEST(ChunkWalker, ReadsTheHeaderOutcomes) {
  const TBytes block = EncodeBlock(SampleContent(5000), false);
  for (size_t size = 0; size < kBlockHeaderSize; ++size) {
    TMemoryStream stream(TBytes(block.begin(), block.begin() + static_cast<long>(size)));
    TChunkWalker walker(stream);
    // A short header gives no chunk at all.
    EXPECT_EQ(walker.Header().outcome, THeaderOutcome::ShortRead) << size;
    EXPECT_EQ(walker.Next().outcome, TChunkOutcome::End);
  }
  for (size_t byte = 0; byte < kBlockHeaderSize; ++byte) {
    TBytes damaged = block;
    // Flipping bit 2 of any of the 9 header bytes must break the header CRC.
    damaged[byte] ^= 0x04;
    TMemoryStream stream(damaged);
    TChunkWalker walker(stream);
    EXPECT_EQ(walker.Header().outcome, THeaderOutcome::CrcMismatch) << byte;
    EXPECT_EQ(walker.Next().outcome, TChunkOutcome::End);
  }
  const auto stored = static_cast<uint32_t>(block.size() - kBlockHeaderSize);
  // Unlike the reader, which refuses these sizes, the walker reads the header as Intact and only
  // flags pastEnd.
  for (const uint32_t size : {stored + 1, 0xFFFFFFFFu}) {
    TBytes changed = block;
    SetStoredSize(changed, size);
    TMemoryStream stream(changed);
    TChunkWalker walker(stream);
    EXPECT_EQ(walker.Header().outcome, THeaderOutcome::Intact);
    EXPECT_TRUE(walker.Header().pastEnd) << size;
  }
}

}  // namespace
}  // namespace orv
