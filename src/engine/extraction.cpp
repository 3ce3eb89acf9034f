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
#include "format/entry_records.h"
#include "engine/installed_files.h"
#include "format/setting_names.h"

namespace orv {

namespace {

// Content moves through one buffer of this size; the decoder writes into it.
constexpr size_t kCopyPiece = 8192;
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

TStepEnd Damaged(TExtraction& extraction, std::string what) {
  extraction.damage = std::move(what);
  return TStepEnd::Damaged;
}

// TSource is the block reader itself or the thread decoding ahead of it.
template <typename TSource>
TStepEnd ReaderDamaged(TExtraction& extraction, const TSource& reader) {
  return Damaged(extraction, std::string("file data: ") + BlockErrorName(reader.Error()) + " near offset " +
                        std::to_string(reader.ChunkOffset()));
}

// The user cancelled the run from the installing page.
TStepEnd UserCancelled(TExtraction& extraction, std::string where) {
  extraction.stopped = "cancelled by the user " + std::move(where);
  return TStepEnd::Cancelled;
}

TStepEnd DiskEnd(TExtraction& extraction, TDiskResult result) {
  if (result == TDiskResult::Cancelled) return TStepEnd::Cancelled;
  return Damaged(extraction, "a disk ends before the file data it should hold");
}

// Reads one file's record (its length, then its bytes) and hands the bytes to
// the writer, or drops them when there is none. A writer that failed takes no
// more, but the record is still read to its end, so that the following files
// stay in step. A large file keeps the window responsive while it is copied,
// and a cancel from the window stops the copy at once.
template <typename TSource>
TCopied CopyRecord(TExtraction& extraction, TSource& reader, TTargetWriter* writer) {
  uint8_t lengthBytes[4];
  if (!reader.Read(lengthBytes, sizeof lengthBytes)) return TCopied::Damaged;
  int64_t left = RecordLength(lengthBytes);
  std::vector<uint8_t>& buffer = extraction.buffer;
  while (left > 0) {
    const size_t piece = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    if (!reader.Read(buffer.data(), piece)) return TCopied::Damaged;
    if (writer) writer->Write(buffer.data(), piece);
    left -= static_cast<int64_t>(piece);
    extraction.progress.KeepResponsive();
    if (extraction.progress.CancelRequested()) return TCopied::Cancelled;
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

TFileJob PlanFile(TExtraction& extraction, int32_t index) {
  TRunContext& state = extraction.state;
  TFileJob job{index, ReadFileEntry(state.record.lists[kSectionFiles], index), {}, {}, os::kNoAttributes};
  job.target = ExpandMacros(state, job.entry.target);
  job.decision = DecideReplace(state.os.files, job.target, job.entry.mode, job.entry.time, job.existing);
  return job;
}

std::string BetweenFiles(int32_t done, int32_t count) {
  return "after " + std::to_string(done) + " of " + std::to_string(count) + " files";
}

// A target that names no file (empty, or a folder path) cannot be written;
// it counts as a failed file.
bool NamesAFile(const std::string& target) { return !target.empty() && target.back() != '\\'; }

// One line of the install log about the job's file.
template <typename... TRest>
void LogFile(TExtraction& extraction, const TFileJob& job, const TRest&... rest) {
  extraction.state.log.Write("file ", job.index + 1, " ", Quoted(job.target), ": ", rest...);
}

void LogKept(TExtraction& extraction, const TFileJob& job) { LogFile(extraction, job, Describe(job.decision)); }

void LogWritten(TExtraction& extraction, const TFileJob& job, TWriteOutcome outcome) {
  if (outcome != TWriteOutcome::Installed) ++extraction.failures;
  LogFile(extraction, job, Describe(job.decision), ", ", Describe(outcome));
}

void LogNoName(TExtraction& extraction, const TFileJob& job) {
  ++extraction.failures;
  LogFile(extraction, job, "FAILED: the target names no file");
}

// The work folder could not take the file's block (a full disk): the file
// fails, the disks stay in step.
void LogNotGathered(TExtraction& extraction, const TFileJob& job) {
  ++extraction.failures;
  LogFile(extraction, job, Describe(job.decision), ", FAILED: its data could not be gathered in the work folder");
}

// The target's folder, then the status line with the file's name. Files
// come folder by folder, so a folder just made is not looked for again.
void AnnounceFile(TExtraction& extraction, const std::string& target) {
  const std::string folder = os::FolderOf(target);
  if (folder != extraction.lastFolder)
    extraction.lastFolder = os::CreateFolders(extraction.state.os.files, folder) ? folder : std::string();
  extraction.progress.ShowStatusSoon(extraction.state.Message(kFileMessage) + os::FileNameOf(target));
}

// Writes the record the reader is at to the job's target; Damaged leaves the
// target as it was.
template <typename TSource>
TStepEnd WriteContent(TExtraction& extraction, TSource& reader, const TFileJob& job) {
  TTargetWriter writer(extraction.state.os.files, job.target);
  writer.Begin(job.entry.attributes);
  const TCopied copied = CopyRecord(extraction, reader, &writer);
  if (copied != TCopied::Whole) {
    writer.Abandon();
    if (copied == TCopied::Cancelled) return UserCancelled(extraction, "while writing " + Quoted(job.target));
    return ReaderDamaged(extraction, reader);
  }
  const TWriteOutcome outcome = writer.Finish(job.entry.time, job.existing);
  if (InPlace(outcome) && job.entry.uninstall) extraction.installed.Add(job.target);
  LogWritten(extraction, job, outcome);
  return TStepEnd::Finished;
}

TStepEnd ExtractFromSingleBlock(TExtraction& extraction, TStream& setupFile, int32_t count) {
  setupFile.Seek(extraction.state.package.trailer.fileOffset);
  TReadAhead source(setupFile);
  TCompressedBlockReader block(source);
  if (!block.Ready()) return ReaderDamaged(extraction, block);
  TDecodeAhead reader(block, count);
  for (int32_t i = 0; i < count; ++i) {
    if (extraction.progress.CancelRequested()) return UserCancelled(extraction, BetweenFiles(i, count));
    const TFileJob job = PlanFile(extraction, i);
    if (!Writes(job.decision) || !NamesAFile(job.target)) {
      const TCopied skipped = CopyRecord(extraction, reader, nullptr);
      if (skipped == TCopied::Damaged) return ReaderDamaged(extraction, reader);
      if (skipped == TCopied::Cancelled) return UserCancelled(extraction, BetweenFiles(i, count));
      NamesAFile(job.target) ? LogKept(extraction, job) : LogNoName(extraction, job);
      continue;
    }
    AnnounceFile(extraction, job.target);
    const TStepEnd end = WriteContent(extraction, reader, job);
    if (end != TStepEnd::Finished) return end;
    extraction.progress.Step();
  }
  return TStepEnd::Finished;
}

// Gathers the file's block from the disks into the work folder's block file
// and writes the file from there, reading the block back through the handle
// it was written with: nobody can change the file in between.
TStepEnd ExtractFileBlock(TExtraction& extraction, TDiskSet& disks, uint32_t blockSize, const TFileJob& job) {
  TWorkFolder& workFolder = extraction.state.workFolder;
  std::unique_ptr<TStream> block = workFolder.CreateCompFile();
  TDiskResult gathered = TDiskResult::NotStored;
  if (block) {
    gathered = disks.Gather(blockSize, *block);
  } else {
    gathered = disks.Skip(blockSize);
    if (gathered == TDiskResult::Done) gathered = TDiskResult::NotStored;
  }
  TStepEnd end = TStepEnd::Finished;
  if (gathered == TDiskResult::NotStored) {
    LogNotGathered(extraction, job);
  } else if (gathered != TDiskResult::Done) {
    end = DiskEnd(extraction, gathered);
  } else if (block->Seek(0) != 0) {
    end = Damaged(extraction, "the block file in the work folder cannot be read");
  } else {
    TReadAhead source(*block);
    TCompressedBlockReader reader(source);
    end = reader.Ready() ? WriteContent(extraction, reader, job) : ReaderDamaged(extraction, reader);
  }
  if (block) {
    block.reset();
    workFolder.RemoveCompFile();
  }
  return end;
}

TStepEnd ExtractFromFileBlocks(TExtraction& extraction, TStream& setupFile, int32_t count) {
  const auto& sizes = extraction.state.package.blockSizes;
  if (static_cast<int64_t>(sizes.size()) < count)
    return Damaged(extraction, "the block size list is shorter than the file list");
  TDiskSet disks(extraction.state, setupFile, extraction.owner);
  for (int32_t i = 0; i < count; ++i) {
    if (extraction.progress.CancelRequested()) return UserCancelled(extraction, BetweenFiles(i, count));
    const TFileJob job = PlanFile(extraction, i);
    // Only the low 32 bits of a block size count.
    const auto blockSize = static_cast<uint32_t>(sizes[static_cast<size_t>(i)]);
    if (!Writes(job.decision) || !NamesAFile(job.target)) {
      const TDiskResult skipped = disks.Skip(blockSize);
      if (skipped != TDiskResult::Done) return DiskEnd(extraction, skipped);
      NamesAFile(job.target) ? LogKept(extraction, job) : LogNoName(extraction, job);
    } else {
      AnnounceFile(extraction, job.target);
      const TStepEnd end = ExtractFileBlock(extraction, disks, blockSize, job);
      if (end != TStepEnd::Finished) return end;
    }
    extraction.progress.Step();
  }
  return TStepEnd::Finished;
}

TStepEnd ExtractAll(TExtraction& extraction) {
  const int32_t count = HeldEntries(extraction.state.record.lists[kSectionFiles]);
  if (count == 0) return TStepEnd::Finished;
  TStream* setupFile = extraction.state.ProgramFile();
  if (!setupFile) return Damaged(extraction, "the setup program's own file cannot be opened");
  if (extraction.state.record.settings.Flag(setting::SingleBlock))
    return ExtractFromSingleBlock(extraction, *setupFile, count);
  return ExtractFromFileBlocks(extraction, *setupFile, count);
}

}  // namespace

TExtractionResult ExtractFiles(TRunContext& state, TProgress& progress, TInstalledFiles& installed,
                               os::TWindow owner) {
  progress.ShowStatusNow(state.Message(kExtractingMessage));
  TExtraction extraction(state, progress, installed, owner);
  const TStepEnd end = ExtractAll(extraction);
  if (end == TStepEnd::Damaged) state.log.Write("extraction stopped: ", extraction.damage);
  if (end == TStepEnd::Cancelled) state.log.Write("extraction stopped: ", extraction.stopped);
  if (end == TStepEnd::Finished) state.log.Write("extraction: ", extraction.failures, " files failed");
  return {end, extraction.failures};
}

}  // namespace orv
