// The file system as Win32 gives it: files opened through CreateFileA, folders,
// the temporary folder, the private work folder and the program's own file.
#pragma once

// The system header first, so that os.h's DeleteFile keeps its name.
#include "base/win32/windows_api.h"

#include <atomic>

#include "os/os.h"
#include "os/win32/file_identity.h"

namespace orv::win32 {

class TWin32FileSystem : public os::TFileSystem {
 public:
  // How long Open(Read) keeps trying while another process holds the file
  // without sharing it, and how long it waits between attempts.
  static constexpr unsigned kSharingRetryMs = 1500;
  static constexpr unsigned kSharingPollMs = 50;
  // How often reading has waited for another program's hold to end: what
  // tells a wait from none, whatever the machine's speed.
  std::atomic<unsigned> sharingWaits{0};

  std::unique_ptr<TStream> Open(const std::string& path, os::TOpenMode mode) override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& folder) override;
  std::vector<std::string> ListFolders(const std::string& folder) override;
  bool FreeSpace(const std::string& folder, int64_t& bytes) override;
  std::string TempPath() override;
  // private_folder.cpp
  std::unique_ptr<os::TPrivateFolder> CreatePrivateFolder(const std::string& parent,
                                                          const std::string& prefix) override;
  std::string ModulePath() override;
  std::unique_ptr<TStream> OpenProgramFile() override;
  // The identity of the file OpenProgramFile opened last; false when it
  // opened none. The file is held while its stream lives, so no other file
  // can take its name meanwhile.
  bool ProgramFileIdentity(TFileIdentity& identity) const;
  // File details (file_details.cpp).
  std::string WindowsFolder() override;
  std::string SystemFolder() override;
  bool LastWriteTime(const std::string& path, os::TFileTime& time) override;
  bool SetFileTimes(const std::string& path, os::TFileTime creation, os::TFileTime access,
                    os::TFileTime write) override;
  uint32_t Attributes(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  bool MoveReplace(const std::string& from, const std::string& to) override;
  std::unique_ptr<os::TNewFile> CreateNew(const std::string& path, uint32_t attributes) override;

 private:
  bool programFileKnown_ = false;
  TFileIdentity programFile_;
};

}  // namespace orv::win32
