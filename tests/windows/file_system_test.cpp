// The Win32 file system of the OS layer, on Wine's real files.
#include <gtest/gtest.h>

#include <thread>

#include "os/win32/file_system.h"
#include "os/win32/handle.h"
#include "scratch_folder.h"

namespace orv::win32 {
namespace {

using test::ReadWholeFile;
using test::WriteWholeFile;

class Win32FileSystemTest : public ::testing::Test {
 protected:
  std::string ReadAll(TStream& stream) {
    std::string text(static_cast<size_t>(stream.Size()), '\0');
    stream.Seek(0);
    text.resize(static_cast<size_t>(std::max<int64_t>(stream.Read(text.data(), stream.Size()), 0)));
    return text;
  }
  // Another process's hold on a file, with the given sharing.
  THandle Hold(const std::string& path, DWORD access, DWORD share) {
    return THandle(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
  }

  test::TScratchFolder scratch;
  TWin32FileSystem files;
};

TEST_F(Win32FileSystemTest, StreamWritesSeeksAndReads) {
  auto stream = files.Open(scratch / "a.bin", os::TOpenMode::Create);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Write("hello world", 11), 11);
  EXPECT_EQ(stream->Position(), 11);
  EXPECT_EQ(stream->Size(), 11);
  EXPECT_EQ(stream->Seek(6), 6);
  char buffer[16] = {};
  EXPECT_EQ(stream->Read(buffer, 16), 5);  // a read past the end delivers what is there
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(stream->Read(buffer, 16), 0);
  EXPECT_EQ(stream->Seek(-1), -1);
  EXPECT_EQ(stream->Position(), 11);
  EXPECT_EQ(stream->Seek(20), 20);  // writing past the end extends the file
  EXPECT_EQ(stream->Write("!", 1), 1);
  EXPECT_EQ(stream->Size(), 21);
  stream.reset();
  EXPECT_EQ(ReadWholeFile(scratch / "a.bin"), std::string("hello world", 11) + std::string(9, '\0') + "!");
}

TEST_F(Win32FileSystemTest, ModesTreatExistingAndMissingFilesApart) {
  WriteWholeFile(scratch / "old.txt", "abcdef");
  auto update = files.Open(scratch / "old.txt", os::TOpenMode::ReadWrite);
  ASSERT_TRUE(update);
  update->Seek(2);
  EXPECT_EQ(update->Write("XY", 2), 2);
  update.reset();
  EXPECT_EQ(ReadWholeFile(scratch / "old.txt"), "abXYef");

  auto replace = files.Open(scratch / "old.txt", os::TOpenMode::Create);
  ASSERT_TRUE(replace);
  EXPECT_EQ(replace->Size(), 0);
  replace.reset();

  auto reader = files.Open(scratch / "old.txt", os::TOpenMode::Read);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->Write("no", 2), -1);

