// What the fuzz targets share: the check that aborts, so that libFuzzer keeps
// the input, and the pieces of a structured input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

namespace orv::fuzz {

// Names the check that failed before aborting: an optimised build's stack
// trace does not always show the line.
inline void Fail(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}
#define FUZZ_REQUIRE(condition) ((condition) ? (void)0 : ::orv::fuzz::Fail(__FILE__, __LINE__, #condition))

using TBytes = std::vector<uint8_t>;

// A length-prefixed part of a structured input: 2 bytes of length, then that
// many bytes (fewer at the end of the input).
inline TBytes TakePart(FuzzedDataProvider& input) {
  const size_t size = input.ConsumeIntegral<uint16_t>();
  return input.ConsumeBytes<uint8_t>(size);
}

inline std::string TakeText(FuzzedDataProvider& input, size_t most = 256) {
  return input.ConsumeRandomLengthString(most);
}

}  // namespace orv::fuzz
