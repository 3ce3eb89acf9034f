// Byte streams: the one shape in which package data, work files and targets
// are read and written, whether they live in memory or on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

class TStream {
 public:
  virtual ~TStream() = default;
  // Returns the number of bytes read (0 at the end), or -1 on failure.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Returns the number of bytes written, or -1 on failure.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves to an absolute position; returns the new position, or -1.
  virtual int64_t Seek(int64_t position) = 0;
  virtual int64_t Position() const = 0;
  virtual int64_t Size() = 0;

  // Reads exactly count bytes; false when fewer arrived.
  bool ReadExact(void* buffer, int64_t count) { return Read(buffer, count) == count; }
};

// A growable stream in memory. Writing past the end extends it.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t position) override;
  int64_t Position() const override { return position_; }
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  const std::vector<uint8_t>& Data() const { return data_; }
  std::vector<uint8_t> TakeData() { position_ = 0; return std::move(data_); }

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

}  // namespace orv
