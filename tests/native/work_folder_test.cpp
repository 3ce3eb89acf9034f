#include <gtest/gtest.h>

#include "os/sim/sim.h"
#include "base/stream_copy.h"
#include "engine/work_folder.h"

namespace orv {
namespace {

class WorkFolderTest : public ::testing::Test {
 protected:
  sim::TSimMachine machine;
  TWorkFolder folder{machine.files};
};

TEST_F(WorkFolderTest, NamesLieUnderTheTemporaryFolder) {
  EXPECT_EQ(folder.Path(), "C:\\Users\\user\\Temp\\$inst\\");
  EXPECT_EQ(folder.WorkFile(15), "C:\\Users\\user\\Temp\\$inst\\15.tmp");
  EXPECT_EQ(folder.CompFile(), "C:\\Users\\user\\Temp\\$inst\\compfile.tmp");
  machine.files.tempPath = "C:\\Temp";  // without its trailing backslash
  EXPECT_EQ(folder.Path(), "C:\\Temp\\$inst\\");
}

TEST_F(WorkFolderTest, CleanupRemovesEveryFileItWroteAndTheFolder) {
  ASSERT_TRUE(folder.Create());
  // Kinds outside the fixed ranges (18, 19, 200) are removed too, because the
  // program wrote them; so is the extraction's scratch file.
  for (int kind : {0, 15, 18, 19, 21, 51, 200}) ASSERT_TRUE(folder.WriteWorkFile(kind, {1, 2, 3}));
  machine.files.WriteFile(folder.CompFile(), {9});
  folder.Cleanup(1);
  EXPECT_FALSE(machine.files.FolderExists(folder.Path()));
}

TEST_F(WorkFolderTest, CleanupLeavesFilesItDidNotWriteAndKeepsTheFolder) {
  ASSERT_TRUE(folder.Create());
  machine.files.WriteFile(folder.Path() + "foreign.dat", {1});
  machine.files.WriteFile(folder.WorkFile(17), {1});  // a kind of the fixed range
  machine.files.WriteFile(folder.WorkFile(22), {1});  // beyond 20 + n for n = 1
  folder.Cleanup(1);
  EXPECT_TRUE(machine.files.FileExists(folder.Path() + "foreign.dat"));
  EXPECT_FALSE(machine.files.FileExists(folder.WorkFile(17)));
  EXPECT_TRUE(machine.files.FileExists(folder.WorkFile(22)));
  EXPECT_TRUE(machine.files.FolderExists(folder.Path()));
}

TEST_F(WorkFolderTest, CleanupOfAMissingFolderIsHarmless) {
  folder.Cleanup(-5);
  folder.Cleanup(2000000000);
  EXPECT_FALSE(machine.files.FolderExists(folder.Path()));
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
