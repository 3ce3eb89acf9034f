// A byte stream over a Win32 file handle: the program's own file, work files
// and every file the installation writes.
#pragma once

#include "os/win32/handle.h"
#include "base/stream.h"

namespace orv::win32 {

class TWin32FileStream : public TStream {
 public:
  explicit TWin32FileStream(THandle handle) : handle_(std::move(handle)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t position) override;
  int64_t Position() const override;
  int64_t Size() override;

 private:
  THandle handle_;
};

}  // namespace orv::win32
