/*
 * Writes a file under a temporary name in its target's folder and moves it over the target only
 * when the writing is done. Begin picks a free temporary name. Write appends and remembers the
 * first failure. Finish closes the stream, sets the times, replaces the target and sets the
 * attributes, mapping each failure to a TWriteOutcome. Abandon deletes the temporary file when the
 * writing or the replacement fails.
 */
#include "install/target_writer.h"

namespace orv {

namespace {

// Names tried for the temporary file before giving up: leftovers of an
// installation that was killed may hold the first few.
constexpr int kTemporaryNames = 16;

std::string TemporaryName(const std::string& folder, int attempt) {
  // The folder text is joined directly to the name, with no separator added, so attempt 0 gives
  // the folder followed by "~setup0.tmp".
  return folder + "~setup" + std::to_string(attempt) + ".tmp";
}

}  // namespace

bool InPlace(TWriteOutcome outcome) {
  // These outcomes mean the new file is at the target, even when its times or attributes could not
  // be set.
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

bool TTargetWriter::Begin() {
  const std::string folder = os::FolderOf(target_);
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    const std::string candidate = TemporaryName(folder, attempt);
    // A name held by a file or a folder is skipped; once every one of the kTemporaryNames names is
    // taken, Begin fails.
    if (files_.FileExists(candidate) || files_.FolderExists(candidate)) continue;
    stream_ = files_.Open(candidate, os::TOpenMode::Create);
    // A free name that cannot be created ends the search at once instead of trying the next.
    if (!stream_) return false;
    temporary_ = candidate;
    return true;
  }
  return false;
}

void TTargetWriter::Write(const void* data, size_t size) {
  // After the first failed write, later data is dropped, and Finish reports NotWritten.
  if (failed_ || !stream_ || size == 0) return;
  const auto count = static_cast<int64_t>(size);
  if (stream_->Write(data, count) != count) failed_ = true;
}

TWriteOutcome TTargetWriter::Finish(os::TFileTime time, uint32_t attributes) {
  if (!stream_) return TWriteOutcome::NotCreated;
  stream_.reset();
  if (failed_) {
    Abandon();
    return TWriteOutcome::NotWritten;
  }
  // Times are set on the temporary file before the move; failing to set them is reported only if
  // the replacement succeeds.
  const bool timesSet = files_.SetFileTimes(temporary_, time, time, time);
  if (!ReplaceTarget()) {
    Abandon();
    return TWriteOutcome::NotReplaced;
  }
  // Clearing the name keeps a later Abandon from deleting the installed file.
  temporary_.clear();
  if (!files_.SetAttributes(target_, attributes)) return TWriteOutcome::AttributesNotSet;
  return timesSet ? TWriteOutcome::Installed : TWriteOutcome::TimesNotSet;
}

bool TTargetWriter::ReplaceTarget() {
  const uint32_t old = files_.Attributes(target_);
  // Only an existing target that is not a folder and is read-only has that flag cleared for the
  // move, and it gets the flag back if the move fails.
  const bool readOnly = old != os::kNoAttributes && !(old & os::kAttributeDirectory) &&
                        (old & os::kAttributeReadOnly);
  if (readOnly) files_.SetAttributes(target_, old & ~os::kAttributeReadOnly);
  if (files_.MoveReplace(temporary_, target_)) return true;
  if (readOnly) files_.SetAttributes(target_, old);
  return false;
}

void TTargetWriter::Abandon() {
  stream_.reset();
  if (!temporary_.empty()) files_.DeleteFile(temporary_);
  temporary_.clear();
}

}  // namespace orv