  for (auto mode : {os::TOpenMode::Read, os::TOpenMode::ReadWrite}) {
    EXPECT_FALSE(files.Open(scratch / "missing.txt", mode));
    EXPECT_FALSE(files.FileExists(scratch / "missing.txt"));  // opening made nothing
  }
  for (auto mode : {os::TOpenMode::Read, os::TOpenMode::Create, os::TOpenMode::ReadWrite})
    EXPECT_FALSE(files.Open(scratch.Path(), mode));
}

TEST_F(Win32FileSystemTest, ReadingSharesWithReadersButNotWithWriters) {
  WriteWholeFile(scratch / "shared.txt", "shared");
  THandle otherReader = Hold(scratch / "shared.txt", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(otherReader.Valid());
  auto stream = files.Open(scratch / "shared.txt", os::TOpenMode::Read);
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(*stream), "shared");
  EXPECT_TRUE(Hold(scratch / "shared.txt", GENERIC_READ, FILE_SHARE_READ).Valid());
  EXPECT_FALSE(Hold(scratch / "shared.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).Valid());
}

TEST_F(Win32FileSystemTest, ReadingTheRunningProgramsOwnFileWorks) {
  const std::string self = files.ModulePath();
  ASSERT_GT(self.size(), 4u);
  EXPECT_EQ(_stricmp(self.substr(self.size() - 4).c_str(), ".exe"), 0) << self;
  auto stream = files.Open(self, os::TOpenMode::Read);
  ASSERT_TRUE(stream) << self;
  char magic[2] = {};
  EXPECT_EQ(stream->Read(magic, 2), 2);
  EXPECT_EQ(std::string(magic, 2), "MZ");
  EXPECT_GT(stream->Size(), 1000);
}

// A virus scanner holding the file without sharing it.
TEST_F(Win32FileSystemTest, ReadingWaitsForAnUnsharedHoldToEnd) {
  WriteWholeFile(scratch / "held.txt", "package");
  THandle scanner = Hold(scratch / "held.txt", GENERIC_READ, 0);
  ASSERT_TRUE(scanner.Valid());
  std::thread release([&scanner] {
    ::Sleep(300);
    scanner = THandle();
  });
  const DWORD start = GetTickCount();
  auto stream = files.Open(scratch / "held.txt", os::TOpenMode::Read);
  const DWORD waited = GetTickCount() - start;
  release.join();
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(*stream), "package");
  EXPECT_GE(waited, 250u);
}

TEST_F(Win32FileSystemTest, ReadingGivesUpOnAHoldThatOutlastsTheRetry) {
  WriteWholeFile(scratch / "held.txt", "package");
  THandle scanner = Hold(scratch / "held.txt", GENERIC_READ, 0);
  ASSERT_TRUE(scanner.Valid());
  const DWORD start = GetTickCount();
  EXPECT_FALSE(files.Open(scratch / "held.txt", os::TOpenMode::Read));
  EXPECT_GE(GetTickCount() - start, TWin32FileSystem::kSharingRetryMs - 100);
}

TEST_F(Win32FileSystemTest, OnlySharingViolationsAreRetried) {
  // A missing file or a folder fails at once; waiting would only delay the
  // corrupt-package report by the whole retry time.
  const DWORD start = GetTickCount();
  EXPECT_FALSE(files.Open(scratch / "missing.txt", os::TOpenMode::Read));
  EXPECT_FALSE(files.Open(scratch.Path(), os::TOpenMode::Read));
  EXPECT_LT(GetTickCount() - start, TWin32FileSystem::kSharingRetryMs / 2);
}

TEST_F(Win32FileSystemTest, FilesAndFoldersAreToldApart) {
  WriteWholeFile(scratch / "file.txt", "x");
  CreateDirectoryA((scratch / "folder").c_str(), nullptr);
  struct TCase {
    std::string path;
    bool file;
    bool folder;
  };
  const TCase cases[] = {
      {scratch / "file.txt", true, false},
      {scratch / "folder", false, true},
      {scratch / "folder\\", false, true},
      {scratch / "missing", false, false},
      {scratch / "missing\\deeper\\file.txt", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files.FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(files.FolderExists(c.path), c.folder) << c.path;
  }
}

TEST_F(Win32FileSystemTest, FoldersAreMadeAndRemovedOneLevelAtATime) {
  const std::string deep = scratch / "a\\b\\c";
  EXPECT_FALSE(files.CreateFolder(deep));  // its parent is missing
  EXPECT_TRUE(os::CreateFolders(files, deep + "\\"));
  EXPECT_TRUE(files.FolderExists(deep));
  EXPECT_TRUE(os::CreateFolders(files, deep));  // existing already: still a success
  WriteWholeFile(deep + "\\f.txt", "x");
  EXPECT_FALSE(files.RemoveFolder(deep));  // not empty
  EXPECT_TRUE(files.DeleteFile(deep + "\\f.txt"));
  EXPECT_FALSE(files.DeleteFile(deep + "\\f.txt"));
  EXPECT_TRUE(files.RemoveFolder(deep));
  EXPECT_FALSE(files.FolderExists(deep));
  EXPECT_TRUE(files.FolderExists(scratch / "a\\b"));
}

TEST_F(Win32FileSystemTest, ListingNamesTheFilesButNotTheFolders) {
  WriteWholeFile(scratch / "1.tmp", "x");
  WriteWholeFile(scratch / "15.tmp", "");
  CreateDirectoryA((scratch / "sub").c_str(), nullptr);
  WriteWholeFile(scratch / "sub\\inner.tmp", "x");
  auto names = files.ListFiles(scratch.Path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1.tmp", "15.tmp"}));
  EXPECT_TRUE(files.ListFiles(scratch / "missing").empty());
}

TEST_F(Win32FileSystemTest, TheTemporaryFolderExistsAndEndsInABackslash) {
  const std::string temp = files.TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(files.FolderExists(temp));
  EXPECT_EQ(scratch.Path().rfind(temp, 0), 0u);
}

}  // namespace
}  // namespace orv::win32
