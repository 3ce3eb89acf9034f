// The extraction step on the simulated machine, in both layouts: the replace
// decision, times and attributes, the installed-files list, progress, disks
// and the insert-disk prompt, and that no failure leaves a half-written file.
#include <gtest/gtest.h>

#include "engine/progress.h"

#include "engine/extraction.h"
#include "engine/file_entry.h"
#include "install_fixture.h"
#include "base/exit_codes.h"
#include "engine/installed_files.h"

namespace orv {
namespace {

using test::Bytes;
using test::Noise;
using test::TPackageFile;

constexpr int64_t kMs = 10000;                        // file-time ticks per millisecond
constexpr int64_t kEntryTime = 133604118152500000;    // 2024-05-17 09:30:15.250 UTC
constexpr uint32_t kReadOnly = os::kAttributeReadOnly;

// Every TEST_P below runs twice, once with the package as one single block and once with a block
// per file, so the same expectations must hold in both layouts.
class ExtractionTest : public test::InstallTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The layout is fixed here, before any test body calls Prepare or builds the package.
  ExtractionTest() { package.singleBlock = GetParam(); }

  // Runs the extraction step alone; returns the number of failed files.
  int Extract() {
    // A fresh page for each run keeps positions and statuses to that run alone; it reads the
    // settings from state->record, so Prepare or LoadState must have run first.
    page = std::make_unique<test::TRecordingPage>(state->record.settings);
    return ExtractAndEnd(*page, installed);
  }

  // Each recorded position is one step of the progress bar.
  int Steps() const { return static_cast<int>(page->positions.size()); }

