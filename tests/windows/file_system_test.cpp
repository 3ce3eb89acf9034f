// The Win32 file system of the OS layer, on Wine's real files.
#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <thread>
#include <vector>

#include "os/win32/file_system.h"
#include "os/win32/handle.h"
#include "os/win32/private_access.h"
#include "scratch_folder.h"

#include <aclapi.h>
#include <sddl.h>

namespace orv::win32 {
namespace {

using test::ReadWholeFile;
using test::WriteWholeFile;

// Each test gets its own scratch folder and its own file system object, so sharingWaits counts
// only that test's waits, which the retry tests depend on.
class Win32FileSystemTest : public ::testing::Test {
 protected:
  // Reads the whole stream from its start, whatever the current position is.
  std::string ReadAll(TStream& stream) {
    // The buffer is sized to the stream's size and then cut to what Read delivered; a failed read
    // returning -1 is clamped to 0, which gives an empty string.
    std::string text(static_cast<size_t>(stream.Size()), '\0');
    stream.Seek(0);
    text.resize(static_cast<size_t>(std::max<int64_t>(stream.Read(text.data(), stream.Size()), 0)));
    return text;
  }
  // Another process's hold on a file, with the given sharing.
  THandle Hold(const std::string& path, DWORD access, DWORD share) {
    // OPEN_EXISTING never creates the file; if the system refuses the access or the sharing, the
    // handle is invalid, which the tests check with Valid.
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
  // A negative position is refused with -1, and the position stays at 11, the end of the text.
  EXPECT_EQ(stream->Seek(-1), -1);
  EXPECT_EQ(stream->Position(), 11);
  EXPECT_EQ(stream->Seek(20), 20);  // writing past the end extends the file
  EXPECT_EQ(stream->Write("!", 1), 1);
  // After the seek to 20, one written byte gives 21 bytes; the nine bytes from 11 to 19 were never
  // written and read back as zeros.
  EXPECT_EQ(stream->Size(), 21);
  stream.reset();
  EXPECT_EQ(ReadWholeFile(scratch / "a.bin"), std::string("hello world", 11) + std::string(9, '\0') + "!");
}

TEST_F(Win32FileSystemTest, ModesTreatExistingAndMissingFilesApart) {
  WriteWholeFile(scratch / "old.txt", "abcdef");
  // ReadWrite keeps the content, so the write at position 2 overwrites two bytes in place.
  auto update = files.Open(scratch / "old.txt", os::TOpenMode::ReadWrite);
  ASSERT_TRUE(update);
  update->Seek(2);
  EXPECT_EQ(update->Write("XY", 2), 2);
  update.reset();
  EXPECT_EQ(ReadWholeFile(scratch / "old.txt"), "abXYef");

  auto replace = files.Open(scratch / "old.txt", os::TOpenMode::Create);
  ASSERT_TRUE(replace);
  // Create on an existing file truncates it to zero length.
  EXPECT_EQ(replace->Size(), 0);
  replace.reset();

  auto reader = files.Open(scratch / "old.txt", os::TOpenMode::Read);
  ASSERT_TRUE(reader);
  // Writing to a stream opened for reading fails with -1.
  EXPECT_EQ(reader->Write("no", 2), -1);

  // Neither reading mode creates a missing file.
  for (auto mode : {os::TOpenMode::Read, os::TOpenMode::ReadWrite}) {
    EXPECT_FALSE(files.Open(scratch / "missing.txt", mode));
    EXPECT_FALSE(files.FileExists(scratch / "missing.txt"));  // opening made nothing
  }
  // A folder's path fails in every mode, Create included.
  for (auto mode : {os::TOpenMode::Read, os::TOpenMode::Create, os::TOpenMode::ReadWrite})
    EXPECT_FALSE(files.Open(scratch.Path(), mode));
}

TEST_F(Win32FileSystemTest, ReadingSharesWithReadersButNotWithWriters) {
  WriteWholeFile(scratch / "shared.txt", "shared");
  // The other reader shares only reading, so the stream's open has to coexist with an existing
  // read-only hold.
  THandle otherReader = Hold(scratch / "shared.txt", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(otherReader.Valid());
  auto stream = files.Open(scratch / "shared.txt", os::TOpenMode::Read);
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(*stream), "shared");
  // A further reader is still admitted after the stream opens, so the stream shares reading.
  EXPECT_TRUE(Hold(scratch / "shared.txt", GENERIC_READ, FILE_SHARE_READ).Valid());
  // A writer is refused even though it offers both kinds of sharing, because the stream does not
  // share writing.
  EXPECT_FALSE(Hold(scratch / "shared.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).Valid());
}

TEST_F(Win32FileSystemTest, ReadingTheRunningProgramsOwnFileWorks) {
  const std::string self = files.ModulePath();
  ASSERT_GT(self.size(), 4u);
  // The module is the running test program, an .exe, and the extension is compared without regard
  // to letter case.
  EXPECT_EQ(_stricmp(self.substr(self.size() - 4).c_str(), ".exe"), 0) << self;
  auto stream = files.Open(self, os::TOpenMode::Read);
  ASSERT_TRUE(stream) << self;
  char magic[2] = {};
  EXPECT_EQ(stream->Read(magic, 2), 2);
  // Executables start with the two bytes MZ, so reading them shows that the open reached the real
  // program file.
  EXPECT_EQ(std::string(magic, 2), "MZ");
  EXPECT_GT(stream->Size(), 1000);
}

// A virus scanner holding the file without sharing it.
TEST_F(Win32FileSystemTest, ReadingWaitsForAnUnsharedHoldToEnd) {
  WriteWholeFile(scratch / "held.txt", "package");
  // Sharing 0 allows no other open of the file until this handle closes.
  THandle scanner = Hold(scratch / "held.txt", GENERIC_READ, 0);
  ASSERT_TRUE(scanner.Valid());
  // The scanner lets go once the reader has found the file held, however
  // soon or late that is.
  std::atomic<bool> opened{false};
  // The handle is released only after the first wait is recorded, which proves that the open
  // retried; the opened flag ends the loop if Open returned without waiting, so join cannot hang.
  std::thread release([&] {
    while (files.sharingWaits == 0 && !opened) ::Sleep(5);
    scanner = THandle();
  });
  auto stream = files.Open(scratch / "held.txt", os::TOpenMode::Read);
  // This is set once Open returns, whether it succeeded or not.
  opened = true;
  release.join();
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(*stream), "package");
  EXPECT_GT(files.sharingWaits, 0u) << "the hold was waited out, not missed";
}

TEST_F(Win32FileSystemTest, ReadingGivesUpOnAHoldThatOutlastsTheRetry) {
  WriteWholeFile(scratch / "held.txt", "package");
  THandle scanner = Hold(scratch / "held.txt", GENERIC_READ, 0);
  ASSERT_TRUE(scanner.Valid());
  // This hold lasts the whole test, so Open fails once its retries run out.
  EXPECT_FALSE(files.Open(scratch / "held.txt", os::TOpenMode::Read));
  // A positive count shows that the failure came after waiting, not at the first attempt.
  EXPECT_GT(files.sharingWaits, 0u);
}

TEST_F(Win32FileSystemTest, OnlySharingViolationsAreRetried) {
  // A missing file or a folder fails at once; waiting would only delay the
  // corrupt-package report by the whole retry time.
  EXPECT_FALSE(files.Open(scratch / "missing.txt", os::TOpenMode::Read));
  EXPECT_FALSE(files.Open(scratch.Path(), os::TOpenMode::Read));
  EXPECT_EQ(files.sharingWaits, 0u);
}

TEST_F(Win32FileSystemTest, FilesAndFoldersAreToldApart) {
  WriteWholeFile(scratch / "file.txt", "x");
  CreateDirectoryA((scratch / "folder").c_str(), nullptr);
  struct TCase {
    std::string path;
    bool file;
    bool folder;
  };
  // The form ending in a backslash still counts as a folder, and a path under a missing folder is
  // neither a file nor a folder.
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
  // CreateFolder makes one level only and fails while a or b is missing; os::CreateFolders makes
  // every missing level and accepts a trailing backslash.
  EXPECT_FALSE(files.CreateFolder(deep));  // its parent is missing
  EXPECT_TRUE(os::CreateFolders(files, deep + "\\"));
  EXPECT_TRUE(files.FolderExists(deep));
  EXPECT_TRUE(os::CreateFolders(files, deep));  // existing already: still a success
  WriteWholeFile(deep + "\\f.txt", "x");
  EXPECT_FALSE(files.RemoveFolder(deep));  // not empty
  EXPECT_TRUE(files.DeleteFile(deep + "\\f.txt"));
  // A second delete of the same file fails, so deleting a missing file is reported as failure.
  EXPECT_FALSE(files.DeleteFile(deep + "\\f.txt"));
  EXPECT_TRUE(files.RemoveFolder(deep));
  EXPECT_FALSE(files.FolderExists(deep));
  // Removing c leaves b in place.
  EXPECT_TRUE(files.FolderExists(scratch / "a\\b"));
}

TEST_F(Win32FileSystemTest, ListingNamesTheFilesButNotTheFolders) {
  WriteWholeFile(scratch / "1.tmp", "x");
  WriteWholeFile(scratch / "15.tmp", "");
  CreateDirectoryA((scratch / "sub").c_str(), nullptr);
  WriteWholeFile(scratch / "sub\\inner.tmp", "x");
  // The names come without their folder, the empty 15.tmp counts as a file, and sub\inner.tmp is
  // left out because the listing does not descend.
  auto names = files.ListFiles(scratch.Path());
  // The list is sorted because its order is not part of what is checked.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1.tmp", "15.tmp"}));
  // A missing folder gives an empty list.
  EXPECT_TRUE(files.ListFiles(scratch / "missing").empty());
}

TEST_F(Win32FileSystemTest, TheTemporaryFolderExistsAndEndsInABackslash) {
  const std::string temp = files.TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(files.FolderExists(temp));
  // The scratch folder lies under the temporary folder; rfind from 0 is a prefix test.
  EXPECT_EQ(scratch.Path().rfind(temp, 0), 0u);
}

// What another program can do to a file the program reads: read it, and
// nothing else, until the stream is closed.
TEST_F(Win32FileSystemTest, AFileOpenedForReadingIsHeldUntilItsStreamCloses) {
  const std::string path = scratch / "package.bin";
  WriteWholeFile(path, "checked");
  auto stream = files.Open(path, os::TOpenMode::Read);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(Hold(path, GENERIC_READ, FILE_SHARE_READ).Valid());
  // A writer is refused even when it offers every kind of sharing, because the stream shares only
  // reading.
  EXPECT_FALSE(Hold(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE).Valid());
  // Renaming or deleting an open file needs delete sharing from every handle on it, and the stream
  // does not give it.
  EXPECT_FALSE(MoveFileA(path.c_str(), (scratch / "renamed.bin").c_str())) << "renamed while held";
  EXPECT_FALSE(DeleteFileA(path.c_str())) << "deleted while held";
  WriteWholeFile(scratch / "other.bin", "swapped");
  // Nor can another file be moved over it by name.
  EXPECT_FALSE(MoveFileExA((scratch / "other.bin").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
  // The stream still reads the content it was opened on.
  EXPECT_EQ(ReadAll(*stream), "checked");
  stream.reset();
  EXPECT_TRUE(MoveFileA(path.c_str(), (scratch / "renamed.bin").c_str())) << "the hold ends with the stream";
}

TEST_F(Win32FileSystemTest, TheProgramsOwnFileIsOpenedHeldAndKnownByItsIdentity) {
  TFileIdentity identity;
  // ProgramFileIdentity fails until OpenProgramFile has opened the file.
  EXPECT_FALSE(files.ProgramFileIdentity(identity)) << "nothing opened yet";
  const std::string self = files.ModulePath();
  auto stream = files.OpenProgramFile();
  ASSERT_TRUE(stream);
  char magic[2] = {};
  EXPECT_EQ(stream->Read(magic, 2), 2);
  EXPECT_EQ(std::string(magic, 2), "MZ");
  // The program file is held against writing, just as a read stream is.
  EXPECT_FALSE(Hold(self, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE).Valid());
  EXPECT_FALSE(MoveFileA(self.c_str(), (scratch / "self.exe").c_str())) << "the running program renamed";
  ASSERT_TRUE(files.ProgramFileIdentity(identity));
  // A second handle opened by path, asking only to read attributes, is used to identify the same
  // file as the one held.
  const THandle again(CreateFileA(self.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
  TFileIdentity seen;
  ASSERT_TRUE(again.Valid() && IdentityOf(again.Get(), seen));
  EXPECT_TRUE(seen == identity);
  // FALSE lets the copy overwrite an existing copy.exe.
  CopyFileA(self.c_str(), (scratch / "copy.exe").c_str(), FALSE);
  const THandle copy(CreateFileA((scratch / "copy.exe").c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(copy.Valid() && IdentityOf(copy.Get(), seen));
  EXPECT_FALSE(seen == identity) << "a copy is another file";
}

TEST_F(Win32FileSystemTest, ANewFileIsNeverMadeWhereANameExists) {
  WriteWholeFile(scratch / "taken.tmp", "theirs");
  CreateDirectoryA((scratch / "folder.tmp").c_str(), nullptr);
  // CreateNew fails on an existing file and on an existing folder alike.
  EXPECT_FALSE(files.Open(scratch / "taken.tmp", os::TOpenMode::CreateNew));
  EXPECT_FALSE(files.Open(scratch / "folder.tmp", os::TOpenMode::CreateNew));
  // The failed attempt left the existing file's content untouched.
  EXPECT_EQ(ReadWholeFile(scratch / "taken.tmp"), "theirs");
  auto fresh = files.Open(scratch / "new.tmp", os::TOpenMode::CreateNew);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->Write("block", 5), 5);
  // A new file is shared with neither writers nor deletion while its stream is open.
  EXPECT_FALSE(Hold(scratch / "new.tmp", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).Valid());
  EXPECT_FALSE(DeleteFileA((scratch / "new.tmp").c_str()));
  EXPECT_EQ(ReadAll(*fresh), "block") << "read back through the same handle";
}

// An access list's entries: the SID as text, whether the entry allows
// everything and whether what is made inside inherits it.
struct TAccessEntry {
  std::string sid;
  bool fullAccess;
  bool inherits;
  // Entries are ordered by SID alone, so after sorting, the list does not depend on the order in
  // which the access list holds them.
  bool operator<(const TAccessEntry& other) const { return sid < other.sid; }
};

std::string SidText(PSID sid) {
  char* text = nullptr;
  // A SID that cannot be converted shows as "?", which matches no expected SID.
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  std::string result = text;
  // The conversion call allocates the text, which is freed with LocalFree once it has been copied.
  LocalFree(text);
  return result;
}

// A null access list gives no entries; an entry of any type other than allowing is kept under a
// placeholder text, so it shows up in the SID comparison and makes it fail.
std::vector<TAccessEntry> Entries(PACL acl) {
  std::vector<TAccessEntry> entries;
  for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(acl, i, &ace)) continue;
    const auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      entries.push_back({"not an allowing entry", false, false});
      continue;
    }
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    // fullAccess needs every bit of FILE_ALL_ACCESS in the mask; inherits needs both the object
    // and the container inherit flags, so files and folders made inside both get the entry.
    entries.push_back({SidText(const_cast<DWORD*>(&allowed->SidStart)),
                       (allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS,
                       (header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) ==
                           (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)});
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> Sids(const std::vector<TAccessEntry>& entries) {
  std::vector<std::string> sids;
  for (const auto& entry : entries) sids.push_back(entry.sid);
  return sids;
}

// Gives the SID of the user the test runs as, read from the process token, or "?" if the token
// information cannot be read.
std::string UserSid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  // The TOKEN_USER record is read into these 256 bytes; if they are too few, the call fails and
  // the result is "?".
  char buffer[256];
  DWORD size = 0;
  const bool read = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  CloseHandle(token);
  return read ? SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) : "?";
}

// The user, the Administrators group and the system account, sorted.
std::vector<std::string> PrivateSids() {
  // This list is sorted the same way Entries sorts, so Sids(Entries(acl)) can be compared with it
  // directly.
  std::vector<std::string> sids = {"S-1-5-18", "S-1-5-32-544", UserSid()};
  std::sort(sids.begin(), sids.end());
  return sids;
}

// What the program asks the system for. Wine keeps no access lists of
// files, so this is read from the request itself.
TEST(Win32PrivateAccess, FullControlForTheUserAdministratorsAndSystemInheritedAndNothingFromTheParent) {
  TPrivateAccess access;
  // Build has to report Built before the descriptor is read.
  ASSERT_EQ(access.Build(), TPrivateAccess::TState::Built);
  auto* descriptor = access.Attributes()->lpSecurityDescriptor;
  ASSERT_NE(descriptor, nullptr);
  BOOL present = FALSE, defaulted = TRUE;
  PACL acl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
  // present means the descriptor carries an access list of its own.
  EXPECT_TRUE(present);
  const auto entries = Entries(acl);
  // The lists are compared whole, so there must be exactly the three SIDs, with none missing,
  // added or repeated.
  EXPECT_EQ(Sids(entries), PrivateSids());
  for (const auto& entry : entries) {
    EXPECT_TRUE(entry.fullAccess) << entry.sid;
    EXPECT_TRUE(entry.inherits) << entry.sid;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the parent's inheritable entries stay out";
}

TEST_F(Win32FileSystemTest, APrivateFolderHasANewNameIsHeldAndAdmitsNoOtherUsers) {
  // Two folders asked for with the same prefix get different names.
  auto first = files.CreatePrivateFolder(scratch.Path(), "$inst");
  auto second = files.CreatePrivateFolder(scratch.Path(), "$inst");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->Path(), second->Path());
  const std::string path = first->Path();
  ASSERT_EQ(path.rfind(scratch / "$inst", 0), 0u) << path;
  // The unique part lies between the prefix, which is Path() plus the five characters of "$inst",
  // and the trailing backslash; if Path() has 20 characters, the path has 20+5+16+1=42, so this is
  // substr(25, 42-20-6=16).
  const std::string unique = path.substr(scratch.Path().size() + 5, path.size() - scratch.Path().size() - 6);
  EXPECT_EQ(unique.size(), 16u) << path;
  EXPECT_EQ(unique.find_first_not_of("0123456789abcdef"), std::string::npos) << path;
  EXPECT_EQ(path.back(), '\\');
  EXPECT_TRUE(files.FolderExists(path));

  // As the system reports it: on Windows exactly the three, under Wine what
  // the folder's Unix permissions allow, which leaves other users out too.
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The access list points into the returned descriptor, so the SIDs are taken out before
  // LocalFree releases it.
  ASSERT_EQ(GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                  nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  const auto sids = Sids(Entries(acl));
  LocalFree(descriptor);
  const auto allowed = PrivateSids();
  // The user has to be let in, and every SID present has to be one of the three; under Wine fewer
  // than three may appear.
  EXPECT_NE(std::find(sids.begin(), sids.end(), UserSid()), sids.end());
  for (const auto& sid : sids)
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), sid), allowed.end()) << "let in: " << sid;

  // Held: others can neither rename nor remove it while the object lives.
  const std::string bare = path.substr(0, path.size() - 1);
  EXPECT_FALSE(MoveFileA(bare.c_str(), (scratch / "moved").c_str()));
  EXPECT_FALSE(RemoveDirectoryA(bare.c_str()));
  // Remove deletes the folder that the object holds.
  EXPECT_TRUE(first->Remove());
  EXPECT_FALSE(files.FolderExists(path));
  const std::string kept = second->Path();
  // Destroying the object without Remove lets go of the folder but leaves it on disk.
  second.reset();
  EXPECT_TRUE(files.FolderExists(kept)) << "a folder let go of stays";
}

}  // namespace
}  // namespace orv::win32
