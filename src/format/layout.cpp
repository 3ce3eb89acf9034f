#include "format/layout.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "base/stream_copy.h"

namespace orv {

namespace {

constexpr int64_t kMaxPosition = INT32_MAX;  // the file is handled with 32-bit positions
constexpr int64_t kMaxSetupStoredSize = (int64_t{1} << 32) - 1;
constexpr size_t kItemPiece = 8192;
constexpr int64_t kBlockSizeEntry = 8;

struct TErrorText {
  TPackageError error;
  const char* name;
  const char* text;
};

constexpr TErrorText kErrorTexts[] = {
    {TPackageError::None, "none", "package read whole"},
    {TPackageError::BadSignature, "bad signature",
     "no package at the end of the file (no trailer, or its signature byte is not 0xF1)"},
    {TPackageError::BadLayout, "bad layout",
     "package trailer out of range (a value beyond 32-bit file positions, or the lists past "
     "the end of the file)"},
    {TPackageError::BadBlock, "bad block", "setup-data block damaged"},
    {TPackageError::ItemPastEnd, "item past end",
     "package items run past the end of the setup data"},
};

const TErrorText& ErrorText(TPackageError error) {
  for (const auto& entry : kErrorTexts) {
    if (entry.error == error) return entry;
  }
  return kErrorTexts[0];
}

void PutLE64(std::vector<uint8_t>& bytes, int64_t value) {
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

uint64_t GetLE(const uint8_t* bytes, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

bool InRange(int64_t value, int64_t max) { return value >= 0 && value <= max; }

// Values the 32-bit positions cannot hold are refused rather than wrapped, and
// the lists must lie inside the file.
bool LayoutInRange(const TPackageTrailer& trailer, int64_t fileSize) {
  const bool fits = InRange(trailer.setupOffset, kMaxPosition) &&
                    InRange(trailer.setupStoredSize, kMaxSetupStoredSize) &&
                    InRange(trailer.fileOffset, kMaxPosition) &&
                    InRange(trailer.fileStoredSize, kMaxPosition) &&
                    InRange(trailer.fileOffset + trailer.fileStoredSize, kMaxPosition) &&
                    InRange(trailer.blockSizeCount, kMaxPosition);
  if (!fits) return false;
  // The setup data is copied into memory whole: a stored size past the end of
  // the file (a flipped high bit) would take the rest of the file with it.
  if (trailer.setupOffset + trailer.setupStoredSize > fileSize) return false;
  const int64_t listsEnd = trailer.fileOffset + trailer.fileStoredSize +
                           trailer.blockSizeCount * kBlockSizeEntry + trailer.itemCount;
  return listsEnd <= fileSize;
}

TPackageReadResult Failure(TPackageError error, int64_t offset, int item = -1,
                           TBlockError blockError = TBlockError::None) {
  TPackageReadResult result;
  result.error = error;
  result.offset = offset;
  result.item = item;
  result.blockError = blockError;
  return result;
}

bool ReadTrailer(TStream& file, TPackageTrailer& trailer) {
  const int64_t size = file.Size();
  uint8_t bytes[kTrailerSize];
  if (size < kTrailerSize || file.Seek(size - kTrailerSize) < 0 || !file.ReadExact(bytes, kTrailerSize)) {
    return false;
  }
  trailer = DecodeTrailer(bytes);
  return trailer.signature == kTrailerSignature;
}

bool ReadLists(TStream& file, TPackage& package) {
  const TPackageTrailer& trailer = package.trailer;
  const int64_t listBytes = trailer.blockSizeCount * kBlockSizeEntry;
  if constexpr (sizeof(size_t) < sizeof(int64_t)) {
    if (listBytes > static_cast<int64_t>(SIZE_MAX / 2)) return false;  // no 32-bit process holds it
  }
  std::vector<uint8_t> sizes(static_cast<size_t>(listBytes));
  package.itemKinds.resize(trailer.itemCount);
  const int64_t listStart = trailer.fileOffset + trailer.fileStoredSize;
  if (file.Seek(listStart) != listStart || !file.ReadExact(sizes.data(), static_cast<int64_t>(sizes.size())) ||
      !file.ReadExact(package.itemKinds.data(), trailer.itemCount)) {
    return false;
  }
  package.blockSizes.resize(static_cast<size_t>(trailer.blockSizeCount));
  for (size_t i = 0; i < package.blockSizes.size(); ++i) {
    package.blockSizes[i] = static_cast<int64_t>(GetLE(&sizes[i * kBlockSizeEntry], kBlockSizeEntry));
  }
  return true;
}

// The item's data grows only as the block delivers it, so a huge length in a
// small block fails at the block's end instead of allocating the length.
bool ReadItem(TCompressedBlockReader& reader, std::vector<uint8_t>& data) {
  uint8_t lengthBytes[4];
  if (!reader.Read(lengthBytes, sizeof lengthBytes)) return false;
  const auto length = static_cast<int32_t>(GetLE(lengthBytes, 4));
  size_t left = length > 0 ? static_cast<size_t>(length) : 0;
  while (left > 0) {
    const size_t piece = std::min(left, kItemPiece);
    const size_t filled = data.size();
    data.resize(filled + piece);
    if (!reader.Read(data.data() + filled, piece)) return false;
    left -= piece;
  }
  return true;
}

// A block that ends cleanly before an item's length or data means the items
// claim more than the block holds (ItemPastEnd); any other reader error is
// damage to the block itself (BadBlock). Callers treat both as a damaged
// package.
TPackageReadResult ItemFailure(const TCompressedBlockReader& reader, int64_t setupOffset, int item) {
  const TBlockError blockError = reader.Error();
  const TPackageError error =
      blockError == TBlockError::Truncated ? TPackageError::ItemPastEnd : TPackageError::BadBlock;
  const int64_t chunk = reader.ChunkOffset();
  return Failure(error, chunk >= 0 ? setupOffset + chunk : setupOffset, item, blockError);
}

// Item 0, the setup record, is read even when the item count says 0: the
// program cannot run without it, and a package that lacks it fails here
// rather than later.
TPackageReadResult ReadItems(TStream& block, TPackage& package) {
  const int64_t setupOffset = package.trailer.setupOffset;
  TCompressedBlockReader reader(block);
  if (!reader.Ready()) return Failure(TPackageError::BadBlock, setupOffset, -1, reader.Error());
  const int count = std::max<int>(package.trailer.itemCount, 1);
  package.items.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    TPackageItem& item = package.items[static_cast<size_t>(i)];
    if (static_cast<size_t>(i) < package.itemKinds.size()) item.kind = package.itemKinds[static_cast<size_t>(i)];
    if (!ReadItem(reader, item.data)) return ItemFailure(reader, setupOffset, i);
  }
  return {};
}

}  // namespace

std::vector<uint8_t> EncodeTrailer(const TPackageTrailer& trailer) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kTrailerSize);
  bytes.push_back(trailer.itemCount);
  for (const int64_t value : {trailer.blockSizeCount, trailer.setupOffset, trailer.setupStoredSize,
                              trailer.fileOffset, trailer.fileStoredSize}) {
    PutLE64(bytes, value);
  }
  bytes.push_back(trailer.signature);
  return bytes;
}

