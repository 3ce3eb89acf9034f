// Fuzzes the block reader and the LZMA decompressor: whatever the input, they
// must fail cleanly, never crash, hang, write outside the caller's buffer or
// change their answer when a stream is decoded again after Reset.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "format/block_reader.h"

namespace {

using orv::TBlockError;

constexpr size_t kDecodeLimit = 8u << 20;  // keeps every input well inside the time limit
constexpr size_t kPieces[] = {4, 8192, 1, 4099, 13};

void Require(bool condition) {
  if (!condition) std::abort();
}

// Each piece goes to a buffer of exactly its size, so that the sanitizer sees
// any byte written past it.
void ReadBlock(const uint8_t* data, size_t size) {
  orv::TMemoryStream source(std::vector<uint8_t>(data, data + size));
  orv::TCompressedBlockReader reader(source);
  if (!reader.Ready()) {
    uint8_t untouched[16];
    std::memset(untouched, 0x5A, sizeof untouched);
    Require(reader.Error() != TBlockError::None && !reader.Read(untouched, sizeof untouched));
    for (const uint8_t byte : untouched) Require(byte == 0x5A);
    return;
  }
  size_t total = 0;
  for (size_t i = 0; total < kDecodeLimit; ++i) {
    const size_t piece = kPieces[i % std::size(kPieces)];
    std::vector<uint8_t> buffer(piece);
    if (!reader.Read(buffer.data(), piece)) {
      Require(reader.Error() != TBlockError::None);
      uint8_t byte = 0;
      Require(!reader.Read(&byte, 1) && byte == 0);
      return;
    }
    total += piece;
  }
}

struct TInput {
  const uint8_t* data;
  size_t size;
  size_t position;
};

size_t Pull(void* user, void* buffer, size_t count) {
  auto* input = static_cast<TInput*>(user);
  const size_t n = std::min(count, input->size - input->position);
  std::memcpy(buffer, input->data + input->position, n);
  input->position += n;
  return n;
}

// Decodes up to limit bytes of the raw input taken as a stored stream.
std::vector<uint8_t> DecodeRaw(orv::TLZMADecompressor& decompressor, size_t limit, TBlockError& error) {
  std::vector<uint8_t> out;
  for (size_t i = 0; out.size() < limit; ++i) {
    const size_t piece = kPieces[i % std::size(kPieces)];
    std::vector<uint8_t> buffer(piece);
    if (!decompressor.Decompress(buffer.data(), piece)) break;
    out.insert(out.end(), buffer.begin(), buffer.end());
  }
  error = decompressor.Error();
  return out;
}

// The decompressor straight on the input, with no chunks around it, then again
// after a Reset: the second pass must give exactly what the first gave.
void DecodeTwice(const uint8_t* data, size_t size) {
  TInput input{data, size, 0};
  orv::TLZMADecompressor decompressor(&Pull, &input);
  TBlockError firstError = TBlockError::None;
  const auto first = DecodeRaw(decompressor, 1u << 20, firstError);
  input.position = 0;
  decompressor.Reset();
  TBlockError secondError = TBlockError::None;
  const auto second = DecodeRaw(decompressor, 1u << 20, secondError);
  Require(first == second && firstError == secondError);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadBlock(data, size);
  DecodeTwice(data, size);
  return 0;
}
