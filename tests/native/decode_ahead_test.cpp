// The thread that decodes ahead gives the installing thread the same bytes,
// and the same failure at the same place, as reading the block directly.
#include <gtest/gtest.h>

#include "engine/decode_ahead.h"
#include "install_package.h"

namespace orv {
namespace {

using TBytes = std::vector<uint8_t>;

// Records of the sizes given, each a length and its bytes, as the file data
// holds them; a negative length carries no bytes.
TBytes Records(const std::vector<int32_t>& sizes) {
  TBytes content;
  uint32_t seed = 1;
  for (const int32_t size : sizes) {
    test::PutLE32(content, size);
    const auto bytes = test::Noise(size > 0 ? static_cast<size_t>(size) : 0, seed++);
    content.insert(content.end(), bytes.begin(), bytes.end());
  }
  return content;
}

// Reads records as the extraction does, a length and then the bytes in
// pieces of the sizes given in turn, until the records end or a read fails.
template <typename TSource>
TBytes Drain(TSource& source, size_t records, const std::vector<size_t>& pieces) {
  TBytes got;
  size_t turn = 0;
  auto take = [&](size_t count) {
    TBytes piece(count);
    if (!source.Read(piece.data(), count)) return false;
    got.insert(got.end(), piece.begin(), piece.end());
    return true;
  };
  for (size_t r = 0; r < records; ++r) {
    if (!take(4)) return got;
    for (int64_t left = RecordLength(got.data() + got.size() - 4); left > 0;) {
      const size_t count = std::min<size_t>(static_cast<size_t>(left), pieces[turn++ % pieces.size()]);
      if (!take(count)) return got;
      left -= static_cast<int64_t>(count);
    }
  }
  return got;
}

const std::vector<int32_t> kSizes = {0, 1, 70000, -5, 4095, 200000, 3, 131072};

TEST(DecodeAhead, GivesEveryRecordWhateverTheRingAndReadSizes) {
  const TBytes content = Records(kSizes);
  const TBytes block = EncodeBlock(content, true, test::kTestLzma);
  struct TCase {
    size_t capacity;
    std::vector<size_t> pieces;
  };
  // A ring smaller than a record makes both sides wait for the other and
  // wrap around its end.
  for (const TCase& c : {TCase{0, {8192}}, TCase{70001, {1, 3, 8192, 5000}}, TCase{TDecodeAhead::kDefaultCapacity, {4, 65536}}}) {
    TMemoryStream source(block);
    TCompressedBlockReader reader(source);
    ASSERT_TRUE(reader.Ready());
    TDecodeAhead ahead(reader, static_cast<int32_t>(kSizes.size()), c.capacity);
    EXPECT_EQ(Drain(ahead, kSizes.size(), c.pieces), content) << "capacity " << c.capacity;
    uint8_t more;
    EXPECT_FALSE(ahead.Read(&more, 1)) << "nothing past the last record";
    EXPECT_EQ(ahead.Error(), TBlockError::None) << "the records ended; nothing was damaged";
  }
}

TEST(DecodeAhead, StopsAtTheDamageWhereTheBlockReaderDoes) {
  const TBytes content = Records(kSizes);
  TBytes block = EncodeBlock(content, false);
  // A byte inside the third chunk's stored bytes: its CRC no longer matches.
  const size_t damaged = kBlockHeaderSize + 2 * (4 + kChunkSize) + 4 + 100;
  ASSERT_LT(damaged, block.size());
  block[damaged] ^= 0x40;

  TMemoryStream directSource(block);
  TCompressedBlockReader direct(directSource);
  ASSERT_TRUE(direct.Ready());
  Drain(direct, kSizes.size(), {8192});
  ASSERT_EQ(direct.Error(), TBlockError::Corrupt);

  TMemoryStream source(block);
  TCompressedBlockReader reader(source);
  TDecodeAhead ahead(reader, static_cast<int32_t>(kSizes.size()), 8192);
  const TBytes got = Drain(ahead, kSizes.size(), {8192});
  EXPECT_LT(got.size(), 3 * kChunkSize) << "nothing from the damaged chunk on";
  EXPECT_TRUE(std::equal(got.begin(), got.end(), content.begin())) << "only bytes whose chunk matched";
  EXPECT_EQ(ahead.Error(), TBlockError::Corrupt);
  EXPECT_EQ(ahead.ChunkOffset(), direct.ChunkOffset());
}

TEST(DecodeAhead, LeavingEarlyStopsTheThreadThatWaitsForRoom) {
  const TBytes content = Records(kSizes);
  const TBytes block = EncodeBlock(content, true, test::kTestLzma);
  TMemoryStream source(block);
  TCompressedBlockReader reader(source);
  {
    TDecodeAhead ahead(reader, static_cast<int32_t>(kSizes.size()), 1);
    uint8_t first[4];
    ASSERT_TRUE(ahead.Read(first, sizeof first));
    EXPECT_EQ(RecordLength(first), 0);
  }  // the thread is blocked on a full ring here; leaving must not hang
  SUCCEED();
}

TEST(DecodeAhead, RecordLengthIsSigned) {
  const uint8_t cases[][4] = {{0, 0, 0, 0}, {1, 2, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0x80}};
  const int64_t want[] = {0, 0x201, -1, INT32_MIN};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(RecordLength(cases[i]), want[i]) << i;
}

}  // namespace
}  // namespace orv
