// The file details and names of the Win32 OS layer on Wine's real files:
// new files with their attributes and times, the replacing move, folders and
// names the installation expands its macros to.
#include <gtest/gtest.h>

#include "os/win32/file_system.h"
#include "os/win32/handle.h"
#include "os/win32/system.h"
#include "base/win32/windows_api.h"
#include "scratch_folder.h"

namespace orv::win32 {
namespace {

using test::ReadWholeFile;
using test::WriteWholeFile;

// Every time the tests set and read back is built from this value; the checks below show that the
// third of the three times given is the one LastWriteTime reports.
constexpr os::TFileTime kTime = 133604118152500000;  // 2024-05-17 09:30:15.250 UTC

// Each test gets its own scratch folder and a fresh file system object.
class Win32FileDetailsTest : public ::testing::Test {
 protected:
  test::TScratchFolder scratch;
  TWin32FileSystem files;
};

TEST_F(Win32FileDetailsTest, ANewFileTakesItsAttributesAndTimesBeforeItCloses) {
  const std::string path = scratch / "new.txt";
  auto file = files.CreateNew(path, os::kAttributeReadOnly | os::kAttributeHidden | os::kAttributeArchive);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Write("content", 7), 7) << "a read-only file is still written through its own handle";
  // The three times differ, so reading back exactly kTime later shows that the third argument
  // became the write time and stayed so through the close.
  EXPECT_TRUE(file->SetTimes(kTime - 10000000, kTime - 5000000, kTime));
  // The checks below read the file by name, so the handle is closed first; what is tested is that
  // attributes and times given while it was open survive the close.
  file.reset();
  EXPECT_EQ(ReadWholeFile(path), "content");
  // Only the low three attribute bits are compared, so the expectation needs read-only and hidden
  // inside them and archive outside them.
  EXPECT_EQ(files.Attributes(path) & 0x7u, os::kAttributeReadOnly | os::kAttributeHidden);
  os::TFileTime written = 0;
  ASSERT_TRUE(files.LastWriteTime(path, written));
  EXPECT_EQ(written, kTime);
  // CreateNew refuses an existing name rather than replacing it, even after the file is closed.
  EXPECT_FALSE(files.CreateNew(path, os::kAttributeArchive)) << "the name is taken";
  EXPECT_FALSE(files.DeleteFile(path)) << "read-only";
  // Setting archive alone replaces the whole set and so clears read-only, which lets the delete
  // below succeed.
  EXPECT_TRUE(files.SetAttributes(path, os::kAttributeArchive));
  EXPECT_TRUE(files.DeleteFile(path));
}

TEST_F(Win32FileDetailsTest, SetFileTimesAndLastWriteTimeRoundTrip) {
  const std::string path = scratch / "times.txt";
  WriteWholeFile(path, "x");
  ASSERT_TRUE(files.SetFileTimes(path, kTime, kTime, kTime + 1));
  os::TFileTime written = 0;
  ASSERT_TRUE(files.LastWriteTime(path, written));
  EXPECT_EQ(written, kTime + 1);
  // A missing file makes LastWriteTime fail rather than give a time.
  EXPECT_FALSE(files.LastWriteTime(scratch / "missing.txt", written));
}

TEST_F(Win32FileDetailsTest, MoveReplaceSwapsInTheNewFileUnlessTheTargetIsHeld) {
  const std::string target = scratch / "target.txt";
  WriteWholeFile(target, "old");
  WriteWholeFile(scratch / "a.tmp", "new");
  EXPECT_TRUE(files.MoveReplace(scratch / "a.tmp", target));
  EXPECT_EQ(ReadWholeFile(target), "new");
  // No attributes for the source name shows that the move took the name away rather than copying
  // the file.
  EXPECT_EQ(files.Attributes(scratch / "a.tmp"), os::kNoAttributes);

  WriteWholeFile(scratch / "b.tmp", "newer");
  {
    // Another program has the target open, as a running program holds its own file.
    const THandle held(CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // The hold shares only reading, not deletion, so the replacing move is refused.
    ASSERT_TRUE(held.Valid());
    EXPECT_FALSE(files.MoveReplace(scratch / "b.tmp", target));
  }
  EXPECT_EQ(ReadWholeFile(target), "new") << "both files as they were";
  EXPECT_EQ(ReadWholeFile(scratch / "b.tmp"), "newer");
}

TEST_F(Win32FileDetailsTest, AnOpenNewFileMovesOverItsTargetUnlessTheTargetIsHeld) {
  const std::string target = scratch / "target.dll";
  WriteWholeFile(target, "old");
  {
    auto file = files.CreateNew(scratch / "a.tmp", os::kAttributeArchive);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Write("new", 3), 3);
    EXPECT_TRUE(file->SetTimes(kTime, kTime, kTime));
    // The move happens through the handle while it is still open, so the name changes without
    // closing the file.
    EXPECT_TRUE(file->MoveOver(target));
  }
  EXPECT_EQ(ReadWholeFile(target), "new");
  EXPECT_EQ(files.Attributes(scratch / "a.tmp"), os::kNoAttributes);
  os::TFileTime written = 0;
  ASSERT_TRUE(files.LastWriteTime(target, written));
  EXPECT_EQ(written, kTime) << "the times set before the move stay";

  // This file stays open across the refused move and the later one, so a refused move has to leave
  // the handle usable.
  auto file = files.CreateNew(scratch / "b.tmp", os::kAttributeArchive);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Write("newer", 5), 5);
  {
    const THandle held(CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.Valid());
    EXPECT_FALSE(file->MoveOver(target));
  }
  EXPECT_EQ(ReadWholeFile(target), "new") << "the target as it was";
  // The name is read the way the usual calls read it: slashes, "..".
  EXPECT_TRUE(file->MoveOver(scratch / "sub" + "/../moved.dll"));
  // b.tmp is checked only after the close, which shows that the move renamed the file rather than
  // copying it.
  file.reset();
  EXPECT_EQ(ReadWholeFile(scratch / "moved.dll"), "newer");
  EXPECT_EQ(files.Attributes(scratch / "b.tmp"), os::kNoAttributes);
}

