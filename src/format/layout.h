// The package inside the setup program's file: the 42-byte trailer at the very
// end, the block size list and item kind list before it, and the package items
// of the setup-data block.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/block_reader.h"
#include "base/stream.h"

namespace orv {

constexpr int64_t kTrailerSize = 42;
constexpr uint8_t kTrailerSignature = 0xF1;

struct TPackageTrailer {
  uint8_t itemCount = 0;        // C
  int64_t blockSizeCount = 0;   // N
  int64_t setupOffset = 0;
  int64_t setupStoredSize = 0;
  int64_t fileOffset = 0;
  int64_t fileStoredSize = 0;
  uint8_t signature = kTrailerSignature;
};

std::vector<uint8_t> EncodeTrailer(const TPackageTrailer& trailer);
TPackageTrailer DecodeTrailer(const uint8_t (&bytes)[kTrailerSize]);

enum class TPackageError {
  None,
  BadSignature,   // no trailer: signature byte wrong, file short or unreadable
  BadLayout,      // a trailer value out of the handled range, lists past the file's end
  BadBlock,       // the setup-data block failed (see blockError)
  ItemPastEnd,    // an item length or the item count runs past the decoded data
};
const char* PackageErrorName(TPackageError error);

struct TPackageItem {
  uint8_t kind = 0;
  std::vector<uint8_t> data;
};

struct TPackage {
  TPackageTrailer trailer;
  std::vector<int64_t> blockSizes;
  std::vector<uint8_t> itemKinds;
  std::vector<TPackageItem> items;  // item 0 is the setup record
};

struct TPackageReadResult {
  TPackageError error = TPackageError::None;
  TBlockError blockError = TBlockError::None;
  int64_t offset = -1;  // file offset of the damage, where known
  int item = -1;        // item index being read, where it applies
  std::string Describe() const;
};

// Reads the trailer, the lists and every package item. pump runs after each
// piece of the setup-data copy so that windows keep responding.
TPackageReadResult ReadPackage(TStream& file, TPackage& package,
                               const std::function<void()>& pump = {});

}  // namespace orv
