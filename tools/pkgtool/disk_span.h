// The file data of the per-file layout as one stream that runs over several
// disks: the file-data area inside the installer (disk 1), then the disk files
// 2, 3, ... A block may be cut at any byte between two disks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/stream.h"

namespace orv::tool {

// The name of disk N (2, 3, ...): the pattern (setting 21) with its first
// "@$&%19" replaced by N, backslashes read as folder separators.
std::string DiskFileName(const std::string& pattern, int disk);
bool PatternNumbersDisks(const std::string& pattern);

// Writes the span: disk i (from 0) holds at most capacities[i] bytes, and the
// disk after the last capacity takes the rest. Disk files are opened through
// openDisk (called with 2, 3, ...) when the first byte reaches them.
class TDiskSpanWriter : public TStream {
 public:
  using TDiskOpener = std::function<std::unique_ptr<TStream>(int disk)>;
  TDiskSpanWriter(TStream& installer, int64_t base, std::vector<int64_t> capacities, TDiskOpener openDisk);

  int64_t Read(void*, int64_t) override { return -1; }
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t position) override;
  int64_t Position() const override { return position_; }
  int64_t Size() override { return end_; }

  // Bytes that went to disk 1, inside the installer.
  int64_t FirstDiskBytes() const;

 private:
  size_t DiskAt(int64_t position) const;
  int64_t DiskStart(size_t disk) const;
  int64_t DiskCapacity(size_t disk) const;
  TStream* StreamOf(size_t disk);

  TStream& installer_;
  int64_t base_;
  std::vector<int64_t> capacities_;
  TDiskOpener openDisk_;
  std::vector<std::unique_ptr<TStream>> disks_;  // disk files 2, 3, ... once opened
  int64_t position_ = 0;
  int64_t end_ = 0;
};

// One stretch of the span as the reader sees it.
struct TDiskPart {
  std::string name;                // for messages: the file it lies in
  std::shared_ptr<TStream> stream;
  int64_t base = 0;                // where the stretch starts in that file
  int64_t length = 0;
};

class TDiskSpanReader : public TStream {
 public:
  explicit TDiskSpanReader(std::vector<TDiskPart> parts);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return -1; }
  int64_t Seek(int64_t position) override;
  int64_t Position() const override { return position_; }
  int64_t Size() override { return size_; }

  // The file and the offset in it of a span position.
  std::pair<std::string, int64_t> Locate(int64_t position) const;
  size_t PartCount() const { return parts_.size(); }

 private:
  std::vector<TDiskPart> parts_;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

// A stretch of another stream seen as a stream of its own: one per-file block,
// as the setup program gathers it into a file of exactly the listed size.
class TStreamWindow : public TStream {
 public:
  TStreamWindow(TStream& inner, int64_t start, int64_t length) : inner_(inner), start_(start), length_(length) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return -1; }
  int64_t Seek(int64_t position) override;
  int64_t Position() const override { return position_; }
  int64_t Size() override { return length_; }

 private:
  TStream& inner_;
  int64_t start_, length_;
  int64_t position_ = 0;
};

}  // namespace orv::tool
