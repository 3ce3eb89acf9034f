/*
 * Verifies an installer by reading every block it holds, and throws a Damaged error at the first
 * problem it finds. Run first checks the setup-data block, then the setup record read from it,
 * then the file data. File data is either one block inside the installer or one block per file,
 * read across a span of disk parts. Each block is read twice: a chunk walk that pins a CRC fault
 * to its chunk, then a full decode that counts records. Counters grow only as checks pass and feed
 * the summary line.
 */
#include "verifier.h"

#include <algorithm>
#include <vector>

#include "block_records.h"
#include "errors.h"
#include "format/chunk_walker.h"
#include "format/digest.h"
#include "installer.h"
#include "text_codec.h"
#include "format/setting_names.h"

namespace orv::tool {

namespace {

namespace fs = std::filesystem;

// Builds the " at <where>: " part of a message, where the place's own function turns an offset
// into file-and-offset text.
std::string At(const TBlockPlace& place, int64_t offset) { return " at " + place.where(offset) + ": "; }

class TVerifier {
 public:
  explicit TVerifier(const fs::path& path) : installer_(OpenInstaller(path, true)) {}
  std::string Run();

 private:
  void CheckSetupBlock();
  void CheckRecord() const;
  void CheckSingleBlock();
  void CheckPerFileBlocks();
  void WalkChunks(TStream& stream, const TBlockPlace& place, int64_t expectedSize);
  void DecodeRecords(TStream& stream, const TBlockPlace& place, int64_t records, const char* recordName);
  std::string FileName(size_t file) const;
  std::string InstallerOffset(int64_t offset) const;

