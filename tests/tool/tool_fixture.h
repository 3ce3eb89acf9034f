// Shared pieces of the package tool's tests: a scratch folder per test, small
// files made on the spot, manifests written from JSON, and the command line
// run with its output and exit code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orv::tool::test {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::vector<uint8_t> ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes);
void WriteText(const fs::path& path, const std::string& text);
// Bytes that LZMA cannot shrink much, so that blocks take many chunks.
std::vector<uint8_t> NoiseBytes(size_t size, uint32_t seed);
// The files of a folder, relative to it, sorted.
std::vector<std::string> FilesUnder(const fs::path& folder);

struct TRun {
  int code = -1;
  std::string out;  // stdout and stderr together
};
TRun RunTool(const std::string& arguments);

class TToolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  fs::path Path(const std::string& name) const { return dir_ / name; }
  // A 1 KiB stand-in for the setup program.
  fs::path Stub();
  fs::path WriteManifest(const json& manifest, const std::string& name = "manifest.json");
  // Builds through the library; fails the test on an error.
  fs::path Build(const json& manifest, const std::string& output = "setup.exe");

  fs::path dir_;
};

}  // namespace orv::tool::test
