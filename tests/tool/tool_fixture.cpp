/*
 * Holds the test helpers: byte and text file I/O, repeatable noise bytes, sorted file listings,
 * and running the command-line tool through a shell pipe. TToolTest gives each test a fresh
 * scratch folder under the system temp folder and removes it only when the test passed. Stub,
 * WriteManifest and Build all write into that folder, and Build chains them: manifest file, stub,
 * then BuildInstaller.
 */
#include "tool_fixture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "builder.h"
#include "manifest.h"

namespace orv::tool::test {

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, since the stream yields no bytes.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // Parent folders are created first, so tests can write nested paths directly.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const fs::path& path, const std::string& text) { WriteBytes(path, {text.begin(), text.end()}); }

std::vector<uint8_t> NoiseBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  // Xorshift steps with shifts 13, 17 and 5, and each byte is the state's low 8 bits, so a seed
  // always yields the same bytes.
  uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<uint8_t>(state);
  }
  return bytes;
}

std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

TRun RunTool(const std::string& arguments) {
  TRun run;
  // The tool path is single-quoted for the shell, and stderr is merged into the same pipe.
  const std::string command = std::string("'") + ORV_PKGTOOL + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  // If popen fails, the run keeps code -1 and empty output.
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  // A tool ended by a signal reports -1 rather than an exit code.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void TToolTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Parameterized test names contain '/', which would otherwise add a folder level.
  std::replace(name.begin(), name.end(), '/', '_');
  // The process id keeps concurrent runs apart, and remove_all clears anything left by an earlier
  // run with the same pid and name.
  dir_ = fs::temp_directory_path() / ("orv-pkgtool-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

void TToolTest::TearDown() {
  // Folders of failed tests are kept for inspection.
  if (!HasFailure()) fs::remove_all(dir_);
}

fs::path TToolTest::Stub() {
  const fs::path stub = Path("stub.exe");
  // Written once per folder with seed 99, and reused by later calls.
  if (!fs::exists(stub)) WriteBytes(stub, NoiseBytes(1024, 99));
  return stub;
}

fs::path TToolTest::WriteManifest(const json& manifest, const std::string& name) {
  const fs::path path = Path(name);
  WriteText(path, manifest.dump(2));
  return path;
}

fs::path TToolTest::Build(const json& manifest, const std::string& output) {
  const fs::path path = Path(output);
  try {
    BuildInstaller(LoadManifest(WriteManifest(manifest)), Stub(), path);
  } catch (const std::exception& error) {
    // The error is recorded but not rethrown, so the path is returned even when no installer was
    // written.
    ADD_FAILURE() << "build failed: " << error.what();
  }
  return path;
}

}  // namespace orv::tool::test
