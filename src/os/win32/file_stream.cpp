/*
 * Reads and writes a held handle in pieces of at most 1 GiB, since ReadFile and WriteFile take
 * 32-bit counts. Seeking, position and size join 32-bit halves into one 64-bit value.
 */
#include "os/win32/file_stream.h"

#include <algorithm>

namespace orv::win32 {

namespace {

// ReadFile and WriteFile take 32-bit counts; larger requests go in pieces.
constexpr int64_t kMaxPiece = 1 << 30;

// SetFilePointer with a high part (rather than SetFilePointerEx) works on every
// Windows the program runs on.
int64_t MovePointer(HANDLE file, int64_t distance, DWORD method) {
  LONG high = static_cast<LONG>(distance >> 32);
  // A low part of 0xFFFFFFFF is also a real position: 0x1FFFFFFFF gives low 0xFFFFFFFF and high 1.
  // Only an error code set by the call marks failure, so the old code is cleared first.
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(distance & 0xFFFFFFFF), &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
  return (static_cast<int64_t>(high) << 32) | low;
}

}  // namespace

int64_t TWin32FileStream::Read(void* buffer, int64_t count) {
  if (count < 0) return -1;
  auto* bytes = static_cast<char*>(buffer);
  int64_t total = 0;
  while (total < count) {
    const auto piece = static_cast<DWORD>(std::min(count - total, kMaxPiece));
    DWORD got = 0;
    // A failure after some bytes still reports those bytes; -1 comes only when none were read.
    if (!ReadFile(handle_.Get(), bytes + total, piece, &got, nullptr)) return total > 0 ? total : -1;
    // Zero bytes means end of file, so a short total is returned rather than looping.
    if (got == 0) break;
    total += got;
  }
  return total;
}

int64_t TWin32FileStream::Write(const void* buffer, int64_t count) {
  if (count < 0) return -1;
  const auto* bytes = static_cast<const char*>(buffer);
  int64_t total = 0;
  while (total < count) {
    const auto piece = static_cast<DWORD>(std::min(count - total, kMaxPiece));
    DWORD put = 0;
    // A short write counts as failure, returning -1 even after earlier pieces were written.
    if (!WriteFile(handle_.Get(), bytes + total, piece, &put, nullptr) || put != piece) return -1;
    total += put;
  }
  return total;
}

int64_t TWin32FileStream::Seek(int64_t position) {
  if (position < 0) return -1;
  return MovePointer(handle_.Get(), position, FILE_BEGIN);
}

int64_t TWin32FileStream::Position() const { return MovePointer(handle_.Get(), 0, FILE_CURRENT); }

int64_t TWin32FileStream::Size() {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(handle_.Get(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
  return (static_cast<int64_t>(high) << 32) | low;
}

}  // namespace orv::win32
