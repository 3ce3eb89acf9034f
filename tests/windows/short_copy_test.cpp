// The program's own memcpy and memmove against a byte-by-byte copy, over the sizes where
// its paths meet and every alignment of both ends; the bytes around the
// destination stay untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

TEST(ShortCopy, CopiesEverySizeAtEveryAlignment) {
  constexpr size_t kLargest = 600;
  std::vector<uint8_t> source(kLargest + 16);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 3);
  // Through a volatile pointer, so that the compiler cannot replace the call
  // with code of its own.
  void* (*volatile copy)(void*, const void*, size_t) = &std::memcpy;
  for (size_t size = 0; size <= kLargest; size = size < 40 ? size + 1 : size + 37) {
    for (size_t from = 0; from < 8; ++from) {
      for (size_t to = 0; to < 8; ++to) {
        std::vector<uint8_t> destination(kLargest + 32, 0xEE);
        EXPECT_EQ(copy(destination.data() + 8 + to, source.data() + from, size), destination.data() + 8 + to);
        for (size_t i = 0; i < destination.size(); ++i) {
          const bool inside = i >= 8 + to && i < 8 + to + size;
          const uint8_t want = inside ? source[from + i - 8 - to] : 0xEE;
          ASSERT_EQ(destination[i], want) << "size " << size << ", from +" << from << ", to +" << to << ", byte " << i;
        }
      }
    }
  }
}

// Overlapping moves in both directions, at sizes on both sides of where the
// copy changes its way.
TEST(ShortCopy, MovesOverlappingBytesEitherWay) {
  void* (*volatile move)(void*, const void*, size_t) = &std::memmove;
  for (const size_t size : {1u, 3u, 7u, 8u, 9u, 31u, 255u, 256u, 300u}) {
    for (const int shift : {-9, -8, -4, -3, -1, 1, 2, 4, 5, 8, 13}) {
      std::vector<uint8_t> buffer(size + 64);
      for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 13 + 1);
      std::vector<uint8_t> want = buffer;
      const size_t from = 24;
      const size_t to = static_cast<size_t>(static_cast<int>(from) + shift);
      const std::vector<uint8_t> moved(buffer.begin() + from, buffer.begin() + from + size);
      std::copy(moved.begin(), moved.end(), want.begin() + to);
      EXPECT_EQ(move(buffer.data() + to, buffer.data() + from, size), buffer.data() + to);
      ASSERT_EQ(buffer, want) << "size " << size << ", shift " << shift;
    }
  }
}

}  // namespace
