// The fuzz seed corpus holds what its README says: every file is listed, and
// reading it gives what its line promises.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "format/block_reader.h"
#include "format/layout.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

const fs::path kCorpus = fs::path(ORV_SOURCE_DIR) / "tests/fuzz/corpus";

struct TCorpusLine {
  std::string path;  // target/name
  std::string expect;
};

// Lines of the form: - `target/name` (expect): description
std::vector<TCorpusLine> ReadmeLines() {
  std::ifstream readme(kCorpus / "README.md");
  std::vector<TCorpusLine> lines;
  for (std::string text; std::getline(readme, text);) {
    const size_t pathEnd = text.find("` (");
    const size_t expectEnd = text.find("): ");
    if (!text.starts_with("- `") || pathEnd == std::string::npos || expectEnd == std::string::npos) continue;
    lines.push_back({text.substr(3, pathEnd - 3), text.substr(pathEnd + 3, expectEnd - pathEnd - 3)});
  }
  return lines;
}

TBytes Load(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A good block reads until its content ends; that end reads as "data ends too
// early" like a cut block, so only other errors tell the two apart.
std::string BlockOutcome(const TBytes& bytes) {
  TMemoryStream source(bytes);
  TCompressedBlockReader reader(source);
  TBytes piece(8192);
  for (size_t total = 0; reader.Ready() && total < (64u << 20); total += piece.size()) {
    if (!reader.Read(piece.data(), piece.size())) break;
  }
  return BlockErrorName(reader.Error());
}

std::string PackageOutcome(const TBytes& bytes) {
  TMemoryStream file(bytes);
  TPackage package;
  const TPackageReadResult result = ReadPackage(file, package);
  return result.error == TPackageError::None ? "good" : PackageErrorName(result.error);
}

TEST(FuzzCorpus, EveryFileIsListedAndReadsAsItsLineSays) {
  const auto lines = ReadmeLines();
  ASSERT_GE(lines.size(), 20u);
  std::set<std::string> listed;
  for (const auto& line : lines) {
    SCOPED_TRACE(line.path);
    listed.insert(line.path);
    const TBytes bytes = Load(kCorpus / line.path);
    ASSERT_FALSE(bytes.empty());
    if (line.path.starts_with("block_reader/")) {
      const std::string expect = line.expect == "good" ? BlockErrorName(TBlockError::Truncated) : line.expect;
      EXPECT_EQ(BlockOutcome(bytes), expect);
    } else {
      EXPECT_EQ(PackageOutcome(bytes), line.expect);
    }
  }
  for (const auto& target : {"block_reader", "package_reader"}) {
    for (const auto& entry : fs::directory_iterator(kCorpus / target)) {
      EXPECT_TRUE(listed.count(std::string(target) + "/" + entry.path().filename().string()))
          << entry.path() << " has no line in the README";
    }
  }
}

}  // namespace
}  // namespace orv
