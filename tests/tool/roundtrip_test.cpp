// Build, then read back: the package, the record, verification and extraction
// agree with the manifest in both file layouts, with and without LZMA, and
// with the per-file blocks cut across three disks.
#include <gtest/gtest.h>

#include "builder.h"
#include "errors.h"
#include "extractor.h"
#include "file_time.h"
#include "installer.h"
#include "list_tables.h"
#include "manifest.h"
#include "record_builder.h"
#include "verifier.h"
#include "tool_fixture.h"

namespace orv::tool::test {
namespace {

// Each TLayoutCase names a file layout, a compression and optional disk sizes. In SetUp, RoundTrip
// writes four sources of 13, 20000, 0 and 9000 bytes, plus a licence and a header picture.
// Manifest describes them with times one second apart and adds "disks" only when sizes are given.
// The parameterized tests build through the fixture, then open, verify and extract the installer
// and compare the results with the manifest and the sources. BuildFailure covers builds that must
// throw and leave the scratch folder as it was.
struct TLayoutCase {
  const char* name;
  const char* layout;
  const char* compression;
  // The first size is the installer's own share and the second is disk2.pak's, with the rest going
  // to disk3.pak; an empty list writes no disk files.
  std::vector<int64_t> disks;
};

// With stored blocks the block sizes are known: 30, 20033, 17 and 9025 bytes,
// so disks of 10000 and 15000 bytes cut block 1 after disk 1 and block 3 after
// disk 2, and disk 3 holds the last 4105 bytes.
const TLayoutCase kLayouts[] = {
    {"SingleLzma", "single", "lzma", {}},
    {"SingleStored", "single", "stored", {}},
    {"PerFileStoredOverThreeDisks", "per-file", "stored", {10000, 15000}},
    {"PerFileLzmaOverThreeDisks", "per-file", "lzma", {10000, 15000}},
    {"PerFileOneDisk", "per-file", "lzma", {}},
};

struct TSource {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* target;
};

class RoundTrip : public TToolTest, public ::testing::WithParamInterface<TLayoutCase> {
 protected:
  void SetUp() override {
    TToolTest::SetUp();
    // The empty file yields a block with no data bytes, and seeds 1 and 2 make the two noise files
    // differ.
    sources_ = {{"app.txt", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'}, "@$&%04\\app.txt"},
                {"data.bin", NoiseBytes(20000, 1), "@$&%04\\data\\data.bin"},
                {"empty.txt", {}, "@$&%04\\empty.txt"},
                {"big.bin", NoiseBytes(9000, 2), "@$&%05\\Notes\\big.bin"}};
    for (const auto& source : sources_) WriteBytes(Path(source.name), source.bytes);
    WriteText(Path("licence.rtf"), "{\\rtf1 Licence}");
    WriteBytes(Path("header.bmp"), {'B', 'M', 1, 2, 3});
  }

  json Manifest() const {
    json files = json::array();
    for (size_t i = 0; i < sources_.size(); ++i)
      files.push_back({{"source", sources_[i].name}, {"target", sources_[i].target},
                       {"time", 133486382456780000 + static_cast<int64_t>(i) * 10'000'000}});
    json manifest = {{"product", "Northwind Notes"},
                     {"layout", GetParam().layout},
                     {"compression", GetParam().compression},
                     {"files", files},
                     {"items", {{{"kind", 15}, {"source", "licence.rtf"}}, {{"kind", 4}, {"source", "header.bmp"}}}},
                     {"registry", {{{"root", 2}, {"key", "Software\\Example"}, {"value_name", "Path"}, {"data", "@$&%04"}}}}};
    // Disks are added only when given, since the manifest refuses them outside the per-file
    // layout.
    if (!GetParam().disks.empty()) manifest["disks"] = GetParam().disks;
    return manifest;
  }

  std::vector<TSource> sources_;
};

TEST_P(RoundTrip, PackageAndRecordReadBack) {
  const fs::path installer = Build(Manifest());
  const TInstaller opened = OpenInstaller(installer);
  const TPackage& package = opened.package;
  // The 1024-byte stub comes first, so the package starts right after it.
  EXPECT_EQ(package.trailer.setupOffset, 1024);
  EXPECT_EQ(package.itemKinds, (std::vector<uint8_t>{0, 15, 4}));
  EXPECT_EQ(package.items[1].data, ReadBytes(Path("licence.rtf")));
  // Item 0 must equal a record made afresh from the manifest file that Build wrote, so building
  // stores exactly what MakeSetupRecord produces.
  EXPECT_EQ(package.items[0].data, MakeSetupRecord(LoadManifest(Path("manifest.json"))).Serialize());
  EXPECT_EQ(opened.SingleBlock(), std::string(GetParam().layout) == "single");
  // A single-block package lists no block sizes, while the per-file layout lists one per source,
  // four here.
  EXPECT_EQ(package.blockSizes.size(), opened.SingleBlock() ? 0u : sources_.size());
  // The lists and the trailer fill the file to its end.
  EXPECT_EQ(package.trailer.fileOffset + package.trailer.fileStoredSize +
                static_cast<int64_t>(package.blockSizes.size()) * 8 + package.trailer.itemCount + 42,
            static_cast<int64_t>(fs::file_size(installer)));
}

TEST_P(RoundTrip, DisksHoldTheirSizesAndTheRest) {
  const fs::path installer = Build(Manifest());
  const TInstaller opened = OpenInstaller(installer);
  const auto& disks = GetParam().disks;
  if (disks.empty()) {
    EXPECT_FALSE(fs::exists(Path("disk2.pak")));
    return;
  }
  int64_t total = 0;
  // The summed block sizes are the bytes spread over all disks; the first disk's share is what the
  // trailer records as the stored size.
  for (size_t i = 0; i < opened.package.blockSizes.size(); ++i) total += BlockSize(opened.package, i);
  EXPECT_EQ(opened.package.trailer.fileStoredSize, disks[0]);
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(Path("disk2.pak"))), disks[1]);
  // With stored blocks the total is 30 + 20033 + 17 + 9025 = 29105, so disk 3 gets 29105 - 10000 -
  // 15000 bytes.
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(Path("disk3.pak"))), total - disks[0] - disks[1]);
  EXPECT_FALSE(fs::exists(Path("disk4.pak")));
  if (std::string(GetParam().compression) == "stored") {
    EXPECT_EQ(opened.package.blockSizes, (std::vector<int64_t>{30, 20033, 17, 9025}));
  }
}

