// The read-ahead stream gives the same bytes as its source, whatever the
// sizes and seeks of the reads.
#include <gtest/gtest.h>

#include "engine/read_ahead.h"
#include "install_package.h"

namespace orv {
namespace {

// The source holds two full pieces plus 1234 bytes, so reads cross piece boundaries. The source is
// moved to 10 first, to show that the stream takes over its position.
TEST(ReadAhead, ReadsAcrossPiecesSeeksAndEnds) {
  const auto data = test::Noise(TReadAhead::kPieceSize * 2 + 1234, 4);
  TMemoryStream source(data);
  source.Seek(10);
  TReadAhead ahead(source);
  EXPECT_EQ(ahead.Position(), 10) << "it starts where its source stands";
  std::vector<uint8_t> got;
  // Small and large reads follow one another; joined up, they must equal the source from offset 10
  // onward.
  for (const int64_t size : {4, 4096, 100000, 300000, 1, 8192}) {
    std::vector<uint8_t> piece(static_cast<size_t>(size));
    ASSERT_EQ(ahead.Read(piece.data(), size), size);
    got.insert(got.end(), piece.begin(), piece.end());
  }
  EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + 10));

  EXPECT_EQ(ahead.Seek(5), 5);
  uint8_t back[3];
  ASSERT_EQ(ahead.Read(back, 3), 3);
  EXPECT_TRUE(std::equal(back, back + 3, data.begin() + 5));

  const auto size = static_cast<int64_t>(data.size());
  EXPECT_EQ(ahead.Size(), size);
  // Two bytes before the end: a read of 8 returns only those 2, and the next read returns 0.
  ahead.Seek(size - 2);
  uint8_t tail[8];
  EXPECT_EQ(ahead.Read(tail, 8), 2) << "the end gives what is left";
  EXPECT_EQ(ahead.Read(tail, 8), 0);
}

}  // namespace
}  // namespace orv
