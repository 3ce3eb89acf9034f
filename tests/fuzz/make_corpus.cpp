// Writes the fuzz targets' seed corpus, good and damaged blocks and packages,
// and the README that says in one line what each file is.
// Usage: fuzz_make_corpus <corpus folder>   (tests/fuzz/corpus in the tree)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "format/block_writer.h"
#include "format/crc32.h"
#include "format/layout.h"

namespace orv {
namespace {

using TBytes = std::vector<uint8_t>;

// Settings for the seeds that describe themselves as lc 3 lp 0 pb 2 with a 64 KiB dictionary (1 <<
// 16 = 65536 bytes). The lp 2 seed spells out its own set.
const TLzmaOptions kQuick{3, 0, 2, 1u << 16, 1};

// The bytes of the string without a terminating null. Embedded nulls survive only if the
// std::string was built with an explicit length, as the first item in kItems is.
TBytes Text(const std::string& text) { return TBytes(text.begin(), text.end()); }

// A linear congruential generator with a fixed seed of 12345, so every run writes the same noise.
// Only the top byte of the state is kept, because the low bits of such a generator repeat with
// short periods.
TBytes Noise(size_t size) {
  TBytes bytes(size);
  uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

// The sentence is repeated, and every 97th byte (i = 0, 97, 194, …) is raised by one, so i = 0
// gives 'U' instead of 'T'. This keeps the text from being purely periodic while it still
// compresses well.
TBytes Prose(size_t size) {
  static const std::string kWords = "The setup files are read from the end of the program. ";
  TBytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(kWords[i % kWords.size()] + (i % 97 == 0));
  return bytes;
}

// Writes four bytes, least significant first, over existing storage. The caller must own at least
// four bytes at the pointer.
void PutLE32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The signed value is cast to uint32_t before shifting, so a negative length is written as its
// two's complement bytes.
void AppendLE32(TBytes& bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// The stored stream of a block: its chunks' data without their CRCs.
TBytes StoredStream(const TBytes& block) {
  TBytes stored;
  for (size_t at = kBlockHeaderSize; at < block.size();) {
    const size_t n = std::min<size_t>(kChunkSize, block.size() - at - 4);
    stored.insert(stored.end(), block.begin() + static_cast<long>(at + 4), block.begin() + static_cast<long>(at + 4 + n));
    at += 4 + n;
  }
  return stored;
}

// XOR with 0x20 toggles a single bit of one byte. The vector is taken by value, so the caller's
// block is left intact.
TBytes Flip(TBytes bytes, size_t offset) {
  bytes[offset] ^= 0x20;
  return bytes;
}

// Starts from a real LZMA stream and overwrites its properties byte and its little-endian
// dictionary size (offsets 1 to 4). It is then wrapped again, so the header and chunk CRCs match
// and only the properties are wrong.
TBytes WithProperties(uint8_t byte, uint32_t dictionary) {
  TBytes stored = StoredStream(EncodeBlock(Prose(2000), true, kQuick));
  stored[0] = byte;
  PutLE32(&stored[1], dictionary);
  return WrapStoredStream(stored, true);
}

// Cuts the stored stream to keep bytes and wraps it again, so the block framing is consistent and
// only the LZMA data ends early. A keep larger than the stream would pad it with zeros instead.
TBytes CutLzma(const TBytes& block, size_t keep) {
  TBytes stored = StoredStream(block);
  stored.resize(keep);
  return WrapStoredStream(stored, true);
}

// A new stored size behind a header CRC that matches it.
TBytes WithStoredSize(TBytes block, uint32_t storedSize) {
  // The stored size lives at offsets 4 to 7. The header CRC at offset 0 is recomputed over the
  // five bytes from offset 4, so the header check passes and the reader must catch the bad size on
  // its own.
  PutLE32(&block[4], storedSize);
  PutLE32(&block[0], Crc32(&block[4], 5));
  return block;
}

// ---------------------------------------------------------------------------
// Packages

struct TItem {
  // The kind goes into the package's kind list, while the data goes into the length-prefixed item
  // stream.
  uint8_t kind;
  TBytes data;
};

// Each item is a 4-byte little-endian length followed by its data, with no count or padding. The
// number of items is carried only by the trailer.
TBytes ItemStream(const std::vector<TItem>& items) {
  TBytes stream;
  for (const auto& item : items) {
    AppendLE32(stream, static_cast<int32_t>(item.data.size()));
    stream.insert(stream.end(), item.data.begin(), item.data.end());
  }
  return stream;
}

// The first item needs the explicit length 10 because it holds nulls. The kind 7 item is empty, so
// a zero-length item is covered.
const std::vector<TItem> kItems = {{0, Text(std::string("1\0Example\0", 10))},
                                   {4, Text("BM header")},
                                   {7, {}},
                                   {15, Text("{\\rtf1 licence}")}};

// The defaults describe a whole, consistent package. A seed can use change to damage one trailer
// field after all the others have been filled in.
struct TPackageParts {
  TBytes block;
  uint8_t itemCount = 4;
  std::vector<int64_t> blockSizes = {40, 60};
  std::function<void(TPackageTrailer&)> change = [](TPackageTrailer&) {};
};

// Lays the package out as a 17-byte image, the setup block, the file data, each block size as 8
// little-endian bytes, one kind byte per item, and finally the trailer. Item counts past kItems
// get kind 0; for example, a count of 6 adds two zero bytes.
TBytes Package(const TPackageParts& parts) {
  TBytes file = Text("MZ program image ");
  TPackageTrailer trailer;
  trailer.itemCount = parts.itemCount;
  trailer.blockSizeCount = static_cast<int64_t>(parts.blockSizes.size());
  trailer.setupOffset = static_cast<int64_t>(file.size());
  trailer.setupStoredSize = static_cast<int64_t>(parts.block.size());
  file.insert(file.end(), parts.block.begin(), parts.block.end());
  trailer.fileOffset = static_cast<int64_t>(file.size());
  const TBytes fileData = Text("file data block");
  trailer.fileStoredSize = static_cast<int64_t>(fileData.size());
  file.insert(file.end(), fileData.begin(), fileData.end());
  for (const int64_t size : parts.blockSizes) {
    for (int i = 0; i < 8; ++i) file.push_back(static_cast<uint8_t>(static_cast<uint64_t>(size) >> (8 * i)));
  }
  for (size_t i = 0; i < parts.itemCount; ++i) file.push_back(i < kItems.size() ? kItems[i].kind : 0);
  // This runs after the lists have been written. A changed count, such as 1000 block sizes,
  // therefore points the trailer past bytes that were never written.
  parts.change(trailer);
  const TBytes bytes = EncodeTrailer(trailer);
  file.insert(file.end(), bytes.begin(), bytes.end());
  return file;
}

TBytes GoodPackage(bool compressed) { return Package({EncodeBlock(ItemStream(kItems), compressed, kQuick)}); }

// Item 0 is whole, then a length of 5000 is followed by only 20 bytes. The item count of 2 makes
// the reader reach that second item.
TBytes ItemsPastEnd() {
  TBytes items = ItemStream({kItems[0]});
  AppendLE32(items, 5000);
  items.resize(items.size() + 20, 'x');
  return Package({EncodeBlock(items, true, kQuick), 2});
}

// The length INT32_MAX comes with no data behind it, so it must be refused as an item past the
// end.
TBytes HugeItemLength() {
  TBytes items = ItemStream({kItems[0]});
  AppendLE32(items, INT32_MAX);
  return Package({EncodeBlock(items, true, kQuick), 2});
}

// Item 1 is enlarged to 6000 bytes so the stored setup block spans two chunks. The offset is the
// 17-byte image plus the header plus the first chunk (4 + 4096 = 4100) plus 30, which lands inside
// the second chunk's data.
TBytes DamagedSetupChunk() {
  std::vector<TItem> items = kItems;
  items[1].data = Prose(6000);
  TBytes file = Package({EncodeBlock(ItemStream(items), false)});
  return Flip(file, 17 + kBlockHeaderSize + 4100 + 30);
}

// ---------------------------------------------------------------------------
// The corpus as a table

struct TSeed {
  // The target names the subfolder, and expect and description are copied into the README line for
  // the file.
  const char* target;
  const char* name;
  const char* expect;  // "good", or the name of the error it must be refused with
  const char* description;
  std::function<TBytes()> make;
};

// The table order is the order in which files are written and the order of the README lines.
const TSeed kSeeds[] = {
    {"block_reader", "stored-empty.bin", "good", "stored block, stored size 0 (header only)",
     [] { return EncodeBlock({}, false); }},
    {"block_reader", "stored-4097.bin", "good", "stored block of 4097 bytes, two chunks (4096 + 1)",
     [] { return EncodeBlock(Prose(4097), false); }},
    {"block_reader", "lzma-prose.bin", "good", "LZMA block of 12000 bytes of text, lc 3 lp 0 pb 2, 64 KiB dictionary",
     [] { return EncodeBlock(Prose(12000), true, kQuick); }},
    {"block_reader", "lzma-default.bin", "good", "LZMA block with the usual properties 5d 00 00 80 00",
     [] { return EncodeBlock(Prose(3000), true); }},
    {"block_reader", "lzma-noise.bin", "good", "LZMA block of 9000 random bytes, three chunks",
     [] { return EncodeBlock(Noise(9000), true, kQuick); }},
    {"block_reader", "lzma-lp2.bin", "good", "LZMA block with lc 0 lp 2 pb 0",
     [] { return EncodeBlock(Prose(3000), true, {0, 2, 0, 1u << 16, 1}); }},
    {"block_reader", "bad-header-crc.bin", "bad block header", "one bit of the stored size flipped, header CRC mismatch",
     [] { return Flip(EncodeBlock(Prose(3000), true, kQuick), 5); }},
    {"block_reader", "bad-chunk-crc.bin", "corrupt data", "one data byte of the second chunk flipped",
     [] { return Flip(EncodeBlock(Noise(9000), true, kQuick), kBlockHeaderSize + 4100 + 40); }},
    {"block_reader", "stray-bytes.bin", "corrupt data", "stored size 4103 leaves 3 stray bytes after a whole chunk (CRC recomputed)",
     [] { return WithStoredSize(EncodeBlock(Prose(4097), false), 4103); }},
    {"block_reader", "size-past-end.bin", "bad block header", "stored size one byte past the end of the data (CRC recomputed)",
     [] {
       const TBytes block = EncodeBlock(Prose(100), false);
       // The data length plus one claims exactly one byte more than the block holds.
       return WithStoredSize(block, static_cast<uint32_t>(block.size() - kBlockHeaderSize + 1));
     }},
    {"block_reader", "props-225.bin", "unsupported compression properties", "properties byte 225, chunk CRCs correct",
     [] { return WithProperties(225, 1u << 16); }},
    {"block_reader", "dict-32m-plus-1.bin", "unsupported compression properties", "dictionary size 32 MiB + 1, chunk CRCs correct",
     [] { return WithProperties(0x5d, (32u << 20) + 1); }},
    {"block_reader", "props-short.bin", "data ends too early", "compressed block holding only 3 bytes of properties",
     [] { return WrapStoredStream({0x5d, 0, 0}, true); }},
    {"block_reader", "lzma-cut.bin", "data ends too early", "LZMA stream of 9000 random bytes cut to 4000 stored bytes",
     [] { return CutLzma(EncodeBlock(Noise(9000), true, kQuick), 4000); }},
    {"block_reader", "lzma-data-error.bin", "corrupt data", "range coder's first byte not zero (LZMA data error)",
     [] { return WrapStoredStream({0x5d, 0, 0, 1, 0, 0x80, 1, 2, 3, 4, 5, 6, 7}, true); }},
    {"package_reader", "package-lzma.bin", "good", "package of 4 items (record, kinds 4, 7 empty, 15), LZMA setup block, N = 2",
     [] { return GoodPackage(true); }},
    {"package_reader", "package-stored.bin", "good", "the same package with a stored setup block",
     [] { return GoodPackage(false); }},
    {"package_reader", "package-c0.bin", "good", "item count 0, only the setup record is read",
     [] { return Package({EncodeBlock(ItemStream(kItems), true, kQuick), 0}); }},
    {"package_reader", "short-file.bin", "bad signature", "20 bytes, shorter than a trailer",
     [] { return Text("MZ only twenty bytes"); }},
    {"package_reader", "bad-signature.bin", "bad signature", "trailer signature F0",
     [] {
       TBytes file = GoodPackage(true);
       // The file's last byte belongs to the trailer, and F0 there gives the bad signature this
       // row expects.
       file.back() = 0xF0;
       return file;
     }},
    {"package_reader", "setup-offset-2g.bin", "bad layout", "setup-data offset 2^31, beyond 32-bit positions",
     [] {
       TPackageParts parts{EncodeBlock(ItemStream(kItems), true, kQuick)};
       // Only the block is given, so the item count and block sizes keep their defaults and just
       // setupOffset is damaged.
       parts.change = [](TPackageTrailer& t) { t.setupOffset = int64_t{1} << 31; };
       return Package(parts);
     }},
    {"package_reader", "lists-past-end.bin", "bad layout", "block size count 1000, lists past the end of the file",
     [] {
       TPackageParts parts{EncodeBlock(ItemStream(kItems), true, kQuick)};
       parts.change = [](TPackageTrailer& t) { t.blockSizeCount = 1000; };
       return Package(parts);
     }},
    {"package_reader", "item-past-end.bin", "item past end", "item 1 declares 5000 bytes, the block holds 20",
     &ItemsPastEnd},
    {"package_reader", "item-2g.bin", "item past end", "item 1 declares 2^31 - 1 bytes in a tiny block", &HugeItemLength},
    {"package_reader", "count-past-items.bin", "item past end", "item count 6, the block holds 4 items",
     [] { return Package({EncodeBlock(ItemStream(kItems), true, kQuick), 6}); }},
    {"package_reader", "setup-chunk-crc.bin", "bad block", "stored setup block with one byte of its second chunk flipped",
     &DamagedSetupChunk},
};

bool WriteFile(const std::filesystem::path& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream state is false if either the file could not be opened or the write failed.
  return static_cast<bool>(out);
}

bool WriteReadme(const std::filesystem::path& folder) {
  std::ofstream out(folder / "README.md");
  out << "# Fuzz seed corpus\n\n"
         "Made by `fuzz_make_corpus tests/fuzz/corpus` (tests/fuzz/make_corpus.cpp, built in the\n"
         "fuzz build); regenerate rather than edit. One line per file: its path, in parentheses\n"
         "what reading it must give (good, or the error it is refused with), then what it is.\n"
         "A native test (tests/native/fuzz_corpus_test.cpp) reads every file and holds it to its line.\n\n";
  for (const auto& seed : kSeeds) {
    out << "- `" << seed.target << "/" << seed.name << "` (" << seed.expect << "): " << seed.description << "\n";
  }
  return static_cast<bool>(out);
}

}  // namespace
}  // namespace orv

// Exits with 2 on wrong usage, 1 if any seed or the README fails, and 0 otherwise.
// create_directories succeeds when the folder already exists.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (const auto& seed : orv::kSeeds) {
    std::filesystem::create_directories(folder / seed.target);
    const auto bytes = seed.make();
    // An empty seed counts as a failure. The stored-empty seed still has its block header, so it
    // is never empty.
    if (bytes.empty() || !orv::WriteFile(folder / seed.target / seed.name, bytes)) {
      std::fprintf(stderr, "cannot make %s/%s\n", seed.target, seed.name);
      return 1;
    }
  }
  return orv::WriteReadme(folder) ? 0 : 1;
}