TEST_P(RoundTrip, VerifiesAndExtracts) {
  const fs::path installer = Build(Manifest());
  const std::string summary = VerifyInstaller(installer);
  // The summary starts with the installer's file name and counts three items and four files.
  EXPECT_EQ(summary.rfind("OK setup.exe: 3 items, 4 files", 0), 0u) << summary;
  const auto extracted = ExtractInstaller(installer, Path("out"));
  ASSERT_EQ(extracted.size(), sources_.size());
  for (size_t i = 0; i < sources_.size(); ++i) {
    const fs::path path = Path("out") / extracted[i].path;
    EXPECT_EQ(ReadBytes(path), sources_[i].bytes) << sources_[i].target;
    // Each extracted file must carry its manifest time.
    EXPECT_EQ(HostFileTime(path), 133486382456780000 + static_cast<int64_t>(i) * 10'000'000) << sources_[i].target;
  }
  // Targets keep their leading macro as a folder name, and items are written under items/ as
  // index, kind and extension.
  EXPECT_EQ(FilesUnder(Path("out")),
            (std::vector<std::string>{"@$&%04/app.txt", "@$&%04/data/data.bin", "@$&%04/empty.txt",
                                      "@$&%05/Notes/big.bin", "items/0-setup-record.bin", "items/1-kind15.rtf",
                                      "items/2-kind4.bmp"}));
}

// Instances are named after their case, and SetUp turns the '/' in those names into '_' for the
// scratch folder.
INSTANTIATE_TEST_SUITE_P(Layouts, RoundTrip, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

class BuildFailure : public TToolTest {};

// A source that disappears in the middle of a build stops it after the disk
// files were started: nothing of the build may stay, and an older installer
// keeps its content.
TEST_F(BuildFailure, LeavesNoFileBehind) {
  WriteBytes(Path("a.bin"), NoiseBytes(30000, 3));
  WriteBytes(Path("b.bin"), NoiseBytes(100, 4));
  WriteText(Path("setup.exe"), "older installer");
  const json manifest = {{"layout", "per-file"},
                         {"disks", {5000, 5000}},
                         {"files", {{{"source", "a.bin"}, {"target", "a"}}, {{"source", "b.bin"}, {"target", "b"}}}}};
  // The manifest is loaded before b.bin is removed, so loading succeeds and the missing source
  // surfaces only during the build.
  const TManifest loaded = LoadManifest(WriteManifest(manifest));
  fs::remove(Path("b.bin"));
  try {
    BuildInstaller(loaded, Stub(), Path("setup.exe"));
    ADD_FAILURE() << "built";
  } catch (const TManifestError& error) {
    EXPECT_EQ(error.Field(), "files[1].source");
  }
  // Only the inputs and the older setup.exe remain: no disk files and no partial output, with
  // b.bin already removed.
  EXPECT_EQ(FilesUnder(dir_), (std::vector<std::string>{"a.bin", "manifest.json", "setup.exe", "stub.exe"}));
  const auto older = ReadBytes(Path("setup.exe"));
  EXPECT_EQ(std::string(older.begin(), older.end()), "older installer");
}

TEST_F(BuildFailure, DiskPatternMustNumberSeveralDisks) {
  WriteBytes(Path("a.bin"), NoiseBytes(100, 3));
  const json manifest = {{"layout", "per-file"},
                         {"disks", {10, 10}},
                         {"settings", {{"21", "disk.pak"}}},
                         {"files", {{{"source", "a.bin"}, {"target", "a"}}}}};
  try {
    BuildInstaller(LoadManifest(WriteManifest(manifest)), Stub(), Path("setup.exe"));
    ADD_FAILURE() << "built";
  } catch (const TManifestError& error) {
    EXPECT_EQ(error.Field(), "settings.21");
  }
  // No setup.exe existed before, so none may be left.
  EXPECT_FALSE(fs::exists(Path("setup.exe")));
}

}  // namespace
}  // namespace orv::tool::test