TEST_F(Win32FileDetailsTest, AttributesTellFilesFoldersAndNothing) {
  WriteWholeFile(scratch / "f.txt", "x");
  EXPECT_FALSE(files.Attributes(scratch / "f.txt") & os::kAttributeDirectory);
  EXPECT_TRUE(files.Attributes(scratch.Path()) & os::kAttributeDirectory);
  // A missing path gives kNoAttributes.
  EXPECT_EQ(files.Attributes(scratch / "none"), os::kNoAttributes);
}

TEST(Win32Folders, WindowsSystemAndSpecialFoldersAndNames) {
  TWin32FileSystem files;
  TWin32System system;
  const std::string windows = files.WindowsFolder();
  ASSERT_GE(windows.size(), 3u);
  // The Windows folder starts with a drive letter, a colon and a backslash.
  EXPECT_EQ(windows.substr(1, 2), ":\\");
  // rfind from position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(files.SystemFolder().rfind(windows, 0), 0u) << "the system folder lies in the Windows folder";
  EXPECT_TRUE(files.FolderExists(system.SpecialFolder(38))) << "Program Files";
  EXPECT_TRUE(files.FolderExists(system.SpecialFolder(26))) << "application data";
  EXPECT_FALSE(system.UserName().empty());
  EXPECT_FALSE(system.ComputerName().empty());
}

TEST_F(Win32FileDetailsTest, ShortPathNamesExistOnlyForExistingPaths) {
  const std::string folder = scratch / "A Long Folder Name";
  ASSERT_TRUE(files.CreateFolder(folder));
  const std::string shortForm = TWin32System().ShortPathName(folder);
  EXPECT_FALSE(shortForm.empty());
  EXPECT_TRUE(files.FolderExists(shortForm));
  // A path that does not exist gives an empty string, not the path unchanged.
  EXPECT_EQ(TWin32System().ShortPathName(scratch / "Not There At All"), "");
}

}  // namespace
}  // namespace orv::win32
