/*
 * Writes a target through a temporary file beside it. Begin creates the temporary with the wanted
 * attributes. Write collects content in pending_ and hands it on in 256 KiB pieces. Finish
 * flushes, sets the times, moves the temporary over the target and sets the attributes a new file
 * could not take. Calls go Begin, any number of Writes, then Finish. Abandon, which the destructor
 * also runs, deletes the temporary unless Finish has cleared its path after the move.
 */
#include "engine/target_writer.h"

#include "engine/temporary_beside.h"

namespace orv {

namespace {

// Content is handed to the file in pieces of this size.
constexpr size_t kWritePiece = 256 * 1024;

// A new file carries the archive bit and whatever else it was created with;
// other wishes (no archive bit, bits a new file cannot take) need setting.
bool GivenAtCreation(uint32_t attributes) {
  constexpr uint32_t kCreatable =
      os::kAttributeReadOnly | os::kAttributeHidden | os::kAttributeSystem | os::kAttributeArchive;
  // True only when the archive bit is present and no bit lies outside the four creatable ones:
  // read-only plus archive gives true, while 0 gives false and needs a later SetAttributes.
  return (attributes & os::kAttributeArchive) && (attributes & ~kCreatable) == 0;
}

}  // namespace

bool InPlace(TWriteOutcome outcome) {
  // The two "written, but" outcomes count as well, since both are returned only after the move.
  return outcome == TWriteOutcome::Installed || outcome == TWriteOutcome::TimesNotSet ||
         outcome == TWriteOutcome::AttributesNotSet;
}

const char* Describe(TWriteOutcome outcome) {
  switch (outcome) {
    case TWriteOutcome::Installed: return "written";
    case TWriteOutcome::NotCreated: return "FAILED: the file could not be created";
    case TWriteOutcome::NotWritten: return "FAILED: the file could not be written";
    case TWriteOutcome::NotReplaced: return "FAILED: the existing file could not be replaced";
    case TWriteOutcome::TimesNotSet: return "FAILED: written, but its times could not be set";
    case TWriteOutcome::AttributesNotSet: return "FAILED: written, but its attributes could not be set";
  }
  return "";
}

bool TTargetWriter::Begin(uint32_t attributes) {
  stream_ = CreateTemporaryBeside(files_, os::FolderOf(target_), attributes, temporary_);
  attributes_ = attributes;
  return stream_ != nullptr;
}

void TTargetWriter::Write(const void* data, size_t size) {
  if (failed_ || !stream_ || size == 0) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  pending_.insert(pending_.end(), bytes, bytes + size);
  if (pending_.size() >= kWritePiece) Flush();
}

void TTargetWriter::Flush() {
  if (!failed_ && stream_ && !pending_.empty()) {
    const auto count = static_cast<int64_t>(pending_.size());
    if (stream_->Write(pending_.data(), count) != count) failed_ = true;
  }
  pending_.clear();
}

TWriteOutcome TTargetWriter::Finish(os::TFileTime time, uint32_t existing) {
  if (!stream_) return TWriteOutcome::NotCreated;
  Flush();
  // Times are set on the still-open temporary before the move, and only when writing succeeded;
  // failing here changes the outcome but does not stop the replacement.
  const bool timesSet = !failed_ && stream_->SetTimes(time, time, time);
  if (failed_) {
    Abandon();
    return TWriteOutcome::NotWritten;
  }
  if (!ReplaceTarget(existing)) {
    Abandon();
    return TWriteOutcome::NotReplaced;
  }
  // The temporary is now the target; clearing its path keeps the destructor's Abandon from
  // deleting anything.
  temporary_.clear();
  if (!GivenAtCreation(attributes_) && !files_.SetAttributes(target_, attributes_))
    return TWriteOutcome::AttributesNotSet;
  return timesSet ? TWriteOutcome::Installed : TWriteOutcome::TimesNotSet;
}

bool TTargetWriter::ReplaceTarget(uint32_t existing) {
  // Only an existing plain file counts as read-only; a folder or a missing target never has its
  // attributes touched.
  const bool readOnly = existing != os::kNoAttributes && !(existing & os::kAttributeDirectory) &&
                        (existing & os::kAttributeReadOnly);
  if (existing != os::kNoAttributes) stream_->FlushToDisk();
  if (readOnly) files_.SetAttributes(target_, existing & ~os::kAttributeReadOnly);
  // The open stream is tried first; if it cannot move, it is closed and the move is retried by
  // path.
  bool moved = stream_->MoveOver(target_);
  stream_.reset();
  if (!moved) moved = files_.MoveReplace(temporary_, target_);
  if (moved) return true;
  if (readOnly) files_.SetAttributes(target_, existing);
  return false;
}

void TTargetWriter::Abandon() {
  pending_.clear();
  stream_.reset();
  if (temporary_.empty()) return;
  // A temporary file made read-only cannot be deleted as it is.
  if (attributes_ & os::kAttributeReadOnly) files_.SetAttributes(temporary_, os::kAttributeArchive);
  files_.DeleteFile(temporary_);
  temporary_.clear();
}

}  // namespace orv
