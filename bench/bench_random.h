// The seeded generator behind the bench payload. It is written out here rather
// than taken from <random>, whose distributions may differ between library
// versions: the same seed must give the same bytes on every machine.
#pragma once

#include <cstdint>

namespace orv::bench {

class TBenchRandom {
 public:
  explicit TBenchRandom(uint64_t seed) : state_(seed) {}

  // splitmix64: one add and three mixes per value, good enough for test data.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  uint8_t Byte() { return static_cast<uint8_t>(Next() >> 56); }

  // A value in [0, n); n must be above 0.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }

  // A value in [low, high].
  uint32_t Between(uint32_t low, uint32_t high) { return low + Below(high - low + 1); }

  // Small values far more often than large ones, roughly as words and names
  // recur in real text.
  uint32_t Skewed(uint32_t n) { return Below(Below(n) + 1); }

  // A size spread evenly over the powers of two between low and high, so that
  // small files outnumber large ones as they do in a real application.
  uint32_t LogUniform(uint32_t low, uint32_t high) {
    const uint32_t lowBits = BitLength(low), highBits = BitLength(high);
    for (;;) {
      const uint64_t base = uint64_t{1} << (Between(lowBits, highBits) - 1);
      const uint64_t value = base + Next() % base;
      if (value >= low && value <= high) return static_cast<uint32_t>(value);
    }
  }

  bool Chance(uint32_t percent) { return Below(100) < percent; }

 private:
  static uint32_t BitLength(uint32_t value) {
    uint32_t bits = 0;
    while (value) ++bits, value >>= 1;
    return bits;
  }

  uint64_t state_;
};

}  // namespace orv::bench
