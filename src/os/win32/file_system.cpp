#include "os/win32/file_system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "os/win32/file_stream.h"

namespace orv::win32 {

namespace {

struct TOpenFlags {
  DWORD access;
  DWORD share;
  DWORD disposition;
};

TOpenFlags FlagsFor(os::TOpenMode mode) {
  switch (mode) {
    case os::TOpenMode::Read:
      return {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING};
    case os::TOpenMode::Create:
      return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS};
    case os::TOpenMode::CreateNew:
      return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW};
    case os::TOpenMode::ReadWrite:
      break;
  }
  return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING};
}

THandle OpenHandle(const std::string& path, const TOpenFlags& flags) {
  return THandle(CreateFileA(path.c_str(), flags.access, flags.share, nullptr, flags.disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A virus scanner often holds a freshly downloaded program for a moment
// without sharing it; reading waits that out instead of calling the package
// damaged.
THandle OpenForReading(const std::string& path, std::atomic<unsigned>& waits) {
  const TOpenFlags flags = FlagsFor(os::TOpenMode::Read);
  const DWORD start = GetTickCount();
  for (;;) {
    THandle handle = OpenHandle(path, flags);
    if (handle.Valid() || GetLastError() != ERROR_SHARING_VIOLATION) return handle;
    if (GetTickCount() - start >= TWin32FileSystem::kSharingRetryMs) return handle;
    ++waits;
    ::Sleep(TWin32FileSystem::kSharingPollMs);
  }
}

// Asks a call that fills a buffer of a given size until the buffer was big
// enough; fill returns the length it wrote, or a larger size it needs.
template <typename TFill>
std::string FillString(TFill fill) {
  std::string text(MAX_PATH, '\0');
  for (int attempt = 0; attempt < 8; ++attempt) {
    const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return std::string();
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.assign(std::max<size_t>(length + 1, text.size() * 2), '\0');
  }
  return std::string();
}

// Asking a drive without its medium (a floppy, a card reader) would make the
// system ask the user to insert one; the program asks quietly instead.
class TQuietErrors {
 public:
  TQuietErrors() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~TQuietErrors() { SetErrorMode(previous_); }
  TQuietErrors(const TQuietErrors&) = delete;
  TQuietErrors& operator=(const TQuietErrors&) = delete;

 private:
  UINT previous_;
};

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// The names of a folder's files, or of its folders.
std::vector<std::string> ListEntries(const std::string& folder, bool folders) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(os::JoinPath(folder, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder == folders && !IsDotEntry(found.cFileName)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

}  // namespace

std::unique_ptr<TStream> TWin32FileSystem::Open(const std::string& path, os::TOpenMode mode) {
  // A disk file on a drive whose medium is out is the program's to ask for.
  const TQuietErrors quiet;
  THandle handle = mode == os::TOpenMode::Read ? OpenForReading(path, sharingWaits) : OpenHandle(path, FlagsFor(mode));
  if (!handle.Valid()) return nullptr;
  return std::make_unique<TWin32FileStream>(std::move(handle));
}

bool TWin32FileSystem::FileExists(const std::string& path) {
  const TQuietErrors quiet;
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool TWin32FileSystem::FolderExists(const std::string& path) {
  const TQuietErrors quiet;
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool TWin32FileSystem::DeleteFile(const std::string& path) { return DeleteFileA(path.c_str()); }

bool TWin32FileSystem::CreateFolder(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr);
}

bool TWin32FileSystem::RemoveFolder(const std::string& path) {
  return RemoveDirectoryA(path.c_str());
}

std::vector<std::string> TWin32FileSystem::ListFiles(const std::string& folder) {
  return ListEntries(folder, false);
}

std::vector<std::string> TWin32FileSystem::ListFolders(const std::string& folder) {
  return ListEntries(folder, true);
}

// The volume's total free bytes. Any folder will do, also a share or a
// mounted folder, as long as it ends in a backslash.
bool TWin32FileSystem::FreeSpace(const std::string& folder, int64_t& bytes) {
  const TQuietErrors quiet;
  const std::string path = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
  ULARGE_INTEGER available, total, free;
  if (!GetDiskFreeSpaceExA(path.c_str(), &available, &total, &free)) return false;
  bytes = static_cast<int64_t>(std::min<ULONGLONG>(free.QuadPart, INT64_MAX));
  return true;
}

std::string TWin32FileSystem::TempPath() {
  return FillString([](char* buffer, DWORD size) { return GetTempPathA(size, buffer); });
}

std::unique_ptr<TStream> TWin32FileSystem::OpenProgramFile() {
  THandle handle = OpenForReading(ModulePath(), sharingWaits);
  if (!handle.Valid()) return nullptr;
  programFileKnown_ = IdentityOf(handle.Get(), programFile_);
  return std::make_unique<TWin32FileStream>(std::move(handle));
}

bool TWin32FileSystem::ProgramFileIdentity(TFileIdentity& identity) const {
  if (programFileKnown_) identity = programFile_;
  return programFileKnown_;
}

std::string TWin32FileSystem::ModulePath() {
  // GetModuleFileNameA truncates silently and returns the buffer size when the
  // path does not fit; asking for one more than that makes FillString grow.
  return FillString([](char* buffer, DWORD size) {
    const DWORD length = GetModuleFileNameA(nullptr, buffer, size);
    return length >= size ? size : length;
  });
}

}  // namespace orv::win32