  TInstaller installer_;
  // These only increase as checks pass; disks_ stays 1 in single-block mode because no span is
  // opened there.
  int64_t blocks_ = 0, chunks_ = 0, decoded_ = 0;
  size_t disks_ = 1;
};

// The order matters: the record is only checked after its block has been walked and decoded, and
// any throw ends the run before the summary is built.
std::string TVerifier::Run() {
  CheckSetupBlock();
  CheckRecord();
  if (installer_.SingleBlock()) CheckSingleBlock();
  else CheckPerFileBlocks();
  return "OK " + installer_.path.filename().string() + ": " + std::to_string(installer_.package.items.size()) +
         " items, " + std::to_string(installer_.FileCount()) + " files (" +
         (installer_.SingleBlock() ? "single block" : "one block per file") + ", " + std::to_string(disks_) +
         (disks_ == 1 ? " disk), " : " disks), ") + std::to_string(blocks_) + " blocks, " + std::to_string(chunks_) +
         " chunks checked, " + std::to_string(decoded_) + " bytes decoded, settings checksum matches";
}

// Used as the where-function for blocks stored in the installer itself, whose offsets are absolute
// within that file.
std::string TVerifier::InstallerOffset(int64_t offset) const {
  return installer_.path.filename().string() + " offset " + std::to_string(offset);
}

void TVerifier::CheckSetupBlock() {
  const TPackageTrailer& trailer = installer_.package.trailer;
  const TBlockPlace place{"setup-data block", trailer.setupOffset,
                          [this](int64_t offset) { return InstallerOffset(offset); }};
  WalkChunks(*installer_.file, place, trailer.setupStoredSize);
  // At least one item record is decoded: an itemCount of 0 still decodes 1, while 5 decodes 5.
  DecodeRecords(*installer_.file, place, std::max<int64_t>(trailer.itemCount, 1), "item");
  // The package's own read error is raised only after the chunk walk and decode, so chunk damage
  // is reported first with its exact chunk.
  if (installer_.readResult.error != TPackageError::None)
    throw Damaged(installer_.path.string() + ": " + installer_.readResult.Describe());
}

void TVerifier::CheckRecord() const {
  const TSettings& settings = installer_.record.settings;
  if (!installer_.recordComplete)
    throw Damaged("setup record: ends before its lists do (a count setting is wrong, or the record is cut short)");
  if (installer_.recordHasRest)
    throw Damaged("setup record: texts follow the last message (a count setting is wrong)");
  const std::string expected = SettingsChecksum(settings);
  if (settings.Text(setting::Checksum) != expected)
    throw Damaged("setup record: setting 35 (settings checksum) is \"" + Utf8FromAnsi(settings.Text(setting::Checksum)) +
                  "\", but settings 0 to 34 give \"" + expected + "\"");
}

void TVerifier::CheckSingleBlock() {
  const TPackageTrailer& trailer = installer_.package.trailer;
  // With no files and a stored size of 0 there is no block to check; a nonzero size with no files
  // is still walked and must decode to zero records.
  if (installer_.FileCount() == 0 && trailer.fileStoredSize == 0) return;
  const TBlockPlace place{"file-data block", trailer.fileOffset,
                          [this](int64_t offset) { return InstallerOffset(offset); }};
  WalkChunks(*installer_.file, place, trailer.fileStoredSize);
  DecodeRecords(*installer_.file, place, installer_.FileCount(), "file");
}

std::string TVerifier::FileName(size_t file) const {
  return "files[" + std::to_string(file) + "] " +
         Utf8FromAnsi(installer_.record.lists[kSectionFiles].Text(static_cast<int32_t>(file), 0));
}

void TVerifier::CheckPerFileBlocks() {
  const size_t files = static_cast<size_t>(installer_.FileCount());
  const size_t listed = installer_.package.blockSizes.size();
  // The size list must hold exactly one entry per file before any block is read.
  if (listed != files)
    throw Damaged("block size list: " + std::to_string(listed) + " entries for " + std::to_string(files) + " files");
  auto span = OpenFileSpan(installer_);
  disks_ = span->PartCount();
  // This is the offset of block i within the span, the sum of the earlier sizes; sizes 100 and 250
  // put block 2 at 350.
  int64_t start = 0;
  for (size_t i = 0; i < files; ++i) {
    const int64_t size = BlockSize(installer_.package, i);
    // The window never reaches past the span's end, so if the span runs short the window is
    // shorter than the listed size.
    TStreamWindow block(*span, start, std::min(size, span->Size() - start));
    // The place starts at 0 because window offsets begin at the block. The lambda adds start back
    // and asks the span which part that falls in, so messages name the disk file.
    const TBlockPlace place{"file block " + std::to_string(i) + " (" + FileName(i) + ")", 0,
                            [&span, start](int64_t offset) {
                              const auto [name, at] = span->Locate(start + offset);
                              return name + " offset " + std::to_string(at);
                            }};
    WalkChunks(block, place, size);
    DecodeRecords(block, place, 1, "file");
    start += size;
  }
}

// Reads the block chunk by chunk, independently of the decoder, so that a CRC
// mismatch is named at the exact chunk it lies in.
void TVerifier::WalkChunks(TStream& stream, const TBlockPlace& place, int64_t expectedSize) {
  const auto damagedHeader = [&place](const std::string& problem) {
    return Damaged(place.name + ": header" + At(place, place.start) + problem);
  };
  // A different seek result means the stream ends before the block does.
  if (stream.Seek(place.start) != place.start) throw damagedHeader("the data ends inside the header");
  TChunkWalker walker(stream);
  const TBlockHeader& header = walker.Header();
  if (header.outcome == THeaderOutcome::ShortRead) throw damagedHeader("the data ends inside the header");
  if (header.outcome == THeaderOutcome::CrcMismatch) throw damagedHeader("header CRC mismatch");
  // The header's stored size plus the fixed header size must equal the size the package records
  // for this block.
  const int64_t size = kBlockHeaderSize + int64_t{header.storedSize};
  if (expectedSize != size)
    throw damagedHeader("the block holds " + std::to_string(size) + " bytes, the package says " +
                        std::to_string(expectedSize));
  if (header.pastEnd) throw damagedHeader("the block runs past the end of its data");
  // Intact chunks are only counted. The first chunk that is not intact throws with its index, so
  // later damage goes unreported.
  for (TChunk chunk = walker.Next(); chunk.outcome != TChunkOutcome::End; chunk = walker.Next()) {
    if (chunk.outcome == TChunkOutcome::Intact) {
      ++chunks_;
      continue;
    }
    const char* problem = chunk.outcome == TChunkOutcome::StrayBytes  ? "stray bytes that are no chunk"
                          : chunk.outcome == TChunkOutcome::ShortRead ? "the data ends inside the chunk"
                                                                      : "CRC mismatch";
    throw Damaged(place.name + ": chunk " + std::to_string(ChunkIndex(place, chunk.offset)) + At(place, chunk.offset) +
                  problem);
  }
  ++blocks_;
}

// Decodes the records the package says the block holds, then makes sure the
// content ends right after them.
void TVerifier::DecodeRecords(TStream& stream, const TBlockPlace& place, int64_t records, const char* recordName) {
  // Rewinding is needed because the chunk walk left the stream after the last chunk; the decode is
  // a separate second pass.
  stream.Seek(place.start);
  TCompressedBlockReader reader(stream, &CreateChunkPacedDecompressor);
  if (!reader.Ready()) throw Damaged(DescribeBlockError(reader, place));
  for (int64_t r = 0; r < records; ++r) {
    int64_t length = 0;
    const std::string which = std::string(recordName) + " " + std::to_string(r);
    // Passing nullptr asks only for the length, so record data is decoded but not kept.
    if (ReadRecord(reader, nullptr, length) != TRecordResult::Ok) {
      // A Truncated error here means the package declares more records than the content holds.
      if (reader.Error() == TBlockError::Truncated)
        throw Damaged(place.name + ": " + which + " runs past the end of the decoded content");
      throw Damaged(DescribeBlockError(reader, place) + " (decoding " + which + ")");
    }
    // Each record adds 4 plus its length; a length of 10 counts 14, and a negative length counts
    // 4.
    decoded_ += 4 + std::max<int64_t>(length, 0);
  }
  uint8_t extra;
  // One more byte must not be readable; if it is, the content holds more than the declared
  // records.
  if (reader.Read(&extra, 1)) throw Damaged(place.name + ": the decoded content goes on after its last " + recordName);
  // Truncated is the expected clean end here; any other error is real damage.
  if (reader.Error() != TBlockError::Truncated) throw Damaged(DescribeBlockError(reader, place));
}

}  // namespace

std::string VerifyInstaller(const fs::path& path) { return TVerifier(path).Run(); }

}  // namespace orv::tool
