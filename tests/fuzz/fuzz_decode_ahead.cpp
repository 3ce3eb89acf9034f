// Fuzzes the decoding thread of the single block: the records it decodes
// ahead must reach the installing thread exactly as the block reader hands
// them out when read in place, byte for byte, whatever the block, the record
// lengths, the ring's size and the pieces the installing thread asks for. At
// damage both fail in the same record with the same error at the same chunk;
// how much of that record came before depends on the pieces each side asked
// for (the thread asks for large ones), and the file is dropped either way.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/decode_ahead.h"
#include "format/block_reader.h"
#include "fuzz_common.h"

namespace orv {
namespace {


constexpr int64_t kMostBytes = 4u << 20;  // keeps every input inside the time limit

struct TOutcome {
  std::vector<uint8_t> bytes;
  int32_t records = 0;  // read whole
  bool failed = false;
  TBlockError error = TBlockError::None;
  int64_t chunkOffset = -1;
  bool operator==(const TOutcome&) const = default;
};

// The record walk of the extraction: a length, then that many bytes, read
// in the given pieces.
template <typename TSource>
TOutcome WalkRecords(TSource& source, int32_t count, const std::vector<size_t>& pieces) {
  TOutcome outcome;
  size_t next = 0;
  for (int32_t i = 0; i < count && !outcome.failed; ++i) {
    uint8_t lengthBytes[4];
    if (!source.Read(lengthBytes, sizeof lengthBytes)) {
      outcome.failed = true;
      break;
    }
    outcome.bytes.insert(outcome.bytes.end(), lengthBytes, lengthBytes + 4);
    int64_t left = RecordLength(lengthBytes);
    while (left > 0) {
      if (static_cast<int64_t>(outcome.bytes.size()) > kMostBytes) return outcome;
      const size_t piece = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(pieces[next++ % pieces.size()])));
      std::vector<uint8_t> buffer(piece);
      if (!source.Read(buffer.data(), piece)) {
        outcome.failed = true;
        break;
      }
      outcome.bytes.insert(outcome.bytes.end(), buffer.begin(), buffer.end());
      left -= static_cast<int64_t>(piece);
    }
    if (!outcome.failed) ++outcome.records;
  }
  if (outcome.failed) {
    outcome.error = source.Error();
    outcome.chunkOffset = source.ChunkOffset();
  }
  return outcome;
}

}  // namespace
}  // namespace orv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  FuzzedDataProvider input(data, size);
  const int32_t count = input.ConsumeIntegralInRange<int32_t>(0, 64);
  // Rings from the smallest the thread takes to a few of its pieces, so
  // that the ring wraps inside records and lengths.
  const size_t capacity = input.ConsumeIntegralInRange<size_t>(1, 5) * 65536 + input.ConsumeIntegralInRange<size_t>(0, 4099);
  std::vector<size_t> pieces;
  for (int i = 0; i < 4; ++i) pieces.push_back(input.ConsumeIntegralInRange<size_t>(1, 70000));
  const std::vector<uint8_t> block = input.ConsumeRemainingBytes<uint8_t>();

  TMemoryStream inPlaceSource(block);
  TCompressedBlockReader inPlace(inPlaceSource);
  TMemoryStream aheadSource(block);
  TCompressedBlockReader aheadReader(aheadSource);
  FUZZ_REQUIRE(inPlace.Ready() == aheadReader.Ready());
  if (!inPlace.Ready()) return 0;
  const TOutcome expected = WalkRecords(inPlace, count, pieces);
  TOutcome got;
  {
    TDecodeAhead ahead(aheadReader, count, capacity);
    got = WalkRecords(ahead, count, pieces);
  }
  if (static_cast<int64_t>(expected.bytes.size()) > kMostBytes) {
    // Stopped early on purpose: the common part must agree.
    FUZZ_REQUIRE(std::equal(expected.bytes.begin(), expected.bytes.begin() + static_cast<long>(std::min(expected.bytes.size(), got.bytes.size())), got.bytes.begin()));
    return 0;
  }
  if (!expected.failed) {
    FUZZ_REQUIRE(got == expected);
    return 0;
  }
  FUZZ_REQUIRE(got.failed && got.error == expected.error && got.chunkOffset == expected.chunkOffset);
  FUZZ_REQUIRE(got.records == expected.records);
  const size_t common = std::min(got.bytes.size(), expected.bytes.size());
  FUZZ_REQUIRE(std::equal(got.bytes.begin(), got.bytes.begin() + static_cast<long>(common), expected.bytes.begin()));
  return 0;
}
