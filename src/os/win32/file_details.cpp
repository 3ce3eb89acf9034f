// File details as Win32 gives them: the Windows and system folders, file
// times, attributes, and the replacing move that installs a finished file.
#include "os/win32/file_system.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "os/win32/file_stream.h"
#include "os/win32/handle.h"
#include "base/win32/windows_api.h"

namespace orv::win32 {

namespace {

FILETIME ToFiletime(os::TFileTime time) {
  const auto bits = static_cast<uint64_t>(time);
  FILETIME filetime;
  filetime.dwLowDateTime = static_cast<DWORD>(bits);
  filetime.dwHighDateTime = static_cast<DWORD>(bits >> 32);
  return filetime;
}

os::TFileTime FromFiletime(const FILETIME& filetime) {
  return static_cast<os::TFileTime>((static_cast<uint64_t>(filetime.dwHighDateTime) << 32) |
                                    filetime.dwLowDateTime);
}

THandle OpenExisting(const std::string& path, DWORD access) {
  return THandle(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
}

template <typename TCall>
std::string FolderFrom(TCall call) {
  char buffer[MAX_PATH + 1] = {};
  const UINT length = call(buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  return std::string(buffer, length);
}

// The system's own call that renames an open file (every Windows NT has it;
// the documented wrapper came only with Vista).
using TSetInformationFile = LONG(WINAPI*)(HANDLE, void* status, void* information, ULONG length, int kind);
constexpr int kFileRenameInformation = 10;

struct TRenameInformation {
  BOOLEAN replaceIfExists;
  HANDLE rootDirectory;
  ULONG nameLength;  // in bytes
  WCHAR name[1];
};

TSetInformationFile SetInformationFile() {
  static const auto call = reinterpret_cast<TSetInformationFile>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtSetInformationFile")));
  return call;
}

// Renames the open file to target, replacing a file of that name. The call
// takes the system's own form of a path, which skips what the usual calls do
// to a name (slashes, "..", trailing dots and blanks), so the name is made
// full the usual way first; only a path with a drive letter goes this way,
// anything else is left to the move by name.
bool RenameOpenFile(HANDLE file, const std::string& target) {
  const TSetInformationFile call = SetInformationFile();
  if (!call) return false;
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(target.c_str(), MAX_PATH, full, nullptr);
  const bool drivePath = length >= 3 && length < MAX_PATH && full[1] == ':' && full[2] == '\\';
  if (!drivePath) return false;
  std::vector<wchar_t> name = WidePath("\\??\\" + std::string(full, length));
  const size_t nameBytes = (name.size() - 1) * sizeof(wchar_t);  // without the terminator
  std::vector<uint8_t> buffer(offsetof(TRenameInformation, name) + nameBytes + sizeof(wchar_t));
  auto* information = reinterpret_cast<TRenameInformation*>(buffer.data());
  information->replaceIfExists = TRUE;
  information->rootDirectory = nullptr;
  information->nameLength = static_cast<ULONG>(nameBytes);
  std::memcpy(information->name, name.data(), nameBytes);
  struct {
    void* pointer;
    ULONG_PTR information;
  } status{};
  return call(file, &status, information, static_cast<ULONG>(buffer.size()), kFileRenameInformation) >= 0;
}

// A file made by CreateNew: its stream, and its handle kept to set its times.
class TWin32NewFile : public os::TNewFile {
 public:
  explicit TWin32NewFile(THandle handle) : raw_(handle.Get()), stream_(std::move(handle)) {}
  int64_t Read(void* buffer, int64_t count) override { return stream_.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override { return stream_.Write(buffer, count); }
  int64_t Seek(int64_t position) override { return stream_.Seek(position); }
  int64_t Position() const override { return stream_.Position(); }
  int64_t Size() override { return stream_.Size(); }
  bool SetTimes(os::TFileTime creation, os::TFileTime access, os::TFileTime write) override {
    const FILETIME times[3] = {ToFiletime(creation), ToFiletime(access), ToFiletime(write)};
    return SetFileTime(raw_, &times[0], &times[1], &times[2]);
  }
  bool MoveOver(const std::string& target) override { return RenameOpenFile(raw_, target); }
  bool FlushToDisk() override { return FlushFileBuffers(raw_) != FALSE; }

 private:
  HANDLE raw_;  // owned by the stream
  TWin32FileStream stream_;
};

// The attribute bits a file can be created with.
constexpr DWORD kCreatable =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

}  // namespace

std::unique_ptr<os::TNewFile> TWin32FileSystem::CreateNew(const std::string& path, uint32_t attributes) {
  const DWORD flags = (attributes & kCreatable) != 0 ? (attributes & kCreatable) : FILE_ATTRIBUTE_NORMAL;
  // Deleting access lets the finished file be renamed through this handle.
  THandle handle(
      CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW, flags, nullptr));
  if (!handle.Valid()) return nullptr;
  return std::make_unique<TWin32NewFile>(std::move(handle));
}

std::string TWin32FileSystem::WindowsFolder() {
  return FolderFrom([](char* buffer, UINT size) { return GetWindowsDirectoryA(buffer, size); });
}

std::string TWin32FileSystem::SystemFolder() {
  return FolderFrom([](char* buffer, UINT size) { return GetSystemDirectoryA(buffer, size); });
}

bool TWin32FileSystem::LastWriteTime(const std::string& path, os::TFileTime& time) {
  const THandle file = OpenExisting(path, GENERIC_READ);
  FILETIME write;
  if (!file.Valid() || !GetFileTime(file.Get(), nullptr, nullptr, &write)) return false;
  time = FromFiletime(write);
  return true;
}

bool TWin32FileSystem::SetFileTimes(const std::string& path, os::TFileTime creation,
                                    os::TFileTime access, os::TFileTime write) {
  const THandle file = OpenExisting(path, GENERIC_WRITE);
  const FILETIME times[3] = {ToFiletime(creation), ToFiletime(access), ToFiletime(write)};
  return file.Valid() && SetFileTime(file.Get(), &times[0], &times[1], &times[2]);
}

uint32_t TWin32FileSystem::Attributes(const std::string& path) {
  return GetFileAttributesA(path.c_str());
}

bool TWin32FileSystem::SetAttributes(const std::string& path, uint32_t attributes) {
  return SetFileAttributesA(path.c_str(), attributes);
}

bool TWin32FileSystem::MoveReplace(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  // The Windows 9x family has no replacing move: the old file is deleted
  // first, and only the moment between the two calls is unprotected.
  if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
  if (GetFileAttributesA(to.c_str()) != INVALID_FILE_ATTRIBUTES && !DeleteFileA(to.c_str()))
    return false;
  return MoveFileA(from.c_str(), to.c_str());
}

}  // namespace orv::win32
