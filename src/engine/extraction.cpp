#include "engine/extraction.h"

#include <algorithm>
#include <vector>

#include "engine/decode_ahead.h"
#include "engine/disk_set.h"
#include "engine/file_entry.h"
#include "engine/macros.h"
#include "engine/progress.h"
#include "engine/read_ahead.h"
#include "engine/target_writer.h"
#include "format/block_reader.h"
#include "engine/run_context.h"
#include "format/entries.h"
#include "engine/installed_files.h"

namespace orv {

namespace {

// Content moves through one buffer of this size; the decoder writes into it.
constexpr size_t kCopyPiece = 8192;
constexpr int kSingleBlock = 34;
constexpr int kExtractingMessage = 51;
constexpr int kFileMessage = 35;


struct TExtraction {
  TExtraction(TRunContext& s, TProgress& p, TInstalledFiles& i, os::TWindow o)
      : state(s), progress(p), installed(i), owner(o), buffer(kCopyPiece) {}
  TRunContext& state;
  TProgress& progress;
  TInstalledFiles& installed;
  os::TWindow owner;
  std::vector<uint8_t> buffer;
  int failures = 0;
  std::string damage;      // what was found damaged, for the log
  std::string stopped = "the insert-disk prompt was cancelled";  // why a cancel stopped it, for the log
  std::string lastFolder;  // the folder of the last file written
};

// How copying one file's record ended.
enum class TCopied { Whole, Damaged, Cancelled };

TStepEnd Damaged(TExtraction& x, std::string what) {
  x.damage = std::move(what);
  return TStepEnd::Damaged;
}

// TSource is the block reader itself or the thread decoding ahead of it.
template <typename TSource>
TStepEnd ReaderDamaged(TExtraction& x, const TSource& reader) {
  return Damaged(x, std::string("file data: ") + BlockErrorName(reader.Error()) + " near offset " +
                        std::to_string(reader.ChunkOffset()));
}

// The user cancelled the run from the installing page.
TStepEnd UserCancelled(TExtraction& x, std::string where) {
  x.stopped = "cancelled by the user " + std::move(where);
  return TStepEnd::Cancelled;
}

TStepEnd DiskEnd(TExtraction& x, TDiskResult result) {
  if (result == TDiskResult::Cancelled) return TStepEnd::Cancelled;
  return Damaged(x, "a disk ends before the file data it should hold");
}

// Reads one file's record (its length, then its bytes) and hands the bytes to
// the writer, or drops them when there is none. A writer that failed takes no
// more, but the record is still read to its end, so that the following files
// stay in step. A large file keeps the window responsive while it is copied,
// and a cancel from the window stops the copy at once.
template <typename TSource>
TCopied CopyRecord(TExtraction& x, TSource& reader, TTargetWriter* writer) {
  uint8_t lengthBytes[4];
  if (!reader.Read(lengthBytes, sizeof lengthBytes)) return TCopied::Damaged;
  int64_t left = RecordLength(lengthBytes);
  std::vector<uint8_t>& buffer = x.buffer;
  while (left > 0) {
    const size_t piece = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    if (!reader.Read(buffer.data(), piece)) return TCopied::Damaged;
    if (writer) writer->Write(buffer.data(), piece);
    left -= static_cast<int64_t>(piece);
    x.progress.KeepResponsive();
    if (x.progress.CancelRequested()) return TCopied::Cancelled;
  }
  return TCopied::Whole;
}

struct TFileJob {
  int32_t index;
  TFileEntry entry;
  std::string target;  // expanded
  TReplaceDecision decision;
  uint32_t existing;   // the target's attributes before, or none
};

TFileJob PlanFile(TExtraction& x, int32_t index) {
  TFileJob job{index, ReadFileEntry(x.state.record.lists[kSectionFiles], index), {}, {}, os::kNoAttributes};
  job.target = ExpandMacros(x.state, job.entry.target);
  job.decision = DecideReplace(x.state.os.files, job.target, job.entry.mode, job.entry.time, job.existing);
  return job;
}

std::string BetweenFiles(int32_t done, int32_t count) {
  return "after " + std::to_string(done) + " of " + std::to_string(count) + " files";
}

// A target that names no file (empty, or a folder path) cannot be written;
// it counts as a failed file.
bool NamesAFile(const std::string& target) { return !target.empty() && target.back() != '\\'; }

void LogKept(TExtraction& x, const TFileJob& job) {
  x.state.log.Write("file ", job.index + 1, " ", Quoted(job.target), ": ", Describe(job.decision));
}

void LogWritten(TExtraction& x, const TFileJob& job, TWriteOutcome outcome) {
  if (outcome != TWriteOutcome::Installed) ++x.failures;
  x.state.log.Write("file ", job.index + 1, " ", Quoted(job.target), ": ", Describe(job.decision), ", ",
                    Describe(outcome));
}

void LogNoName(TExtraction& x, const TFileJob& job) {
  ++x.failures;
  x.state.log.Write("file ", job.index + 1, " ", Quoted(job.target), ": FAILED: the target names no file");
}

// The work folder could not take the file's block (a full disk): the file
// fails, the disks stay in step.
void LogNotGathered(TExtraction& x, const TFileJob& job) {
  ++x.failures;
  x.state.log.Write("file ", job.index + 1, " ", Quoted(job.target), ": ", Describe(job.decision),
                    ", FAILED: its data could not be gathered in the work folder");
}

// The target's folder, then the status line with the file's name. Files
// come folder by folder, so a folder just made is not looked for again.
void AnnounceFile(TExtraction& x, const std::string& target) {
  const std::string folder = os::FolderOf(target);
  if (folder != x.lastFolder) x.lastFolder = os::CreateFolders(x.state.os.files, folder) ? folder : std::string();
  x.progress.ShowStatusSoon(x.state.Message(kFileMessage) + os::FileNameOf(target));
}

// Writes the record the reader is at to the job's target; Damaged leaves the
// target as it was.
template <typename TSource>
TStepEnd WriteContent(TExtraction& x, TSource& reader, const TFileJob& job) {
  TTargetWriter writer(x.state.os.files, job.target);
  writer.Begin(job.entry.attributes);
  const TCopied copied = CopyRecord(x, reader, &writer);
  if (copied != TCopied::Whole) {
    writer.Abandon();
    if (copied == TCopied::Cancelled) return UserCancelled(x, "while writing " + Quoted(job.target));
    return ReaderDamaged(x, reader);
  }
  const TWriteOutcome outcome = writer.Finish(job.entry.time, job.existing);
  if (InPlace(outcome) && job.entry.uninstall) x.installed.Add(job.target);
  LogWritten(x, job, outcome);
  return TStepEnd::Finished;
}

TStepEnd ExtractFromSingleBlock(TExtraction& x, TStream& setupFile, int32_t count) {
  setupFile.Seek(x.state.package.trailer.fileOffset);
  TReadAhead source(setupFile);
  TCompressedBlockReader block(source);
  if (!block.Ready()) return ReaderDamaged(x, block);
  TDecodeAhead reader(block, count);
  for (int32_t i = 0; i < count; ++i) {
    if (x.progress.CancelRequested()) return UserCancelled(x, BetweenFiles(i, count));
    const TFileJob job = PlanFile(x, i);
    if (!Writes(job.decision) || !NamesAFile(job.target)) {
      const TCopied skipped = CopyRecord(x, reader, nullptr);
      if (skipped == TCopied::Damaged) return ReaderDamaged(x, reader);
      if (skipped == TCopied::Cancelled) return UserCancelled(x, BetweenFiles(i, count));
      NamesAFile(job.target) ? LogKept(x, job) : LogNoName(x, job);
      continue;
    }
    AnnounceFile(x, job.target);
    const TStepEnd end = WriteContent(x, reader, job);
    if (end != TStepEnd::Finished) return end;
    x.progress.Step();
  }
  return TStepEnd::Finished;
}

// Gathers the file's block from the disks into the work folder's block file
// and writes the file from there.
TStepEnd ExtractFileBlock(TExtraction& x, TDiskSet& disks, uint32_t blockSize, const TFileJob& job) {
  os::TFileSystem& files = x.state.os.files;
  const std::string blockFile = x.state.workFolder.CompFile();
  files.DeleteFile(blockFile);
  TDiskResult gathered = TDiskResult::NotStored;
  {
    auto blockStream = files.Open(blockFile, os::TOpenMode::Create);
    if (blockStream) {
      gathered = disks.Gather(blockSize, *blockStream);
    } else {
      gathered = disks.Skip(blockSize);
      if (gathered == TDiskResult::Done) gathered = TDiskResult::NotStored;
    }
  }
  if (gathered == TDiskResult::NotStored) {
    files.DeleteFile(blockFile);
    LogNotGathered(x, job);
    return TStepEnd::Finished;
  }
  if (gathered != TDiskResult::Done) return DiskEnd(x, gathered);
  TStepEnd end = TStepEnd::Finished;
  {
    auto block = files.Open(blockFile, os::TOpenMode::Read);
    if (!block) return Damaged(x, "the block file in the work folder cannot be read");
    TReadAhead source(*block);
    TCompressedBlockReader reader(source);
    end = reader.Ready() ? WriteContent(x, reader, job) : ReaderDamaged(x, reader);
  }
  files.DeleteFile(blockFile);
  return end;
}

TStepEnd ExtractFromFileBlocks(TExtraction& x, std::unique_ptr<TStream> setupFile, int32_t count) {
  const auto& sizes = x.state.package.blockSizes;
  if (static_cast<int64_t>(sizes.size()) < count)
    return Damaged(x, "the block size list is shorter than the file list");
  TDiskSet disks(x.state, std::move(setupFile), x.owner);
  for (int32_t i = 0; i < count; ++i) {
    if (x.progress.CancelRequested()) return UserCancelled(x, BetweenFiles(i, count));
    const TFileJob job = PlanFile(x, i);
    // Only the low 32 bits of a block size count.
    const auto blockSize = static_cast<uint32_t>(sizes[static_cast<size_t>(i)]);
    if (!Writes(job.decision) || !NamesAFile(job.target)) {
      const TDiskResult skipped = disks.Skip(blockSize);
      if (skipped != TDiskResult::Done) return DiskEnd(x, skipped);
      NamesAFile(job.target) ? LogKept(x, job) : LogNoName(x, job);
    } else {
      AnnounceFile(x, job.target);
      const TStepEnd end = ExtractFileBlock(x, disks, blockSize, job);
      if (end != TStepEnd::Finished) return end;
    }
    x.progress.Step();
  }
  return TStepEnd::Finished;
}

TStepEnd ExtractAll(TExtraction& x) {
  const int32_t count = HeldEntries(x.state.record.lists[kSectionFiles]);
  if (count == 0) return TStepEnd::Finished;
  auto setupFile = x.state.os.files.Open(x.state.os.files.ModulePath(), os::TOpenMode::Read);
  if (!setupFile) return Damaged(x, "the setup program's own file cannot be opened");
  if (x.state.record.settings.Flag(kSingleBlock)) return ExtractFromSingleBlock(x, *setupFile, count);
  return ExtractFromFileBlocks(x, std::move(setupFile), count);
}

}  // namespace

TExtractionResult ExtractFiles(TRunContext& state, TProgress& progress, TInstalledFiles& installed,
                               os::TWindow owner) {
  progress.ShowStatusNow(state.Message(kExtractingMessage));
  TExtraction x(state, progress, installed, owner);
  const TStepEnd end = ExtractAll(x);
  if (end == TStepEnd::Damaged) state.log.Write("extraction stopped: ", x.damage);
  if (end == TStepEnd::Cancelled) state.log.Write("extraction stopped: ", x.stopped);
  if (end == TStepEnd::Finished) state.log.Write("extraction: ", x.failures, " files failed");
  return {end, x.failures};
}

}  // namespace orv
