#include "engine/disk_set.h"

#include <algorithm>
#include <vector>

#include "engine/macros.h"
#include "base/stream_copy.h"
#include "engine/run_context.h"
#include "format/setting_names.h"

namespace orv {

namespace {

constexpr int kInsertDiskMessage = 47;
constexpr int kCancelledMessage = 59;
constexpr const char* kDiskPlaceholder = "@$&%19";

}  // namespace

std::string DiskFileName(const std::string& pattern, int disk) {
  std::string name = pattern;
  const size_t at = name.find(kDiskPlaceholder);
  if (at != std::string::npos) name.replace(at, std::char_traits<char>::length(kDiskPlaceholder), std::to_string(disk));
  return name;
}

TDiskSet::TDiskSet(TRunContext& state, TStream& setupFile, os::TWindow owner)
    : state_(state), disk_(&setupFile), owner_(owner) {
  const TPackageTrailer& trailer = state.package.trailer;
  firstDiskEnd_ = trailer.fileOffset + trailer.fileStoredSize;
  disk_->Seek(trailer.fileOffset);
}

int64_t TDiskSet::Available() {
  const int64_t end = number_ == 1 ? firstDiskEnd_ : disk_->Size();
  return std::max<int64_t>(0, end - disk_->Position());
}

TDiskResult TDiskSet::Gather(uint32_t size, TStream& destination) {
  std::vector<uint8_t> piece;
  int64_t left = size;
  bool stored = true;
  for (;;) {
    const int64_t available = std::min(left, Available());
    if (available > 0) {
      if (!CopyPiece(available, destination, piece, stored)) return TDiskResult::Damaged;
      left -= available;
    }
    if (left == 0) return stored ? TDiskResult::Done : TDiskResult::NotStored;
    const TDiskResult next = NextDisk();
    if (next != TDiskResult::Done) return next;
  }
}

// Moves count bytes of the current disk on, in pieces with pending messages
// let through after each; once the destination fails, the rest is passed
// over so that the disks stay in step. False when the disk gives less.
bool TDiskSet::CopyPiece(int64_t count, TStream& destination, std::vector<uint8_t>& piece, bool& stored) {
  while (count > 0) {
    const int64_t n = std::min(count, kStreamCopyPiece);
    if (!stored) {
      if (disk_->Seek(disk_->Position() + n) < 0) return false;
    } else {
      piece.resize(static_cast<size_t>(n));
      if (disk_->Read(piece.data(), n) != n) return false;
      stored = destination.Write(piece.data(), n) == n;
    }
    count -= n;
    state_.os.process.PumpMessages();
  }
  return true;
}

TDiskResult TDiskSet::Skip(uint32_t size) {
  int64_t left = size;
  for (;;) {
    const int64_t piece = std::min(left, Available());
    if (piece > 0 && disk_->Seek(disk_->Position() + piece) < 0) return TDiskResult::Damaged;
    left -= piece;
    if (left == 0) return TDiskResult::Done;
    const TDiskResult next = NextDisk();
    if (next != TDiskResult::Done) return next;
  }
}

TDiskResult TDiskSet::NextDisk() {
  disk_ = nullptr;
  laterDisk_.reset();
  ++number_;
  const auto& settings = state_.record.settings;
  const std::string path = os::FolderOf(state_.os.files.ModulePath()) +
                           DiskFileName(settings.Text(setting::DiskFilePattern), number_);
  state_.log.Write("disk ", number_, ": ", Quoted(path));
  // A pattern without the disk number names the same file for every disk:
  // the data cannot go on there, and asking for it would never end.
  if (path == previousPath_) return TDiskResult::Damaged;
  previousPath_ = path;
  auto& process = state_.os.process;
  // A disk that is still not there after OK is asked for again: moving on
  // to the next number would take the following disk's bytes for this one's.
  for (;;) {
    if (state_.os.files.FileExists(path)) laterDisk_ = state_.os.files.Open(path, os::TOpenMode::Read);
    if (laterDisk_) {
      disk_ = laterDisk_.get();
      return TDiskResult::Done;
    }
    const int answer = process.MessageBox(owner_, state_.Message(kInsertDiskMessage) + std::to_string(number_),
                                          settings.Text(setting::SetupTitle), os::kMbOkCancel | os::kMbIconWarning);
    if (answer == os::kIdCancel) {
      process.MessageBox(owner_, state_.Message(kCancelledMessage), settings.Text(setting::SetupTitle),
                         os::kMbOk | os::kMbIconError);
      return TDiskResult::Cancelled;
    }
  }
}

}  // namespace orv
