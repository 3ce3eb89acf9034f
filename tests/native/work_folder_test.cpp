#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>

#include "os/sim/sim.h"
#include "sim_setup.h"
#include "base/stream_copy.h"
#include "engine/work_folder.h"

namespace orv {
namespace {

class WorkFolderTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> Read(const std::string& path) { return machine.files.ReadFile(path); }

  sim::TSimMachine machine;
  TWorkFolder folder{machine.files};
};

using test::WorkFolders;

bool IsHexDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(WorkFolderTest, EachRunMakesAFolderOfItsOwnUnderTheTemporaryFolder) {
  EXPECT_EQ(folder.Path(), "") << "no folder before it is made";
  EXPECT_EQ(folder.WorkFile(15), "");
  for (const char* temp : {"C:\\Users\\user\\Temp\\", "C:\\Users\\user\\Temp"}) {
    machine.files.tempPath = temp;
    TWorkFolder run(machine.files);
    ASSERT_TRUE(run.Create()) << temp;
    const std::string prefix = "C:\\Users\\user\\Temp\\$inst";
    ASSERT_EQ(run.Path().rfind(prefix, 0), 0u) << run.Path();
    const std::string unique = run.Path().substr(prefix.size(), run.Path().size() - prefix.size() - 1);
    EXPECT_EQ(unique.size(), 16u) << run.Path();
    EXPECT_TRUE(IsHexDigits(unique)) << run.Path();
    EXPECT_EQ(run.Path().back(), '\\');
    EXPECT_TRUE(machine.files.FolderExists(run.Path()));
    EXPECT_EQ(run.WorkFile(15), run.Path() + "15.tmp");
    EXPECT_EQ(run.CompFile(), run.Path() + "compfile.tmp");
  }
  EXPECT_TRUE(WorkFolders(machine.files).empty()) << "each run took its folder away";
}

// Two setups of one user at the same time: neither writes over nor deletes
// the other's work files.
TEST_F(WorkFolderTest, TwoRunsKeepApart) {
  TWorkFolder other(machine.files);
  ASSERT_TRUE(folder.Create());
  ASSERT_TRUE(other.Create());
  EXPECT_NE(folder.Path(), other.Path());
  ASSERT_TRUE(folder.WriteWorkFile(15, {'m', 'i', 'n', 'e'}));
  ASSERT_TRUE(other.WriteWorkFile(15, {'o', 't', 'h', 'e', 'r'}));
  auto scratch = other.CreateCompFile();
  ASSERT_NE(scratch, nullptr);
  scratch.reset();
  other.Cleanup();
  EXPECT_EQ(Read(folder.WorkFile(15)), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
  EXPECT_FALSE(machine.files.FolderExists(other.Path()));
  EXPECT_TRUE(machine.files.FolderExists(folder.Path()));
}

// Anyone may create names in a shared temporary folder before the setup
// runs. Whatever stands at the fixed name the program once used, it is
// neither written into nor cleaned up.
TEST_F(WorkFolderTest, WhatIsPlantedAtTheOldFixedNameIsNotUsed) {
  const std::string old = machine.files.tempPath + "$inst";
  struct Case {
    const char* what;
    std::string victim;  // where a write through the planted name would land
  };
  const Case cases[] = {{"a folder", old}, {"a junction", "C:\\Victim"}};
  for (const auto& c : cases) {
    sim::TSimMachine fresh;
    fresh.files.WriteFile(c.victim + "\\15.tmp", {'v'});
    fresh.files.WriteFile(c.victim + "\\0.tmp", {'v'});
    if (c.victim != old) fresh.files.PlantJunction(old, c.victim);
    TWorkFolder run(fresh.files);
    ASSERT_TRUE(run.Create()) << c.what;
    EXPECT_NE(run.Path(), old + "\\") << c.what;
    EXPECT_TRUE(run.WriteWorkFile(15, {'o', 'u', 'r', 's'})) << c.what;
    run.Cleanup();
    EXPECT_EQ(fresh.files.ReadFile(c.victim + "\\15.tmp"), std::vector<uint8_t>{'v'}) << c.what;
    EXPECT_EQ(fresh.files.ReadFile(c.victim + "\\0.tmp"), std::vector<uint8_t>{'v'}) << c.what;
    EXPECT_EQ(fresh.files.ListFiles(c.victim).size(), 2u) << c.what;
    EXPECT_EQ(WorkFolders(fresh.files), std::vector<std::string>{"$inst"}) << c.what;
  }
}

// Whoever learns or guesses the next name and takes it first only makes the
// program draw another.
TEST_F(WorkFolderTest, ANameThatIsTakenIsNeverReused) {
  const std::string taken = machine.files.tempPath + "$inst00000000000000a1";
  const struct {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a folder", [&] { machine.files.WriteFile(taken + "\\15.tmp", {'v'}); }},
      {"a file", [&] { machine.files.WriteFile(taken, {'v'}); }},
      {"a junction",
       [&] {
         machine.files.WriteFile("C:\\Victim\\15.tmp", {'v'});
         machine.files.PlantJunction(taken, "C:\\Victim");
       }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(machine.files.HostPath(taken));
    c.plant();
    machine.files.randomDraws = {0xa1, 0xa1, 0xb2};
    TWorkFolder run(machine.files);
    ASSERT_TRUE(run.Create()) << c.what;
    EXPECT_EQ(run.Path(), machine.files.tempPath + "$inst00000000000000b2\\") << c.what;
    ASSERT_TRUE(run.WriteWorkFile(15, {'o'}));
    run.Cleanup();
    EXPECT_FALSE(machine.files.FolderExists(run.Path())) << c.what;
    EXPECT_EQ(machine.files.Attributes(taken) == os::kNoAttributes, false) << c.what << " was removed";
  }
  EXPECT_EQ(Read("C:\\Victim\\15.tmp"), std::vector<uint8_t>{'v'});
  // With every draw taken, there is no work folder rather than a shared one.
  machine.files.randomDraws = std::deque<uint64_t>(16, 0xa1);
  EXPECT_FALSE(folder.Create());
  EXPECT_FALSE(folder.WriteWorkFile(15, {'o'}));
  EXPECT_EQ(folder.CreateCompFile(), nullptr);
}

// A file that appeared in the folder under a work file's name is not the
// program's: it is neither written over nor deleted. The program's own
// earlier file of a kind is replaced by its later one.
TEST_F(WorkFolderTest, AWorkFileNameThatExistsIsNotOverwritten) {
  ASSERT_TRUE(folder.Create());
  machine.files.WriteFile(folder.WorkFile(15), {'t', 'h', 'e', 'i', 'r', 's'});
  machine.files.WriteFile(folder.CompFile(), {'t'});
  EXPECT_FALSE(folder.WriteWorkFile(15, {'o', 'u', 'r', 's'}));
  EXPECT_EQ(folder.CreateCompFile(), nullptr);
  ASSERT_TRUE(folder.WriteWorkFile(16, {'1'}));
  ASSERT_TRUE(folder.WriteWorkFile(16, {'2'}));
  EXPECT_EQ(Read(folder.WorkFile(16)), std::vector<uint8_t>{'2'});
  folder.Cleanup();
  EXPECT_EQ(Read(folder.WorkFile(15)), (std::vector<uint8_t>{'t', 'h', 'e', 'i', 'r', 's'}));
  EXPECT_EQ(Read(folder.CompFile()), std::vector<uint8_t>{'t'});
  EXPECT_FALSE(machine.files.FileExists(folder.WorkFile(16)));
  EXPECT_TRUE(machine.files.FolderExists(folder.Path())) << "what others put there keeps the folder";
}

// The scratch file is read back through the stream it was written with;
// while it is open, another program can neither rewrite, replace nor delete
// it.
TEST_F(WorkFolderTest, TheScratchFileIsHeldFromItsWritingToItsReading) {
  ASSERT_TRUE(folder.Create());
  auto scratch = folder.CreateCompFile();
  ASSERT_NE(scratch, nullptr);
  ASSERT_EQ(scratch->Write("block", 5), 5);
  machine.files.WriteFile("C:\\other.tmp", {'x'});
  EXPECT_EQ(machine.files.Open(folder.CompFile(), os::TOpenMode::Create), nullptr);
  EXPECT_EQ(machine.files.Open(folder.CompFile(), os::TOpenMode::ReadWrite), nullptr);
  EXPECT_FALSE(machine.files.MoveReplace("C:\\other.tmp", folder.CompFile()));
  EXPECT_FALSE(machine.files.DeleteFile(folder.CompFile()));
  char back[5] = {};
  ASSERT_EQ(scratch->Seek(0), 0);
  ASSERT_EQ(scratch->Read(back, 5), 5);
  EXPECT_EQ(std::string(back, 5), "block");
  scratch.reset();
  folder.RemoveCompFile();
  EXPECT_FALSE(machine.files.FileExists(folder.CompFile()));
}

TEST_F(WorkFolderTest, CleanupRemovesEveryFileItWroteAndTheFolder) {
  ASSERT_TRUE(folder.Create());
  // Kinds outside the fixed ranges (18, 19, 200) are removed too, because the
  // program wrote them; so is the extraction's scratch file.
  for (int kind : {0, 15, 18, 19, 21, 51, 200}) ASSERT_TRUE(folder.WriteWorkFile(kind, {1, 2, 3}));
  auto scratch = folder.CreateCompFile();
  ASSERT_NE(scratch, nullptr);
  scratch->Write("\x09", 1);
  scratch.reset();
  folder.Cleanup();
  EXPECT_FALSE(machine.files.FolderExists(folder.Path()));
}

TEST_F(WorkFolderTest, CleanupLeavesFilesItDidNotWriteAndKeepsTheFolder) {
  ASSERT_TRUE(folder.Create());
  ASSERT_TRUE(folder.WriteWorkFile(15, {1}));
  machine.files.WriteFile(folder.Path() + "foreign.dat", {1});
  machine.files.WriteFile(folder.WorkFile(17), {1});  // a kind the start-up may write
  folder.Cleanup();
  EXPECT_TRUE(machine.files.FileExists(folder.Path() + "foreign.dat"));
  EXPECT_TRUE(machine.files.FileExists(folder.WorkFile(17)));
  EXPECT_FALSE(machine.files.FileExists(folder.WorkFile(15)));
  EXPECT_TRUE(machine.files.FolderExists(folder.Path()));
}

TEST_F(WorkFolderTest, CleanupOfAMissingFolderIsHarmless) {
  folder.Cleanup();
  folder.Cleanup();
  ASSERT_TRUE(folder.Create());
  folder.Cleanup();
  folder.Cleanup();
  EXPECT_TRUE(WorkFolders(machine.files).empty());
}

// A run that leaves through an exception, not through one of its ends,
// still takes its work files and folder away.
TEST_F(WorkFolderTest, AFolderLeftWithoutItsCleanupGoesWithItsOwner) {
  std::string path;
  {
    TWorkFolder run(machine.files);
    ASSERT_TRUE(run.Create());
    ASSERT_TRUE(run.WriteWorkFile(15, {1}));
    path = run.Path();
  }
  EXPECT_FALSE(machine.files.FolderExists(path));
}

// Records the size of every read, and can end early.
class TRecordingSource : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  int64_t Read(void* buffer, int64_t count) override {
    reads.push_back(count);
    return TMemoryStream::Read(buffer, count);
  }
  std::vector<int64_t> reads;
};

TEST(StreamCopy, CopiesInHalfMegabytePiecesAndPumpsAfterEach) {
  std::vector<uint8_t> data(1000000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  TRecordingSource source(data);
  TMemoryStream destination;
  int pumps = 0;
  EXPECT_EQ(StreamCopy(destination, source, 1000000, [&] { ++pumps; }), 1000000);
  EXPECT_EQ(source.reads, (std::vector<int64_t>{524288, 475712}));
  EXPECT_EQ(pumps, 2);
  EXPECT_EQ(destination.Data(), data);
}

TEST(StreamCopy, StopsAtAnEarlyEndAndAtNothing) {
  TRecordingSource shortSource(std::vector<uint8_t>(1000, 5));
  TMemoryStream destination;
  EXPECT_EQ(StreamCopy(destination, shortSource, 600000), 1000);
  EXPECT_EQ(destination.Size(), 1000);
  TRecordingSource empty;
  EXPECT_EQ(StreamCopy(destination, empty, 0), 0);
  EXPECT_TRUE(empty.reads.empty());
}

}  // namespace
}  // namespace orv
