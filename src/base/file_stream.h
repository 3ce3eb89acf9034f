// A stream over a C standard-library file: the host-side files of the package
// tool and of the simulated machine.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "base/stream.h"

namespace orv {

class TStdFileStream : public TStream {
 public:
  // mode is an fopen mode ("rb", "wb", "r+b"); nullptr when it cannot be opened.
  static std::unique_ptr<TStdFileStream> Open(const std::string& path, const char* mode);
  ~TStdFileStream() override;
  TStdFileStream(const TStdFileStream&) = delete;
  TStdFileStream& operator=(const TStdFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t position) override;
  int64_t Position() const override;
  int64_t Size() override;
  bool Flush();

 private:
  explicit TStdFileStream(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

}  // namespace orv
