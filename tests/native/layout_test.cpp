// Reading the package from the end of the program's file: the trailer, the
// lists before it and the package items, and the answer to each kind of damage.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "format/block_writer.h"
#include "format/layout.h"

namespace orv {
namespace {

using TBytes = std::vector<uint8_t>;

// Fixed LZMA options for every compressed block these tests build.
const TLzmaOptions kQuick{3, 0, 2, 1u << 16, 1};

// Copies the characters of the text as bytes, with no terminator.
TBytes Text(const std::string& text) { return TBytes(text.begin(), text.end()); }

TBytes Pattern(size_t size, uint8_t seed) {
  TBytes bytes(size);
  // Deterministic filler: the (i >> 7) term adds 2 for every 256 steps, so the bytes do not repeat
  // with period 256.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 7));
  return bytes;
}

void AppendLE32(TBytes& bytes, int32_t value) {
  // Writes the value as four bytes, low byte first; negative values keep their two's complement
  // bits.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// One package item. length is what the stream stores before the data, so a test can store a length
// that disagrees with the data.
struct TItemSpec {
  uint8_t kind;
  TBytes data;
  int32_t length = -1;  // as stored; -1 means the data's size
};

// The item stream is a 4-byte length followed by that many data bytes for each item, with no count
// or kind. The kinds sit in the file after the block-size list.
TBytes ItemStream(const std::vector<TItemSpec>& items) {
  TBytes stream;
  for (const auto& item : items) {
    AppendLE32(stream, item.length == -1 ? static_cast<int32_t>(item.data.size()) : item.length);
    stream.insert(stream.end(), item.data.begin(), item.data.end());
  }
  return stream;
}

// What a package is made of; the defaults give a small well-formed one.
struct TPackageSpec {
  // The explicit length 21 keeps the embedded NUL ("setup record" is 12 bytes, plus the NUL, plus
  // "settings" at 8). Item 0 is always the setup record.
  std::vector<TItemSpec> items = {{0, Text(std::string("setup record\0settings", 21))},
                                  {4, Text("BM header picture")},
                                  {7, {}},
                                  {15, Text("{\\rtf1 licence}")}};
  bool compressed = true;
  std::vector<int64_t> blockSizes = {100, 200, 300};
  int itemCount = -1;          // C as stored; -1 means the number of items
  // A non-empty block replaces the encoded items completely, so a test can store a hand-made or
  // damaged block.
  std::vector<uint8_t> block;  // the setup-data block as stored; empty means made from the items
};

struct TBuilt {
  TBytes file;
  TPackageTrailer trailer;
  int64_t setupOffset() const { return trailer.setupOffset; }
};

// Builds the file as: a 777-byte program image, the setup block, 600 bytes of file data, each
// block size as 8 little-endian bytes, one kind byte per counted item, then the trailer. The
// trailer's offsets and sizes are computed from these pieces.
TBuilt Build(const TPackageSpec& spec) {
  TBuilt built;
  built.file = Pattern(777, 1);  // the program image
  const TBytes block = spec.block.empty() ? EncodeBlock(ItemStream(spec.items), spec.compressed, kQuick) : spec.block;
  const TBytes fileData = Pattern(600, 9);
  TPackageTrailer& trailer = built.trailer;
  // The stored count is a single byte, so larger counts wrap when cast.
  trailer.itemCount = static_cast<uint8_t>(spec.itemCount == -1 ? static_cast<int>(spec.items.size()) : spec.itemCount);
  trailer.blockSizeCount = static_cast<int64_t>(spec.blockSizes.size());
  trailer.setupOffset = static_cast<int64_t>(built.file.size());
  trailer.setupStoredSize = static_cast<int64_t>(block.size());
  trailer.fileOffset = trailer.setupOffset + trailer.setupStoredSize;
  trailer.fileStoredSize = static_cast<int64_t>(fileData.size());
  built.file.insert(built.file.end(), block.begin(), block.end());
  built.file.insert(built.file.end(), fileData.begin(), fileData.end());
  for (const int64_t size : spec.blockSizes) {
    for (int i = 0; i < 8; ++i) built.file.push_back(static_cast<uint8_t>(static_cast<uint64_t>(size) >> (8 * i)));
  }
  // When the count is larger than the list of items, the extra kind bytes are 0.
  for (size_t i = 0; i < trailer.itemCount; ++i) built.file.push_back(i < spec.items.size() ? spec.items[i].kind : 0);
  const TBytes trailerBytes = EncodeTrailer(trailer);
  built.file.insert(built.file.end(), trailerBytes.begin(), trailerBytes.end());
  return built;
}

void RewriteTrailer(TBuilt& built) {
  const TBytes bytes = EncodeTrailer(built.trailer);
  // The trailer always sits in the file's last kTrailerSize bytes, so an edited trailer overwrites
  // it in place and the rest of the file stays as it was.
  std::copy(bytes.begin(), bytes.end(), built.file.end() - kTrailerSize);
}

// pump is optional; ReadPackage calls it between pieces of a large copy.
TPackageReadResult Read(const TBytes& file, TPackage& package, const std::function<void()>& pump = {}) {
  TMemoryStream stream(file);
  return ReadPackage(stream, package, pump);
}

TEST(PackageTrailer, EncodesTheFieldsInOrderLittleEndian) {
  TPackageTrailer trailer;
  trailer.itemCount = 4;
  trailer.blockSizeCount = 0;
  trailer.setupOffset = 105984;
  trailer.setupStoredSize = 5737;
  trailer.fileOffset = 111721;
  trailer.fileStoredSize = 6749332;
  // C is a single byte and N and the four offsets and sizes are 8 bytes each, followed by the
  // signature byte: 42 bytes in all.
  const TBytes expected = {4,    0, 0, 0, 0, 0, 0, 0, 0,           // C, N
                           0x00, 0x9E, 0x01, 0, 0, 0, 0, 0,        // setup-data offset
                           0x69, 0x16, 0, 0, 0, 0, 0, 0,           // setup-data stored size
                           0x69, 0xB4, 0x01, 0, 0, 0, 0, 0,        // file-data offset
                           0x94, 0xFC, 0x66, 0, 0, 0, 0, 0,        // file-data stored size
                           0xF1};
  EXPECT_EQ(EncodeTrailer(trailer), expected);

  // Encoding and decoding do no range checks: a negative count and INT64_MAX come back unchanged,
  // and the checks are left to ReadPackage.
  trailer.blockSizeCount = -2;
  trailer.fileStoredSize = INT64_MAX;
  const TBytes bytes = EncodeTrailer(trailer);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kTrailerSize));
  uint8_t raw[kTrailerSize];
  std::memcpy(raw, bytes.data(), sizeof raw);
  const TPackageTrailer decoded = DecodeTrailer(raw);
  EXPECT_EQ(decoded.itemCount, 4);
  EXPECT_EQ(decoded.blockSizeCount, -2);
  EXPECT_EQ(decoded.setupOffset, 105984);
  EXPECT_EQ(decoded.setupStoredSize, 5737);
  EXPECT_EQ(decoded.fileOffset, 111721);
  EXPECT_EQ(decoded.fileStoredSize, INT64_MAX);
  EXPECT_EQ(decoded.signature, 0xF1);
}

// ---------------------------------------------------------------------------
// Well-formed packages

void ExpectItems(const TPackage& package, const std::vector<TItemSpec>& items) {
  ASSERT_EQ(package.items.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(package.items[i].kind, items[i].kind);
    // A stored negative length other than -1 means no data, so such an item must read back empty.
    EXPECT_EQ(package.items[i].data, items[i].length < 0 && items[i].length != -1 ? TBytes{} : items[i].data);
  }
}

TEST(ReadPackage, ReadsTrailerListsAndItemsOfBothLayouts) {
  for (const bool compressed : {true, false}) {
    SCOPED_TRACE(compressed);
    TPackageSpec spec;
    spec.compressed = compressed;
    // 20000 bytes is more than two 8192-byte pieces, so reading crosses piece and chunk edges.
    spec.items.push_back({16, Pattern(20000, 3)});  // across several chunks and 8192-byte pieces
    spec.items.push_back({6, {}, -5});              // a negative length holds no data
    spec.items.push_back({5, Text("BM side picture")});
    const TBuilt built = Build(spec);
    TPackage package;
    const TPackageReadResult result = Read(built.file, package);
    ASSERT_EQ(result.error, TPackageError::None) << result.Describe();
    EXPECT_EQ(package.trailer.setupOffset, built.trailer.setupOffset);
    EXPECT_EQ(package.trailer.fileStoredSize, built.trailer.fileStoredSize);
    EXPECT_EQ(package.blockSizes, spec.blockSizes);
    // The kinds come from the list before the trailer, in item order, not from the item stream.
    EXPECT_EQ(package.itemKinds, (TBytes{0, 4, 7, 15, 16, 6, 5}));
    ExpectItems(package, spec.items);
  }
}

// Item 0 is the setup record whatever the count says; nothing after it is read.
TEST(ReadPackage, ItemCountZeroOrOneReadsOnlyTheSetupRecord) {
  // A count of 0 or 1 still reads item 0, but the kind list holds exactly count bytes.
  for (const int count : {0, 1}) {
    SCOPED_TRACE(count);
    TPackageSpec spec;
    spec.itemCount = count;
    TPackage package;
    const TPackageReadResult result = Read(Build(spec).file, package);
    ASSERT_EQ(result.error, TPackageError::None) << result.Describe();
    ASSERT_EQ(package.items.size(), 1u);
    EXPECT_EQ(package.items[0].data, spec.items[0].data);
    EXPECT_EQ(package.itemKinds.size(), static_cast<size_t>(count));
  }
}

// The trailer carries no cross-check: one entry too many moves the item kinds
// onto the bytes after the list.
TEST(ReadPackage, AWrongBlockSizeCountShiftsTheItemKinds) {
  TBuilt built = Build(TPackageSpec{});
  // With four sizes the reader takes 32 bytes from the end of the file data: the three real sizes,
  // the four kind bytes and the first four trailer bytes. The kinds are then read from trailer
  // bytes further on.
  built.trailer.blockSizeCount = 4;
  RewriteTrailer(built);
  TPackage package;
  ASSERT_EQ(Read(built.file, package).error, TPackageError::None);
  ASSERT_EQ(package.blockSizes.size(), 4u);
  const size_t kinds = static_cast<size_t>(built.trailer.fileOffset + built.trailer.fileStoredSize + 32);
  EXPECT_EQ(package.itemKinds, TBytes(built.file.begin() + static_cast<long>(kinds), built.file.begin() + static_cast<long>(kinds + 4)));
}

TEST(ReadPackage, CopiesALargeSetupBlockInPiecesWithThePumpBetween) {
  TPackageSpec spec;
  spec.compressed = false;
  spec.items.push_back({16, Pattern(1200000, 5)});
  const TBuilt built = Build(spec);
  int pumps = 0;
  TPackage package;
  const TPackageReadResult result = Read(built.file, package, [&pumps] { ++pumps; });
  ASSERT_EQ(result.error, TPackageError::None) << result.Describe();
  // One pump for each 524288-byte piece, rounded up: a stored block just over 1.2 MB needs three
  // pieces and three pumps.
  EXPECT_EQ(pumps, static_cast<int>((built.trailer.setupStoredSize + 524287) / 524288));
  ExpectItems(package, spec.items);
}

// ---------------------------------------------------------------------------
// Damage

struct TDamageCase {
  const char* name;
  std::function<TBytes()> file;
  TPackageError error;
  TBlockError blockError = TBlockError::None;
  int item = -1;
  // For BadBlock, offset is where the damaged part of the setup block starts.
  int64_t offset = -2;  // -2: not checked
};

// Builds a well-formed package and then only changes trailer fields, so the rest of the file no
// longer agrees with the trailer.
TBytes WithTrailer(const std::function<void(TPackageTrailer&)>& change, TPackageSpec spec = {}) {
  TBuilt built = Build(spec);
  change(built.trailer);
  RewriteTrailer(built);
  return built.file;
}

// Stores a hand-made item stream as the block, with its own count, to test how items are split.
TBytes WithItemStream(const TBytes& items, bool compressed, int itemCount) {
  TPackageSpec spec;
  spec.block = EncodeBlock(items, compressed, kQuick);
  spec.itemCount = itemCount;
  return Build(spec).file;
}

// A setup block of more than one chunk with one byte of its second chunk
// flipped; the item being read then is item 1.
TBytes WithDamagedSecondChunk() {
  // The 9000-byte item 1 makes the stored block run over more than one chunk.
  TPackageSpec spec;
  spec.compressed = false;
  spec.items[1].data = Pattern(9000, 4);
  TBuilt built = Build(spec);
  // The second chunk starts 4100 bytes after the block header. The flip lies 20 bytes into it, and
  // the reported offset must be the chunk's start.
  built.file[static_cast<size_t>(built.setupOffset()) + kBlockHeaderSize + 4100 + 20] ^= 1;
  return built.file;
}

// Matches the 777-byte program image Build writes first.
constexpr int64_t kSetupOffset = 777;  // where Build puts the setup-data block
// Offsets, sizes and counts must stay below 2^31, so this is the first value refused.
constexpr int64_t kTwo31 = int64_t{1} << 31;

// BadSignature and BadLayout cases change only the trailer; the others damage the block or the
// item stream and expect the item being read when the damage showed.
const TDamageCase kDamage[] = {
    {"empty file", [] { return TBytes{}; }, TPackageError::BadSignature},
    {"file shorter than a trailer", [] { return TBytes(41, 0xF1); }, TPackageError::BadSignature},
    {"signature byte not F1", [] { return WithTrailer([](TPackageTrailer& t) { t.signature = 0xF0; }); },
     TPackageError::BadSignature},
    {"setup offset beyond 31 bits", [] { return WithTrailer([](TPackageTrailer& t) { t.setupOffset = kTwo31; }); },
     TPackageError::BadLayout},
    {"setup offset negative", [] { return WithTrailer([](TPackageTrailer& t) { t.setupOffset = -1; }); },
     TPackageError::BadLayout},
    {"setup stored size 4 GiB",
     [] { return WithTrailer([](TPackageTrailer& t) { t.setupStoredSize = int64_t{1} << 32; }); },
     TPackageError::BadLayout},
    {"setup stored size negative", [] { return WithTrailer([](TPackageTrailer& t) { t.setupStoredSize = -1; }); },
     TPackageError::BadLayout},
    {"setup stored size past the end of the file (a flipped high bit)",
     [] { return WithTrailer([](TPackageTrailer& t) { t.setupStoredSize |= int64_t{1} << 26; }); },
     TPackageError::BadLayout},
    {"file-data end beyond 31 bits",
     [] { return WithTrailer([](TPackageTrailer& t) { t.fileStoredSize = kTwo31 - t.fileOffset; }); },
     TPackageError::BadLayout},
    {"file-data size negative", [] { return WithTrailer([](TPackageTrailer& t) { t.fileStoredSize = -10; }); },
     TPackageError::BadLayout},
    {"file-data offset 64-bit", [] { return WithTrailer([](TPackageTrailer& t) { t.fileOffset = INT64_MAX; }); },
     TPackageError::BadLayout},
    {"block size count beyond 31 bits", [] { return WithTrailer([](TPackageTrailer& t) { t.blockSizeCount = kTwo31; }); },
     TPackageError::BadLayout},
    {"block size count negative", [] { return WithTrailer([](TPackageTrailer& t) { t.blockSizeCount = -1; }); },
     TPackageError::BadLayout},
    {"lists past the end of the file",
     [] { return WithTrailer([](TPackageTrailer& t) { t.blockSizeCount += 10; }); }, TPackageError::BadLayout},
    {"setup block header damaged",
     [] {
       // Byte 5 lies inside the block header, so the block is refused before any item, with item
       // -1 and the block's start as the offset.
       TBytes file = Build(TPackageSpec{}).file;
       file[kSetupOffset + 5] ^= 0x10;
       return file;
     },
     TPackageError::BadBlock, TBlockError::BadHeader, -1, kSetupOffset},
    {"setup offset past the end of the file",
     [] { return WithTrailer([](TPackageTrailer& t) { t.setupOffset = t.fileOffset + 100000; }); },
     TPackageError::BadLayout},
    {"setup block chunk damaged", &WithDamagedSecondChunk, TPackageError::BadBlock, TBlockError::Corrupt, 1,
     kSetupOffset + kBlockHeaderSize + 4100},
    {"setup block LZMA data damaged",
     [] {
       TPackageSpec spec;
       // A stored stream wrapped around LZMA data whose payload cannot be decoded; the failure
       // falls on item 0.
       spec.block = WrapStoredStream({0x5d, 0, 0, 1, 0, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55}, true);
       return Build(spec).file;
     },
     TPackageError::BadBlock, TBlockError::Corrupt, 0},
    {"setup block properties unsupported",
     [] {
       TPackageSpec spec;
       // A properties byte the decoder refuses as unsupported, not as corrupt.
       spec.block = WrapStoredStream({225, 0, 0, 1, 0, 0, 0, 0, 0, 0}, true);
       return Build(spec).file;
     },
     TPackageError::BadBlock, TBlockError::Unsupported, 0},
    {"item length past the decoded data, compressed",
     [] {
       // Item 1 claims 1000 bytes, but only 10 follow, so the read stops at item 1 as past the
       // end.
       TBytes items = ItemStream({{0, Text("record")}});
       AppendLE32(items, 1000);
       items.resize(items.size() + 10, 'x');
       return WithItemStream(items, true, 2);
     },
     TPackageError::ItemPastEnd, TBlockError::Truncated, 1},
    {"item length past the decoded data, stored",
     [] {
       TBytes items = ItemStream({{0, Text("record")}});
       AppendLE32(items, 1000);
       items.resize(items.size() + 10, 'x');
       return WithItemStream(items, false, 2);
     },
     TPackageError::ItemPastEnd, TBlockError::Truncated, 1},
    {"2 GiB item length in a tiny block",
     [] {
       TBytes items = ItemStream({{0, Text("record")}});
       // A length of INT32_MAX in a tiny block is reported the same way as any other length that
       // runs past the data.
       AppendLE32(items, INT32_MAX);
       return WithItemStream(items, true, 2);
     },
     TPackageError::ItemPastEnd, TBlockError::Truncated, 1},
    {"item length cut inside its 4 bytes",
     [] {
       TBytes items = ItemStream({{0, Text("record")}});
       // Only one of the four length bytes is present, so even the length of item 1 runs past the
       // end.
       items.push_back(1);
       return WithItemStream(items, false, 2);
     },
     TPackageError::ItemPastEnd, TBlockError::Truncated, 1},
    {"item count beyond the items in the block",
     [] { return WithTrailer([](TPackageTrailer& t) { t.itemCount = 5; }); }, TPackageError::ItemPastEnd,
     TBlockError::Truncated, 4},
    {"empty setup block has no setup record",
     [] { return WithItemStream({}, false, 0); }, TPackageError::ItemPastEnd, TBlockError::Truncated, 0},
};

// Counts the bytes read through it.
class TCountingStream : public TMemoryStream {
 public:
  explicit TCountingStream(TBytes data) : TMemoryStream(std::move(data)) {}
  // Only positive results count toward bytesRead, so end of data or a failed read adds nothing.
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = TMemoryStream::Read(buffer, count);
    if (n > 0) bytesRead += n;
    return n;
  }
  int64_t bytesRead = 0;
};

