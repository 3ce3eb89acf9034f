/*
 * Opens an installer file, reads its package, and decodes the setup record from item 0. It notes
 * whether the record held fewer texts than its section counts ask for, and whether texts were left
 * over after it. OpenFileSpan then builds one reader over the per-file blocks. That reader starts
 * at the trailer's file offset inside the installer and runs on into numbered disk files in the
 * installer's folder until their sizes cover the summed block sizes of all files. BlockSize and
 * FileDataNeeded read block sizes the same way, so the needed total and each block's size agree.
 */
#include "installer.h"

#include "errors.h"
#include "format/setting_names.h"

namespace orv::tool {

namespace {

namespace fs = std::filesystem;

// With no items there is no record to read, so recordComplete stays true and recordHasRest stays
// false, as the struct initialises them.
void ReadRecord(TInstaller& installer) {
  if (installer.package.items.empty()) return;
  TRecordReader reader(installer.package.items[0].data);
  installer.record.ReadAll(reader);
  // Any bytes left unread after ReadAll count as texts following the last message.
  installer.recordHasRest = !reader.AtEnd();
  // Each list needs Count entries of Stride texts. For example, Count 3 with Stride 5 needs 15
  // texts, so holding 14 clears recordComplete. Widening to int64_t keeps the product from
  // overflowing.
  for (int s = 0; s < kSectionCount; ++s) {
    const auto& list = installer.record.lists[static_cast<size_t>(s)];
    if (static_cast<int64_t>(list.Texts().size()) < int64_t{list.Count()} * list.Stride())
      installer.recordComplete = false;
  }
}

// Sums the stored sizes of the first FileCount blocks. The second bound stops at the end of the
// size list when the record counts more files than there are block entries.
int64_t FileDataNeeded(const TInstaller& installer) {
  int64_t needed = 0;
  const auto files = static_cast<size_t>(installer.FileCount());
  for (size_t i = 0; i < files && i < installer.package.blockSizes.size(); ++i)
    needed += BlockSize(installer.package, i);
  return needed;
}

}  // namespace

// ReadRecord runs even when a tolerated block error was left in readResult, so the caller gets the
// record together with that error.
TInstaller OpenInstaller(const fs::path& path, bool tolerateBadBlock) {
  TInstaller installer;
  installer.path = path;
  installer.file = TStdFileStream::Open(path.string(), "rb");
  if (!installer.file) throw TToolError(kExitUsage, "cannot open " + path.string());
  installer.readResult = ReadPackage(*installer.file, installer.package);
  const TPackageError error = installer.readResult.error;
  // Only these two errors count as a failed block; any other error throws even with
  // tolerateBadBlock set.
  const bool blockFailed = error == TPackageError::BadBlock || error == TPackageError::ItemPastEnd;
  if (error != TPackageError::None && !(tolerateBadBlock && blockFailed))
    throw Damaged(path.string() + ": " + installer.readResult.Describe());
  ReadRecord(installer);
  return installer;
}

int64_t BlockSize(const TPackage& package, size_t block) {
  // Going through uint32_t keeps only the low 32 bits as an unsigned value, so the result always
  // lies in 0..4294967295 whatever the entry's upper bits hold.
  return static_cast<int64_t>(static_cast<uint32_t>(package.blockSizes.at(block)));
}

// Disk files continue the sequence from their first byte to their end, as the
// setup program gathers them.
std::unique_ptr<TDiskSpanReader> OpenFileSpan(const TInstaller& installer) {
  const TPackageTrailer& trailer = installer.package.trailer;
  std::vector<TDiskPart> parts;
  // Disk 1 is the installer itself: its part starts at the trailer's file offset and holds
  // fileStoredSize bytes.
  parts.push_back({installer.path.filename().string(), installer.file, trailer.fileOffset, trailer.fileStoredSize});
  const int64_t needed = FileDataNeeded(installer);
  const std::string& pattern = installer.record.settings.Text(setting::DiskFilePattern);
  int64_t have = trailer.fileStoredSize;
  // Disk numbers start at 2. For example, with needed 900 and disk 1 holding 500, disk 2 of 600
  // bytes raises have to 1100 and the loop stops. When disk 1 already covers needed, no disk file
  // is opened.
  for (int disk = 2; have < needed; ++disk) {
    const fs::path diskPath = installer.path.parent_path() / DiskFileName(pattern, disk);
    std::shared_ptr<TStream> stream = TStdFileStream::Open(diskPath.string(), "rb");
    if (!stream)
      throw Damaged("disk " + std::to_string(disk) + " is missing: " + diskPath.string() + " (the file blocks need " +
                    std::to_string(needed - have) + " more bytes)");
    const int64_t size = stream->Size();
    // Rejecting an empty file stops the loop from adding zero and opening disk after disk without
    // progress.
    if (size <= 0) throw Damaged("disk " + std::to_string(disk) + " is empty: " + diskPath.string());
    parts.push_back({diskPath.filename().string(), stream, 0, size});
    have += size;
  }
  return std::make_unique<TDiskSpanReader>(std::move(parts));
}

}  // namespace orv::tool
