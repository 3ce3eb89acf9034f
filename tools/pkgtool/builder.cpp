/*
 * Builds an installer by copying the setup program stub, then writing a compressed setup-data
 * block, then the files' contents, then the block-size list, the item kinds and the trailer. The
 * setup-data block holds the serialized setup record followed by each item's content, each behind
 * its length. File contents go either into one block or into one block per file, and a
 * TDiskSpanWriter can carry those blocks on into separate disk files. Each stage fills in fields
 * of result_.trailer, which WriteListsAndTrailer then encodes, so Run's call order matters. Every
 * output is written under a ".part" name and renamed only when Run reaches Commit. Any exception
 * before that unwinds TBuild, and TPendingFiles removes the partial files.
 */
#include "builder.h"

#include <limits>
#include <memory>

#include "disk_span.h"
#include "errors.h"
#include "format/block_writer.h"
#include "base/file_stream.h"
#include "record_builder.h"
#include "format/setting_names.h"

namespace orv::tool {

namespace {

namespace fs = std::filesystem;

// A 1 MiB buffer, shared by the stub copy and every content copy through buffer_.
constexpr size_t kCopyPiece = 1 << 20;
// The setup program handles its file with 32-bit positions, and each file's
// length is a signed 32-bit value.
constexpr int64_t kMaxPosition = std::numeric_limits<int32_t>::max();
// 2147483647 bytes, the largest length a file entry's signed 32-bit field can hold.
constexpr uint64_t kMaxFileSize = std::numeric_limits<int32_t>::max();

[[noreturn]] void CannotWrite(const fs::path& path) {
  throw TToolError(kExitUsage, "cannot write " + path.string() + " (no room or no permission?)");
}

// Output files are made under a temporary name beside their final one and
// renamed only when the whole build has succeeded; otherwise they are removed.
class TPendingFiles {
 public:
  TPendingFiles() = default;
  TPendingFiles(const TPendingFiles&) = delete;
  TPendingFiles& operator=(const TPendingFiles&) = delete;
  // Uses the error_code overload so that cleanup during exception unwinding never throws. Files
  // that were never created are ignored.
  ~TPendingFiles() {
    if (committed_) return;
    std::error_code ignored;
    for (const auto& [temp, final] : files_) fs::remove(temp, ignored);
  }

  // For example, "setup.exe" is written as "setup.exe.part" until Commit runs.
  fs::path Add(const fs::path& final) {
    fs::path temp = final;
    temp += ".part";
    files_.emplace_back(temp, final);
    return temp;
  }

  // The installer was added first and is renamed last, so that it never
  // stands complete beside disks of an older build.
  void Commit() {
    // If a rename fails partway, committed_ stays false, and the destructor removes the temporary
    // files that have not yet been renamed.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
      std::error_code error;
      fs::rename(it->first, it->second, error);
      if (error) throw TToolError(kExitUsage, "cannot replace " + it->second.string() + ": " + error.message());
    }
    committed_ = true;
  }

