// The program's own memcpy against a byte-by-byte copy, over the sizes where
// its paths meet and every alignment of both ends; the bytes around the
// destination stay untouched.
#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