class PackageDamage : public testing::TestWithParam<TDamageCase> {};

TEST_P(PackageDamage, IsReportedAsItsKind) {
  const TDamageCase& damage = GetParam();
  TPackage package;
  TCountingStream file(damage.file());
  const TPackageReadResult result = ReadPackage(file, package);
  // A trailer that cannot be used is refused before the lists are read or
  // sized, so a huge count costs nothing.
  if (damage.error == TPackageError::BadSignature || damage.error == TPackageError::BadLayout) {
    // Refusing a trailer must cost no more than reading the trailer itself.
    EXPECT_LE(file.bytesRead, kTrailerSize);
  }
  EXPECT_EQ(result.error, damage.error) << result.Describe();
  EXPECT_EQ(result.blockError, damage.blockError) << result.Describe();
  EXPECT_EQ(result.item, damage.item) << result.Describe();
  // -2 marks cases whose offset is not checked.
  if (damage.offset != -2) {
    EXPECT_EQ(result.offset, damage.offset) << result.Describe();
  }
}

std::string DamageName(const testing::TestParamInfo<TDamageCase>& info) {
  std::string name;
  // Test names may hold only letters, digits and underscores, so every other character becomes
  // '_': "empty file" becomes "empty_file".
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PackageDamage, testing::ValuesIn(kDamage), DamageName);

