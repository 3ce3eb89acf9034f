/*
 * Maps one logical byte stream onto several physical files, and back. The writer splits each write
 * at disk boundaries taken from the capacity list: disk 0's bytes go at base_ inside the
 * installer, and later disks go at offset 0 in files it opens through the opener when first
 * reached. The reader joins a list of parts, each a stretch of some stream, and Locate turns a
 * span position back into a file name and offset for messages. The window shows a fixed stretch of
 * another stream, clamped to its length, so that one block can be read as a stream of its own.
 */
#include "disk_span.h"

#include <algorithm>
#include <limits>

namespace orv::tool {

namespace {

// DiskFileName replaces only the first occurrence; PatternNumbersDisks tells whether the pattern
// holds it at all.
constexpr const char* kDiskMacro = "@$&%19";
// Capacity of every disk past the capacity list, so the disk after the last capacity takes
// whatever remains.
constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

// Writes at a position, seeking only when the stream is elsewhere, so that
// straight runs of writes stay buffered.
bool WriteAt(TStream& stream, int64_t position, const void* buffer, int64_t count) {
  // A seek that lands anywhere other than position counts as a failed write.
  if (stream.Position() != position && stream.Seek(position) != position) return false;
  return stream.Write(buffer, count) == count;
}

}  // namespace

std::string DiskFileName(const std::string& pattern, int disk) {
  std::string name = pattern;
  const size_t at = name.find(kDiskMacro);
  // With disk 3 the macro's characters give way to "3"; a pattern without the macro is returned as
  // it is apart from separators.
  if (at != std::string::npos) name.replace(at, std::char_traits<char>::length(kDiskMacro), std::to_string(disk));
  // Runs after the substitution, over the whole name, so every backslash becomes a forward slash.
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

bool PatternNumbersDisks(const std::string& pattern) { return pattern.find(kDiskMacro) != std::string::npos; }

// ---------------------------------------------------------------------------
// TDiskSpanWriter

TDiskSpanWriter::TDiskSpanWriter(TStream& installer, int64_t base, std::vector<int64_t> capacities,
                                 TDiskOpener openDisk)
    : installer_(installer), base_(base), capacities_(std::move(capacities)), openDisk_(std::move(openDisk)) {}

int64_t TDiskSpanWriter::DiskCapacity(size_t disk) const {
  return disk < capacities_.size() ? capacities_[disk] : kUnlimited;
}

int64_t TDiskSpanWriter::DiskStart(size_t disk) const {
  int64_t start = 0;
  // Write is the only caller and passes only disks from DiskAt, at most capacities_.size(), so
  // kUnlimited is never added here; e.g. capacities {100, 50} put disk 2's start at 150.
  for (size_t i = 0; i < disk; ++i) start += DiskCapacity(i);
  return start;
}

size_t TDiskSpanWriter::DiskAt(int64_t position) const {
  size_t disk = 0;
  // A position exactly at a disk's end belongs to the next disk: with {100, 50}, 99 maps to 0, 100
  // to 1, and 150 and beyond to 2, the disk after the list.
  for (int64_t start = 0; disk < capacities_.size() && position >= start + capacities_[disk]; ++disk)
    start += capacities_[disk];
  return disk;
}

TStream* TDiskSpanWriter::StreamOf(size_t disk) {
  // Disk 0 is the installer stream given to the constructor and is never opened through the
  // opener.
  if (disk == 0) return &installer_;
  while (disks_.size() < disk) disks_.emplace_back();
  auto& stream = disks_[disk - 1];
  // The opener gets the 1-based disk number (index 1 gives 2). A null result stays in the slot and
  // fails this write, and the opener is asked again on the next call.
  if (!stream) stream = openDisk_(static_cast<int>(disk + 1));
  return stream.get();
}

int64_t TDiskSpanWriter::Write(const void* buffer, int64_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  for (int64_t done = 0; done < count;) {
    const size_t disk = DiskAt(position_);
    TStream* stream = StreamOf(disk);
    const int64_t offset = position_ - DiskStart(disk);
    // n stops at the disk's end, so a write across a boundary goes round again on the next disk;
    // e.g. capacities {100}, position 90, count 30: 10 bytes to disk 0, then 20 to disk 1 at
    // offset 0.
    const int64_t n = std::min(count - done, DiskCapacity(disk) - offset);
    // Only disk 0 is shifted by base_. On failure -1 is returned even if earlier pieces went out,
    // and position_ keeps counting those pieces.
    if (!stream || !WriteAt(*stream, (disk == 0 ? base_ : 0) + offset, bytes + done, n)) return -1;
    position_ += n;
    done += n;
    // end_ is the furthest byte written; Seek is bounded by it and Size reports it.
    end_ = std::max(end_, position_);
  }
  return count;
}

int64_t TDiskSpanWriter::Seek(int64_t position) {
  // Seeks stay within what was written, so no gap can open; rewriting earlier bytes is allowed.
  if (position < 0 || position > end_) return -1;
  position_ = position;
  return position_;
}

int64_t TDiskSpanWriter::FirstDiskBytes() const { return std::min(end_, DiskCapacity(0)); }

// ---------------------------------------------------------------------------
// TDiskSpanReader

TDiskSpanReader::TDiskSpanReader(std::vector<TDiskPart> parts) : parts_(std::move(parts)) {
  for (const auto& part : parts_) size_ += part.length;
}

int64_t TDiskSpanReader::Read(void* buffer, int64_t count) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  int64_t start = 0;
  for (const auto& part : parts_) {
    const int64_t end = start + part.length;
    // Only the part holding position_ reads. After a full read of one part, position_ equals the
    // next part's start, so the same call carries on there.
    if (done < count && position_ >= start && position_ < end) {
      const int64_t n = std::min(count - done, end - position_);
      const int64_t at = part.base + position_ - start;
      // A failed seek returns the bytes already read, or -1 when there are none.
      if (part.stream->Position() != at && part.stream->Seek(at) != at) return done > 0 ? done : -1;
      const int64_t got = part.stream->Read(bytes + done, n);
      if (got <= 0) return done > 0 ? done : got;
      position_ += got;
      done += got;
      // A short read from one part ends the call instead of moving on to the next part.
      if (got < n) return done;
    }
    start = end;
  }
  return done;
}

int64_t TDiskSpanReader::Seek(int64_t position) {
  if (position < 0 || position > size_) return -1;
  position_ = position;
  return position_;
}

std::pair<std::string, int64_t> TDiskSpanReader::Locate(int64_t position) const {
  int64_t start = 0;
  for (const auto& part : parts_) {
    if (position < start + part.length) return {part.name, part.base + position - start};
    start += part.length;
  }
  // Positions past the end are placed after the last part in its file; with no parts the position
  // comes back unchanged with an empty name.
  if (parts_.empty()) return {"", position};
  const auto& last = parts_.back();
  return {last.name, last.base + last.length + position - start};
}

// ---------------------------------------------------------------------------
// TStreamWindow

int64_t TStreamWindow::Read(void* buffer, int64_t count) {
  const int64_t n = std::min(count, length_ - position_);
  if (n <= 0) return 0;
  const int64_t at = start_ + position_;
  // The inner position is checked on every read, so other users may move the inner stream between
  // reads.
  if (inner_.Position() != at && inner_.Seek(at) != at) return -1;
  const int64_t got = inner_.Read(buffer, n);
  if (got > 0) position_ += got;
  return got;
}

int64_t TStreamWindow::Seek(int64_t position) {
  if (position < 0 || position > length_) return -1;
  position_ = position;
  return position_;
}

}  // namespace orv::tool