TPackageTrailer DecodeTrailer(const uint8_t (&bytes)[kTrailerSize]) {
  TPackageTrailer trailer;
  trailer.itemCount = bytes[0];
  int64_t* const fields[] = {&trailer.blockSizeCount, &trailer.setupOffset, &trailer.setupStoredSize,
                             &trailer.fileOffset, &trailer.fileStoredSize};
  for (size_t i = 0; i < std::size(fields); ++i) {
    *fields[i] = static_cast<int64_t>(GetLE(&bytes[1 + 8 * i], 8));
  }
  trailer.signature = bytes[kTrailerSize - 1];
  return trailer;
}

const char* PackageErrorName(TPackageError error) { return ErrorText(error).name; }

std::string TPackageReadResult::Describe() const {
  std::string text = ErrorText(error).text;
  char detail[160];
  if (blockError != TBlockError::None) {
    std::snprintf(detail, sizeof detail, ": %s", BlockErrorName(blockError));
    text += detail;
  }
  if (item >= 0) {
    std::snprintf(detail, sizeof detail, ", reading item %d", item);
    text += detail;
  }
  if (offset >= 0 && error != TPackageError::None) {
    std::snprintf(detail, sizeof detail, ", at file offset %" PRId64, offset);
    text += detail;
  }
  return text;
}

TPackageReadResult ReadPackage(TStream& file, TPackage& package, const std::function<void()>& pump) {
  package = TPackage{};
  if (!ReadTrailer(file, package.trailer)) return Failure(TPackageError::BadSignature, -1);
  const int64_t trailerOffset = file.Size() - kTrailerSize;
  if (!LayoutInRange(package.trailer, file.Size()) || !ReadLists(file, package)) {
    return Failure(TPackageError::BadLayout, trailerOffset);
  }
  // The block is read from a copy in memory, taken in pieces so that windows
  // keep responding while a large block is read.
  TMemoryStream block;
  if (file.Seek(package.trailer.setupOffset) == package.trailer.setupOffset) {
    StreamCopy(block, file, package.trailer.setupStoredSize, pump);
  }
  block.Seek(0);
  return ReadItems(block, package);
}

}  // namespace orv