  std::unique_ptr<test::TRecordingPage> page;
  TInstalledFiles installed;
};

// Gives the two instantiations readable names in place of the parameter's index.
INSTANTIATE_TEST_SUITE_P(Layouts, ExtractionTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SingleBlock" : "PerFile"; });

// One target file and what the step must do with it; the table reads the modes by outcome: 0 keeps
// a file that is there, 1 always replaces, 2 replaces only when the entry is newer to the
// millisecond, and an unknown mode keeps.
struct TReplaceCase {
  const char* name;
  int mode;
  bool exists;
  int64_t existingTime;  // relative to kEntryTime
  int64_t entryTime;     // relative to kEntryTime
  uint32_t existingAttributes;
  // Listed in lockedFiles, so the simulated machine refuses to let the file be replaced.
  bool locked;
  bool replaced;
  // Counted among the failures Extract returns, not only left unreplaced.
  bool fails;
};

// The times are offsets in ticks so each row shows its margin: keep0's file is older and still
// kept, always1's is a day newer and still replaced.
const TReplaceCase kReplaceCases[] = {
    {"new0", 0, false, 0, 0, 32, false, true, false},
    {"new2", 2, false, 0, 0, 32, false, true, false},
    {"keep0", 0, true, -10 * kMs, 0, 32, false, false, false},
    {"always1", 1, true, 86400000 * kMs, 0, 32, false, true, false},
    {"equalms2", 2, true, 0, kMs / 2, 32, false, false, false},  // half a millisecond later counts as equal
    {"onemslater2", 2, true, 0, kMs, 32, false, true, false},    // one millisecond later replaces
    {"older2", 2, true, kMs, 0, 32, false, false, false},
    {"unknown7", 7, true, -86400000 * kMs, 0, 32, false, false, false},
    {"readonly1", 1, true, 0, 0, 32 | kReadOnly, false, true, false},
    {"readonly0", 0, true, 0, 0, 32 | kReadOnly, false, false, false},
    {"locked2", 2, true, 0, kMs, 32, true, false, true},  // time unreadable: replace, which fails
};

// Each case writes its own file, named after the case, so one run checks all of them and the
// statuses keep the table's order.
std::string CaseTarget(const TReplaceCase& c) { return std::string("C:\\Target\\") + c.name + ".txt"; }

TEST_P(ExtractionTest, DecidesReplacementAndSetsTimesAndAttributes) {
  for (const auto& c : kReplaceCases) {
    if (c.exists) Existing(CaseTarget(c), "old", kEntryTime + c.existingTime, c.existingAttributes);
    if (c.locked) machine.files.lockedFiles.push_back(CaseTarget(c));
    package.files.push_back(
        {CaseTarget(c), c.mode, kEntryTime + c.entryTime, 1, 1 | 32, Bytes(std::string("new ") + c.name)});
  }
  Prepare();
  int failures = 0;
  // EndCode wraps the step and reports how it ended; -1 is expected here, while the disk tests
  // below expect kExitCancelled or kExitCorrupt from the same wrapper.
  ASSERT_EQ(EndCode([&] { failures = Extract(); }), -1);

  int written = 0;
  for (const auto& c : kReplaceCases) {
    const std::string target = CaseTarget(c);
    // Unlocked before the read so that the locked case's file can be read back.
    machine.files.lockedFiles.clear();
    EXPECT_EQ(Read(target), Bytes(c.replaced ? std::string("new ") + c.name : "old")) << c.name;
    if (c.replaced) {
      os::TFileTime time = 0;
      EXPECT_TRUE(machine.files.LastWriteTime(target, time));
      EXPECT_EQ(time, kEntryTime + c.entryTime) << c.name;
      EXPECT_EQ(machine.files.CreationTime(target), kEntryTime + c.entryTime) << c.name;
      EXPECT_EQ(machine.files.Attributes(target), 1u | 32u) << c.name;
    } else {
      EXPECT_EQ(machine.files.Attributes(target), c.existingAttributes) << c.name;
    }
    const bool listed = std::count(installed.Paths().begin(), installed.Paths().end(), target) > 0;
    EXPECT_EQ(listed, c.replaced) << c.name;
    // Replaced files plus the locked one, whose write was tried and failed: 5 + 1 = 6 of the 11
    // cases.
    if (c.replaced || c.fails) ++written;
  }
  EXPECT_EQ(failures, 1) << "the locked file";
  EXPECT_FALSE(TemporaryFilesLeft("C:\\Target"));
  const int files = static_cast<int>(std::size(kReplaceCases));
  // With one block the bar steps only for those 6 written files; per file it steps for all 11,
  // skipped ones included.
  EXPECT_EQ(Steps(), GetParam() ? written : files) << "one block steps for written files only";
  EXPECT_EQ(page->statuses.front(), "Extracting files...");
  // The first file's name follows the general status, so statuses run in package order.
  EXPECT_EQ(page->statuses.at(1), "Extracting new0.txt");
}

// The second entry replaces the first at the same path under mode 1; the third, mode 0, finds the
// file there and keeps it.
TEST_P(ExtractionTest, EmptyFilesAndTheSameTargetTwice) {
  package.files = {
      {"C:\\Target\\empty.dat", 1, kEntryTime, 1, 32 | 2, {}},
      {"C:\\Target\\Deep\\er\\twice.txt", 1, kEntryTime, 1, 32, Bytes("first")},
      {"C:\\Target\\Deep\\er\\twice.txt", 1, kEntryTime + kMs, 1, 32, Bytes("second")},
      {"C:\\Target\\Deep\\er\\twice.txt", 0, kEntryTime, 1, 32, Bytes("third, kept out")},
  };
  Prepare();
  EXPECT_EQ(Extract(), 0);
  EXPECT_TRUE(machine.files.FileExists("C:\\Target\\empty.dat"));
  EXPECT_TRUE(Read("C:\\Target\\empty.dat").empty());
  EXPECT_EQ(machine.files.Attributes("C:\\Target\\empty.dat"), 32u | 2u);
  os::TFileTime time = 0;
  machine.files.LastWriteTime("C:\\Target\\empty.dat", time);
  EXPECT_EQ(time, kEntryTime);
  EXPECT_EQ(Read("C:\\Target\\Deep\\er\\twice.txt"), Bytes("second"));
  // The shared path is listed once per entry that wrote it, twice here; the kept third entry adds
  // nothing.
  EXPECT_EQ(installed.Paths(), (std::vector<std::string>{"C:\\Target\\empty.dat", "C:\\Target\\Deep\\er\\twice.txt",
                                                         "C:\\Target\\Deep\\er\\twice.txt"}));
}

TEST_P(ExtractionTest, SkippedFilesKeepTheFollowingOnesInStep) {
  for (int i = 0; i < 4; ++i) {
    const std::string target = "C:\\Target\\f" + std::to_string(i) + ".bin";
    Existing(target, "old", kEntryTime);
    package.files.push_back({target, 0, kEntryTime, 1, 32, Noise(3000 + i * 5000, i)});
  }
  package.diskSizes = {9000};  // the per-file blocks run on into a disk file
  Prepare();
  EXPECT_EQ(Extract(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Read("C:\\Target\\f" + std::to_string(i) + ".bin"), Bytes("old"));
  // All four are kept, so one block moves the bar 0 times while per file each entry still takes
  // its step.
  EXPECT_EQ(Steps(), GetParam() ? 0 : 4) << "one block: skipped files do not move the bar";
  EXPECT_TRUE(installed.Paths().empty());
}

TEST_P(ExtractionTest, AFailedWriteLeavesTheOldFileWhole) {
  Existing("C:\\Target\\big.bin", "old content", kEntryTime - kMs);
  package.files = {{"C:\\Target\\big.bin", 1, kEntryTime, 1, 32, Noise(200000, 7)}};
  Prepare();
  // Far below the 200000 bytes to write, so the write fails partway through the temporary file.
  machine.files.freeBytes = 4096;  // the disk fills up in the middle of the file
  EXPECT_EQ(Extract(), 1);
  EXPECT_EQ(Read("C:\\Target\\big.bin"), Bytes("old content"));
  EXPECT_FALSE(TemporaryFilesLeft("C:\\Target"));
  // The compressed file taken into the work folder is removed after the failure too.
  EXPECT_FALSE(machine.files.FileExists(state->workFolder.CompFile()));
  EXPECT_TRUE(installed.Paths().empty());
}

TEST_P(ExtractionTest, AFileThatCannotBeReplacedFailsAndTheNextOneIsWritten) {
  Existing("C:\\Target\\locked.dll", "in use", kEntryTime - kMs);
  // The first target cannot be replaced; the test checks that this does not stop the second.
  machine.files.lockedFiles = {"C:\\Target\\locked.dll"};
  package.files = {{"C:\\Target\\locked.dll", 1, kEntryTime, 1, 32, Noise(20000, 1)},
                   {"C:\\Target\\next.dll", 1, kEntryTime, 1, 32, Noise(20000, 2)}};
  Prepare();
  EXPECT_EQ(Extract(), 1);
  machine.files.lockedFiles.clear();
  EXPECT_EQ(Read("C:\\Target\\locked.dll"), Bytes("in use"));
  EXPECT_EQ(Read("C:\\Target\\next.dll"), Noise(20000, 2));
  EXPECT_FALSE(TemporaryFilesLeft("C:\\Target"));
  EXPECT_EQ(installed.Paths(), std::vector<std::string>{"C:\\Target\\next.dll"});
}

// Where the system cannot move a file while it is open, the file is closed
// and moved by name, read-only targets included.
TEST_P(ExtractionTest, WithoutMovingOpenFilesTheMoveByNameInstalls) {
  // Opened files cannot be moved on this machine, so installation must close the temporary file
  // and move it by name, over a read-only target as well.
  machine.files.refuseOpenMoves = true;
  Existing("C:\\Target\\old.dll", "old", kEntryTime - kMs, 32 | kReadOnly);
  package.files = {{"C:\\Target\\old.dll", 1, kEntryTime, 1, 32, Noise(5000, 3)},
                   {"C:\\Target\\new.dll", 1, kEntryTime, 1, 32 | kReadOnly, Noise(7000, 4)}};
  Prepare();
  EXPECT_EQ(Extract(), 0);
  EXPECT_EQ(Read("C:\\Target\\old.dll"), Noise(5000, 3));
  EXPECT_EQ(Read("C:\\Target\\new.dll"), Noise(7000, 4));
  EXPECT_EQ(machine.files.Attributes("C:\\Target\\new.dll"), 32u | kReadOnly);
  os::TFileTime time = 0;
  EXPECT_TRUE(machine.files.LastWriteTime("C:\\Target\\old.dll", time));
  EXPECT_EQ(time, kEntryTime);
  EXPECT_FALSE(TemporaryFilesLeft("C:\\Target"));
}

// A large file lets messages through while it is copied, not only between
// files.
TEST_P(ExtractionTest, ALargeFileKeepsTheWindowResponsive) {
  package.files = {{"C:\\Target\\big.bin", 1, kEntryTime, 1, 32, Noise(400000, 5)}};
  Prepare();
  // The clock moves a good part of the responsive interval per look at it.
  machine.process.ticksPerQuery = TProgress::kResponsiveMs * 2 / 5;
  const int before = machine.process.pumps;
  EXPECT_EQ(Extract(), 0);
  EXPECT_GE(machine.process.pumps - before, 10) << "400 KB in 8 KiB pieces, a pump every few pieces";
}

// A temporary file left by a killed run is removed when its name is needed
// again; a folder of that name, or a file in use, is stepped over.
TEST_P(ExtractionTest, LeftoversOfAKilledRunAreRemovedWhenTheirNameIsNeeded) {
  // A read-only leftover under the first temporary name; it must be removed so that name can be
  // reused.
  machine.files.WriteFile("C:\\Target\\~setup0.tmp", Bytes("leftover"));
  machine.files.SetAttributes("C:\\Target\\~setup0.tmp", os::kAttributeReadOnly);
  // In the other folder the first name is a folder and the second a locked file, so the step must
  // step over both and use ~setup2.tmp.
  os::CreateFolders(machine.files, "C:\\Other\\~setup0.tmp");
  machine.files.WriteFile("C:\\Other\\~setup1.tmp", Bytes("in use"));
  machine.files.lockedFiles.push_back("C:\\Other\\~setup1.tmp");
  package.files = {{"C:\\Target\\app.exe", 1, kEntryTime, 1, 32, Noise(3000, 9)},
                   {"C:\\Other\\tool.exe", 1, kEntryTime, 1, 32, Noise(2000, 4)}};
  Prepare();
  EXPECT_EQ(Extract(), 0);
  EXPECT_EQ(Read("C:\\Target\\app.exe"), Noise(3000, 9));
  EXPECT_EQ(Read("C:\\Other\\tool.exe"), Noise(2000, 4));
  EXPECT_FALSE(machine.files.FileExists("C:\\Target\\~setup0.tmp")) << "the leftover went, and its name with the move";
  EXPECT_FALSE(machine.files.FileExists("C:\\Target\\~setup1.tmp"));
  EXPECT_TRUE(machine.files.FolderExists("C:\\Other\\~setup0.tmp"));
  EXPECT_EQ(Read("C:\\Other\\~setup1.tmp"), Bytes("in use"));
  // The third name was used and then moved onto tool.exe, so nothing remains under it.
  EXPECT_FALSE(machine.files.FileExists("C:\\Other\\~setup2.tmp"));
}

// Replacing a file that is there flushes the new content to the disk before
// the move, so that a power cut cannot leave an empty file in its place; a
// new file needs no such wait.
TEST_P(ExtractionTest, AReplacementIsOnTheDiskBeforeItTakesTheOldFilesPlace) {
  machine.files.WriteFile("C:\\Target\\old.exe", Bytes("old"));
  package.files = {{"C:\\Target\\old.exe", 1, kEntryTime, 1, 32, Bytes("new")},
                   {"C:\\Target\\fresh.exe", 1, kEntryTime, 1, 32, Bytes("fresh")}};
  Prepare();
  EXPECT_EQ(Extract(), 0);
  EXPECT_EQ(Read("C:\\Target\\old.exe"), Bytes("new"));
  // Only the temporary file that replaced old.exe was flushed; fresh.exe's had no file to
  // displace.
  EXPECT_EQ(machine.files.flushedToDisk, std::vector<std::string>{"C:\\Target\\~setup0.tmp"});
}

TEST_P(ExtractionTest, ATargetThatNamesNoFileFails) {
  package.files = {{"@$&%00", 1, kEntryTime, 1, 32, Bytes("lost")},
                   {"C:\\Target\\", 1, kEntryTime, 1, 32, Bytes("lost")},
                   {"C:\\Target\\ok.txt", 1, kEntryTime, 1, 32, Bytes("ok")}};
  // The first two targets name no file that can be written, the second only a folder, so 2
  // failures while ok.txt is still installed.
  Prepare();
  EXPECT_EQ(Extract(), 2);
  EXPECT_EQ(Read("C:\\Target\\ok.txt"), Bytes("ok"));
}

// The per-file layout's disks.
class DisksTest : public test::InstallTest {
 protected:
  DisksTest() { package.singleBlock = false; }

  int Extract() {
    page = std::make_unique<test::TRecordingPage>(state->record.settings);
    return ExtractAndEnd(*page, installed);
  }

  // Three files, each block on a disk of its own.
  test::TBuiltInstaller ThreeDisks() {
    package.files = {{"C:\\Target\\one.bin", 1, kEntryTime, 1, 32, Noise(5000, 1)},
                     {"C:\\Target\\two.bin", 1, kEntryTime, 1, 32, Noise(6000, 2)},
                     {"C:\\Target\\three.bin", 1, kEntryTime, 1, 32, Noise(7000, 3)}};
    package.singleBlock = false;
    // Built once only to learn the block sizes, then rebuilt with disks cut at them: the setup
    // program holds the first block, the second and third disks the others.
    test::TBuiltInstaller sized = package.Build();
    package.diskSizes = {sized.blockSizes[0], sized.blockSizes[1]};
    return package.Build();
  }

  std::unique_ptr<test::TRecordingPage> page;
  TInstalledFiles installed;
};

TEST_F(DisksTest, ABlockRunsOnFromTheSetupProgramIntoTheNextDisk) {
  package.files = {{"C:\\Target\\a.bin", 1, kEntryTime, 1, 32, Noise(5000, 1)},
                   {"C:\\Target\\b.bin", 1, kEntryTime, 1, 32, Noise(9000, 2)},
                   {"C:\\Target\\c.bin", 1, kEntryTime, 1, 32, Noise(100, 3)}};
  const auto sized = package.Build();
  package.diskSizes = {sized.blockSizes[0] + 10};  // b's block starts 10 bytes before disk 1 ends
  const auto built = package.Build();
  ASSERT_EQ(built.disks.size(), 1u);
  ASSERT_EQ(built.disks[0].size(), static_cast<size_t>(sized.blockSizes[1] + sized.blockSizes[2] - 10));
  Place(built);
  LoadState();
  EXPECT_EQ(Extract(), 0);
  EXPECT_EQ(Read("C:\\Target\\a.bin"), Noise(5000, 1));
  EXPECT_EQ(Read("C:\\Target\\b.bin"), Noise(9000, 2));
  EXPECT_EQ(Read("C:\\Target\\c.bin"), Noise(100, 3));
  EXPECT_FALSE(machine.files.FileExists(state->workFolder.CompFile()));
  EXPECT_TRUE(machine.process.messageBoxes.empty());
}

TEST_F(DisksTest, AMissingDiskIsAskedForAgainUntilCancelled) {
  Place(ThreeDisks());
  machine.files.DeleteFile(DiskPath(3));
  LoadState();
  // OK twice and then Cancel: three prompts for disk 3, then the cancellation box makes 4.
  machine.process.messageBoxAnswers = {os::kIdOk, os::kIdOk, os::kIdCancel};
  EXPECT_EQ(EndCode([&] { Extract(); }), kExitCancelled);

  const auto& boxes = machine.process.messageBoxes;
  ASSERT_EQ(boxes.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(boxes[i].text, "Please insert disk #3") << "asked again for the same disk";
    EXPECT_EQ(boxes[i].caption, "Product 1.0 Installation");
    EXPECT_EQ(boxes[i].flags, os::kMbOkCancel | os::kMbIconWarning);
    // The prompt is owned by the recording page's window, so it stays in front of the wizard.
    EXPECT_EQ(boxes[i].owner, test::TRecordingPage::kWindow);
  }
  EXPECT_EQ(boxes[3].text, "Installation cancelled.");
  EXPECT_EQ(boxes[3].flags, os::kMbOk | os::kMbIconError);
  EXPECT_EQ(Read("C:\\Target\\one.bin"), Noise(5000, 1));
  EXPECT_EQ(Read("C:\\Target\\two.bin"), Noise(6000, 2));
  EXPECT_FALSE(machine.files.FileExists("C:\\Target\\three.bin"));
  EXPECT_FALSE(TemporaryFilesLeft("C:\\Target"));
  // Cancelling removes the work folder as well as any temporary file.
  EXPECT_FALSE(machine.files.FolderExists(state->workFolder.Path())) << "the cancel cleans up";
}

TEST_F(DisksTest, ADiskInsertedWhileTheQuestionIsUpIsRead) {
  const auto built = ThreeDisks();
  Place(built);
  machine.files.DeleteFile(DiskPath(3));
  LoadState();
  machine.process.onMessageBox = [&](const sim::TMessageBoxCall&) {
    // The disk appears while the first prompt is up, so its OK reads it and no second prompt
    // comes.
    machine.files.WriteFile(DiskPath(3), built.disks[1]);
  };
  EXPECT_EQ(Extract(), 0);
  EXPECT_EQ(machine.process.messageBoxes.size(), 1u);
  EXPECT_EQ(Read("C:\\Target\\three.bin"), Noise(7000, 3));
  // One position per file, all three extracted.
  EXPECT_EQ(static_cast<int>(page->positions.size()), 3);
}

TEST_F(DisksTest, ADiskPatternWithoutTheNumberEndsAsDamagedInsteadOfAskingForever) {
  package.package.record.settings.Set(21, "same.pak");
  Place(ThreeDisks());
  machine.files.WriteFile("C:\\Downloads\\same.pak", {});
  LoadState();
  EXPECT_EQ(EndCode([&] { Extract(); }), kExitCorrupt);
}

TEST(CalendarTime, FieldsOfFileTimes) {
  const struct {
    int64_t time;
    TCalendarTime calendar;
  } cases[] = {
      {0, {1601, 1, 1, 0, 0, 0, 0}},
      {116444736000000000, {1970, 1, 1, 0, 0, 0, 0}},
      {94405824000000000, {1900, 3, 1, 0, 0, 0, 0}},
      {125963423999990000, {2000, 2, 29, 23, 59, 59, 999}},
      {kEntryTime + 9999, {2024, 5, 17, 9, 30, 15, 250}},  // below a millisecond does not count
      {-1, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CalendarTimeOf(c.time), c.calendar) << c.time;
}

TEST(FileEntry, ReadsItsFields) {
  TEntryList list(5, 1);
  // Fields in order: target, mode, time, uninstall and attributes; the target is taken as it
  // stands, and "01" still reads as a set uninstall flag.
  list.Texts() = {"@$&%04\\a.exe", "2", "-5", "01", "33"};
  const TFileEntry entry = ReadFileEntry(list, 0);
  EXPECT_EQ(entry.target, "@$&%04\\a.exe");
  EXPECT_EQ(entry.mode, 2);
  EXPECT_EQ(entry.time, -5);
  EXPECT_TRUE(entry.uninstall);
  EXPECT_EQ(entry.attributes, 33u);
  // Reading stops at the first character that is not a digit, so the trailing x is ignored.
  EXPECT_EQ(ReadInteger64("133604118152500000x"), 133604118152500000);
}

}  // namespace
}  // namespace orv