 private:
  std::vector<std::pair<fs::path, fs::path>> files_;
  bool committed_ = false;
};

// Writes the lowest byte first. For example, value 0x0102 with size 4 gives 02 01 00 00.
void PutLE(std::vector<uint8_t>& bytes, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

class TBuild {
 public:
  // The setup record is built from the manifest before Run starts. manifest_ is only a reference,
  // so the manifest must outlive the build.
  TBuild(const TManifest& manifest, fs::path stub, fs::path output)
      : manifest_(manifest), record_(MakeSetupRecord(manifest)), stub_(std::move(stub)), output_(std::move(output)) {}
  TBuildResult Run();

 private:
  void CheckSources() const;
  void CopyStub();
  void WriteSetupData();
  void WriteSingleBlock();
  void WritePerFileBlocks();
  void WriteListsAndTrailer();
  void WriteLength(TCompressedBlockWriter& writer, uint64_t length, const fs::path& target);
  void WriteContent(TCompressedBlockWriter& writer, const TSourceFile& source, const std::string& field,
                    const fs::path& target);
  std::unique_ptr<TStream> OpenDisk(int disk);
  void CheckPositions() const;

  const TManifest& manifest_;
  TSetupRecord record_;
  // diskTemp_ holds the temporary path of the most recently opened disk and stays empty until the
  // span opens one. It chooses which file an error message names.
  fs::path stub_, output_, outputTemp_, diskTemp_;
  TPendingFiles pending_;
  std::unique_ptr<TStdFileStream> out_;
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kCopyPiece);
  TBuildResult result_;
};

// The order is fixed: sizes are checked before any file exists, and each write stage depends on
// the position the previous one left out_ at.
TBuildResult TBuild::Run() {
  CheckSources();
  outputTemp_ = pending_.Add(output_);
  out_ = TStdFileStream::Open(outputTemp_.string(), "wb");
  if (!out_) CannotWrite(outputTemp_);
  CopyStub();
  WriteSetupData();
  if (manifest_.layout == TLayout::Single) WriteSingleBlock();
  else WritePerFileBlocks();
  WriteListsAndTrailer();
  CheckPositions();
  // Flushing first makes buffered write errors show up. Resetting closes the installer before
  // Commit renames it.
  if (!out_->Flush()) CannotWrite(outputTemp_);
  out_.reset();
  pending_.Commit();
  return result_;
}

// Runs before anything is created, so a bad manifest leaves no partial output behind.
void TBuild::CheckSources() const {
  for (size_t i = 0; i < manifest_.fileSources.size(); ++i)
    if (manifest_.fileSources[i].size > kMaxFileSize)
      throw TManifestError("files[" + std::to_string(i) + "].source", "larger than the 2 GiB a file entry can hold");
  const std::string& pattern = record_.settings.Text(setting::DiskFilePattern);
  // With two or more disks, every disk would get the same file name unless the pattern numbers
  // them.
  if (manifest_.disks.size() >= 2 && !PatternNumbersDisks(pattern))
    throw TManifestError("settings." + std::to_string(setting::DiskFilePattern), "the disk file pattern needs @$&%19 to tell several disks apart");
}

void TBuild::CopyStub() {
  auto stub = TStdFileStream::Open(stub_.string(), "rb");
  if (!stub) throw TToolError(kExitUsage, "cannot read the setup program " + stub_.string());
  for (;;) {
    // A negative count means a read error; 0 means the end of the stub.
    const int64_t got = stub->Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
    if (got < 0) throw TToolError(kExitUsage, "cannot read the setup program " + stub_.string());
    if (got == 0) break;
    if (out_->Write(buffer_.data(), got) != got) CannotWrite(outputTemp_);
  }
}

void TBuild::WriteLength(TCompressedBlockWriter& writer, uint64_t length, const fs::path& target) {
  std::vector<uint8_t> bytes;
  PutLE(bytes, length, 4);
  if (!writer.Write(bytes.data(), bytes.size())) CannotWrite(target);
}

// Streams a source file into a block behind its length. A file that changed
// size since the manifest was read would break the length, so it stops the build.
void TBuild::WriteContent(TCompressedBlockWriter& writer, const TSourceFile& source, const std::string& field,
                          const fs::path& target) {
  // The length comes from the manifest, not from the bytes read, so the loop below must confirm
  // they agree. With an empty path, only the length is written.
  WriteLength(writer, source.size, target);
  if (source.path.empty()) return;
  auto in = TStdFileStream::Open(source.path.string(), "rb");
  if (!in) throw TManifestError(field, "cannot read " + source.path.string());
  uint64_t total = 0;
  for (;;) {
    const int64_t got = in->Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
    if (got < 0) throw TManifestError(field, "cannot read " + source.path.string());
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
    // Stops as soon as the file holds more than the declared size, without writing the excess. For
    // example, a size of 100 with a file now 150 bytes long gives total 150, then a break and the
    // exception below.
    if (total > source.size) break;
    if (!writer.Write(buffer_.data(), static_cast<size_t>(got))) CannotWrite(target);
  }
  if (total != source.size) throw TManifestError(field, "the file changed while the package was built");
}

void TBuild::WriteSetupData() {
  // The setup block begins right after the copied stub.
  result_.trailer.setupOffset = out_->Position();
  TCompressedBlockWriter writer(*out_, manifest_.compression.setup, manifest_.compression.lzma);
  const std::vector<uint8_t> record = record_.Serialize();
  // The record gets the same 4-byte length prefix as each item, the layout that ReadRecord reads
  // back.
  WriteLength(writer, record.size(), outputTemp_);
  if (!writer.Write(record.data(), record.size())) CannotWrite(outputTemp_);
  for (size_t i = 0; i < manifest_.items.size(); ++i)
    WriteContent(writer, manifest_.items[i].source, "items[" + std::to_string(i) + "].source", outputTemp_);
  // Finish returns the block's stored size, or a negative value on failure.
  result_.trailer.setupStoredSize = writer.Finish();
  if (result_.trailer.setupStoredSize < 0) CannotWrite(outputTemp_);
}

void TBuild::WriteSingleBlock() {
  result_.trailer.fileOffset = out_->Position();
  TCompressedBlockWriter writer(*out_, manifest_.compression.files, manifest_.compression.lzma);
  for (size_t i = 0; i < manifest_.fileSources.size(); ++i)
    WriteContent(writer, manifest_.fileSources[i], "files[" + std::to_string(i) + "].source", outputTemp_);
  result_.trailer.fileStoredSize = writer.Finish();
  if (result_.trailer.fileStoredSize < 0) CannotWrite(outputTemp_);
}

std::unique_ptr<TStream> TBuild::OpenDisk(int disk) {
  // The disk file name comes from the pattern and the disk number, placed in the installer's
  // folder.
  const fs::path final = output_.parent_path() / DiskFileName(record_.settings.Text(setting::DiskFilePattern), disk);
  diskTemp_ = pending_.Add(final);
  result_.diskFiles.push_back(final);
  return TStdFileStream::Open(diskTemp_.string(), "wb");
}

// Each file is a block of its own; the span cuts the blocks between the disks.
void TBuild::WritePerFileBlocks() {
  result_.trailer.fileOffset = out_->Position();
  // The span writes into out_ first and calls OpenDisk whenever it needs the next disk file.
  TDiskSpanWriter span(*out_, result_.trailer.fileOffset, manifest_.disks,
                       [this](int disk) { return OpenDisk(disk); });
  for (size_t i = 0; i < manifest_.fileSources.size(); ++i) {
    TCompressedBlockWriter writer(span, manifest_.compression.files, manifest_.compression.lzma);
    WriteContent(writer, manifest_.fileSources[i], "files[" + std::to_string(i) + "].source",
                 diskTemp_.empty() ? outputTemp_ : diskTemp_);
    const int64_t size = writer.Finish();
    if (size < 0) CannotWrite(diskTemp_.empty() ? outputTemp_ : diskTemp_);
    result_.blockSizes.push_back(size);
  }
  // Only the bytes left on the first disk count as stored file data in the installer. The lists
  // are written right after them, hence the seek.
  result_.trailer.fileStoredSize = span.FirstDiskBytes();
  const int64_t listStart = result_.trailer.fileOffset + result_.trailer.fileStoredSize;
  if (out_->Seek(listStart) != listStart) CannotWrite(outputTemp_);
}

void TBuild::WriteListsAndTrailer() {
  std::vector<uint8_t> bytes;
  // Eight bytes per block. In the single layout blockSizes stays empty, so no sizes are written.
  for (const int64_t size : result_.blockSizes) PutLE(bytes, static_cast<uint64_t>(size), 8);
  bytes.push_back(0);  // item 0, the setup record, has no kind of its own
  for (const auto& item : manifest_.items) bytes.push_back(item.kind);
  // The +1 counts the setup record as item 0, next to the manifest's items.
  result_.trailer.itemCount = static_cast<uint8_t>(manifest_.items.size() + 1);
  result_.trailer.blockSizeCount = static_cast<int64_t>(result_.blockSizes.size());
  const std::vector<uint8_t> trailer = EncodeTrailer(result_.trailer);
  bytes.insert(bytes.end(), trailer.begin(), trailer.end());
  if (out_->Write(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
    CannotWrite(outputTemp_);
}

void TBuild::CheckPositions() const {
  const TPackageTrailer& t = result_.trailer;
  // Checked after writing but before Commit, so a build that is too large leaves only .part files,
  // and those are removed. In the per-file layout only first-disk bytes count, so spreading files
  // over disks keeps the installer within range.
  if (t.setupOffset > kMaxPosition || t.fileOffset + t.fileStoredSize > kMaxPosition)
    throw TToolError(kExitUsage, "the installer would pass the 2 GiB its setup program can address; "
                                 "use the per-file layout with disks");
}

}  // namespace

// A temporary TBuild. Its pending files are removed on any exception, or renamed by Run on
// success.
TBuildResult BuildInstaller(const TManifest& manifest, const fs::path& stubPath, const fs::path& outputPath) {
  return TBuild(manifest, stubPath, outputPath).Run();
}

}  // namespace orv::tool