// The trailer's own setup size is not the block's: one that runs on to the
// file's end still holds a whole block. Past the end it is damage.
TEST(ReadPackage, ASetupStoredSizeUpToTheFilesEndStillReadsTheBlock) {
  TPackage package;
  const auto whole = Build(TPackageSpec{}).file;
  const auto size = static_cast<int64_t>(whole.size());
  // A size that reaches exactly the end of the file still reads the default items; one byte more
  // is refused as BadLayout.
  const auto file = WithTrailer([size](TPackageTrailer& t) { t.setupStoredSize = size - t.setupOffset; });
  const TPackageReadResult result = Read(file, package);
  EXPECT_EQ(result.error, TPackageError::None) << result.Describe();
  ExpectItems(package, TPackageSpec{}.items);
  const auto past = WithTrailer([size](TPackageTrailer& t) { t.setupStoredSize = size - t.setupOffset + 1; });
  EXPECT_EQ(Read(past, package).error, TPackageError::BadLayout);
}

TEST(PackageReadResult, DescribesEachFailureOnOneDistinctLine) {
  std::set<std::string> lines;
  for (const auto& damage : kDamage) {
    TPackage package;
    // Each damaged file must be described on a single line.
    const std::string line = Read(damage.file(), package).Describe();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    lines.insert(line);
  }
  // Many cases share an error kind, so only a lower bound on distinct lines is checked.
  EXPECT_GE(lines.size(), 8u);
  TPackageReadResult result;
  result.error = TPackageError::BadBlock;
  result.blockError = TBlockError::Corrupt;
  result.offset = 4877;
  result.item = 1;
  // The description must name the block error, the offset and the item number.
  const std::string line = result.Describe();
  EXPECT_NE(line.find("corrupt"), std::string::npos) << line;
  EXPECT_NE(line.find("4877"), std::string::npos) << line;
  EXPECT_NE(line.find("item 1"), std::string::npos) << line;
}

}  // namespace
}  // namespace orv
