// What was checked is what is installed: the program's own file is read
// through the one stream opened at the start, and a per-file block is read
// back from the scratch file through the stream it was written with, so
// another program that swaps or rewrites either file meanwhile changes
// nothing that is installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>

#include "base/exit_codes.h"
#include "engine/installation_run.h"
#include "install_fixture.h"

namespace orv {
namespace {

using test::Bytes;
using test::Noise;

constexpr const char* kTarget = "C:\\Target\\app.bin";
constexpr const char* kOtherSetup = "C:\\Downloads\\other.exe";
constexpr const char* kExtracting = "Extracting files...";

// How another program swaps the setup program once the check of the file
// data passed: through the system, which the hold refuses, and behind the
// system's back, as on a machine that would let it.
struct TSwap {
  const char* what;
  std::function<bool(sim::TSimFileSystem&)> swap;  // false when the system refused it
};

const TSwap kSwaps[] = {
    {"moved over the program's name",
     [](sim::TSimFileSystem& files) { return files.MoveReplace(kOtherSetup, files.modulePath); }},
    {"rewritten in place",
     [](sim::TSimFileSystem& files) {
       auto other = files.ReadFile(kOtherSetup);
       auto stream = files.Open(files.modulePath, os::TOpenMode::ReadWrite);
       const auto size = static_cast<int64_t>(other.size());
       return stream && stream->Write(other.data(), size) == size;
     }},
    {"renamed away and replaced",
     [](sim::TSimFileSystem& files) {
       return files.MoveReplace(files.modulePath, "C:\\Downloads\\setup.old") &&
              files.MoveReplace(kOtherSetup, files.modulePath);
     }},
    {"replaced where the system would let it",
     [](sim::TSimFileSystem& files) {
       std::filesystem::rename(files.HostPath(kOtherSetup), files.HostPath(files.modulePath));
       return true;
     }},
};

class HeldFilesTest : public test::InstallTest {
 protected:
  explicit HeldFilesTest(bool singleBlock) {
    package.singleBlock = singleBlock;
    // Stored, the other package has the very same layout: every offset the
    // program read at the start holds valid data in it too.
    package.compressedFiles = false;
    package.files = {{kTarget, 1, 133604118152500000, 1, 32, Bytes("checked content")},
                     {"C:\\Target\\b.bin", 1, 133604118152500000, 1, 32, Noise(3000, 1)}};
  }

  // The same package with other file contents of the same sizes.
  std::vector<uint8_t> OtherSetup() {
    test::TInstallPackage other = package;
    other.files[0].content = Bytes("swapped content");
    other.files[1].content = Noise(3000, 2);
    return other.Build().setup;
  }

  // Runs the installation; act runs once, after the check of the file data
  // and before the extraction opens anything.
  int Run(const std::function<void()>& act) {
    page = std::make_unique<test::TRecordingPage>(state->record.settings);
    page->onStatus = [&](const std::string& text) {
      if (text == kExtracting) act();
    };
    return EndCode([&] { ActOn(RunInstallation(*state, page.get()), page.get()); });
  }

  std::unique_ptr<test::TRecordingPage> page;
};

class SwappedSetupTest : public HeldFilesTest, public ::testing::WithParamInterface<std::tuple<bool, int>> {
 protected:
  SwappedSetupTest() : HeldFilesTest(std::get<0>(GetParam())) {}
};

INSTANTIATE_TEST_SUITE_P(LayoutsAndSwaps, SwappedSetupTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Range(0, static_cast<int>(std::size(kSwaps)))),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "SingleBlock" : "PerFile") + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST_P(SwappedSetupTest, ASetupProgramSwappedAfterTheCheckChangesNothingThatIsInstalled) {
  const TSwap& swap = kSwaps[std::get<1>(GetParam())];
  const auto other = OtherSetup();
  Prepare();
  ASSERT_EQ(Read(machine.files.modulePath).size(), other.size()) << "the same layout";
  machine.files.WriteFile(kOtherSetup, other);
  bool swapped = false;
  EXPECT_EQ(Run([&] { swapped = swap.swap(machine.files); }), -1) << swap.what;
  EXPECT_EQ(Read(kTarget), Bytes("checked content")) << swap.what;
  EXPECT_EQ(Read("C:\\Target\\b.bin"), Noise(3000, 1)) << swap.what;
  // Through the system, the held file cannot be changed while the program
  // runs.
  const bool behindTheSystemsBack = &swap == &kSwaps[std::size(kSwaps) - 1];
  EXPECT_EQ(swapped, behindTheSystemsBack) << swap.what;
}

class ScratchFileTest : public HeldFilesTest {
 protected:
  ScratchFileTest() : HeldFilesTest(false) {}
};

// The per-file layout gathers each block in the work folder's scratch file
// first. Another program that writes its own block there while the program
// gathers, or before it reads the block back, finds the file held.
TEST_F(ScratchFileTest, AScratchFileRewrittenBeforeItIsCopiedChangesNothingThatIsInstalled) {
  // More than one piece of the gathering, so that messages pass between its
  // writing and its reading.
  package.files = {{kTarget, 1, 133604118152500000, 1, 32, Noise(700000, 3)}};
  test::TInstallPackage attacker = package;
  attacker.files[0].content = Bytes("planted");
  const test::TBuiltInstaller theirs = attacker.Build();
  const std::vector<uint8_t> theirBlock(theirs.setup.begin() + theirs.fileOffset,
                                        theirs.setup.begin() + theirs.fileOffset + theirs.blockSizes[0]);
  const test::TBuiltInstaller ours = Prepare();
  ASSERT_GT(ours.blockSizes[0], 512 * 1024) << "gathered in more than one piece";

  int attempts = 0, rewrites = 0;
  machine.process.onPump = [&] {
    const std::string scratch = state->workFolder.CompFile();
    if (attempts > 0 || !machine.files.FileExists(scratch)) return;
    ++attempts;
    if (auto stream = machine.files.Open(scratch, os::TOpenMode::Create)) {
      stream->Write(theirBlock.data(), static_cast<int64_t>(theirBlock.size()));
      ++rewrites;
    }
    machine.files.WriteFile("C:\\theirs.tmp", theirBlock);
    if (machine.files.MoveReplace("C:\\theirs.tmp", scratch)) ++rewrites;
  };
  EXPECT_EQ(Run([] {}), -1);
  EXPECT_EQ(attempts, 1) << "the gathered block was there to be rewritten";
  EXPECT_EQ(rewrites, 0);
  EXPECT_EQ(Read(kTarget), Noise(700000, 3));
}

}  // namespace
}  // namespace orv
