// orv_bench_payload: writes the deterministic bench payload, a tree of about
// 2,300 files and 150 MB shaped like a real application, and the list of its
// files in packing order. The same seed gives the same bytes on every run.
//
//   orv_bench_payload --version      prints the generator version (cache key)
//   orv_bench_payload FOLDER         writes FOLDER/files/... and FOLDER/files.txt
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "payload_content.h"

namespace fs = std::filesystem;
using namespace orv::bench;

namespace {

// Raise whenever the bytes generated for the same seed change, so that cached
// payloads and blocks are rebuilt.
constexpr int kGeneratorVersion = 1;
constexpr uint64_t kSeed = 0x4f5256414e5441ull;
constexpr time_t kFileTime = 1704067200;  // 2024-01-01: fixed, so archives of the tree are too

struct TFileGroup {
  const char* folder;   // '*' is replaced by a generated name per file
  const char* extension;
  TContentKind kind;
  uint32_t count;
  uint32_t minSize, maxSize;
};

constexpr uint32_t KiB = 1024, MiB = 1024 * 1024;

// What the payload holds: about 2,000 files under 64 KiB among about 2,300.
constexpr TFileGroup kGroups[] = {
    {"src/*", ".cpp", TContentKind::Source, 800, 400, 60 * KiB},
    {"src/*", ".h", TContentKind::Source, 500, 300, 24 * KiB},
    {"res/xml", ".xml", TContentKind::Markup, 150, 300, 50 * KiB},
    {"config", ".ini", TContentKind::Markup, 100, 200, 16 * KiB},
    {"doc", ".txt", TContentKind::Prose, 100, 1 * KiB, 60 * KiB},
    {"res/images", ".bmp", TContentKind::Bitmap, 300, 1 * KiB, 63 * KiB},
    {"data", ".dat", TContentKind::Table, 60, 2 * KiB, 60 * KiB},
    {"doc/html", ".html", TContentKind::Markup, 22, 128 * KiB, 2 * MiB},
    {"lib/scripts", ".js", TContentKind::Source, 20, 128 * KiB, 2 * MiB},
    {"bin", ".exe", TContentKind::Executable, 28, 128 * KiB, 4 * MiB},
    {"bin", ".dll", TContentKind::Executable, 150, 32 * KiB, 1 * MiB},
    {"media", ".png", TContentKind::Media, 30, 32 * KiB, 2 * MiB},
    {"archives", ".gz", TContentKind::Deflated, 35, 16 * KiB, 1 * MiB},
};

constexpr uint32_t kSubfolders = 24;  // for the groups whose folder has a '*'

class TPayloadWriter {
 public:
  explicit TPayloadWriter(const fs::path& root) : root_(root), random_(kSeed) {
    for (uint32_t i = 0; i < kSubfolders; ++i) subfolders_.push_back(UniqueName("", ""));
  }

  bool WriteGroup(const TFileGroup& group) {
    for (uint32_t i = 0; i < group.count; ++i) {
      if (!WriteFile(group)) return false;
    }
    return true;
  }

  bool WriteList(const fs::path& path) const {
    std::ofstream list(path, std::ios::binary);
    for (const auto& file : files_) list << file << '\n';
    return static_cast<bool>(list);
  }

  uint64_t TotalBytes() const { return totalBytes_; }
  size_t SmallFiles() const { return smallFiles_; }
  size_t Files() const { return files_.size(); }

 private:
  bool WriteFile(const TFileGroup& group) {
    std::string folder = group.folder;
    if (const auto star = folder.find('*'); star != std::string::npos) {
      folder.replace(star, 1, subfolders_[random_.Skewed(kSubfolders)]);
    }
    const std::string relative = folder + "/" + UniqueName(folder, group.extension) + group.extension;
    const uint32_t size = random_.LogUniform(group.minSize, group.maxSize);
    const std::vector<uint8_t> content = MakeContent(group.kind, size, random_);
    if (!Store(root_ / relative, content)) return false;
    files_.push_back(relative);
    totalBytes_ += content.size();
    if (content.size() < 64 * KiB) ++smallFiles_;
    return true;
  }

  // Names are unique within their folder regardless of case, as on Windows.
  std::string UniqueName(const std::string& folder, const std::string& extension) {
    std::string name = MakeName(random_);
    for (int n = 2; !taken_.insert(folder + "/" + name + extension).second; ++n) {
      name = MakeName(random_) + std::to_string(n);
    }
    return name;
  }

  static bool Store(const fs::path& path, const std::vector<uint8_t>& content) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    if (std::fclose(file) != 0 || !written) return false;
    const timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
  }

  fs::path root_;
  TBenchRandom random_;
  std::vector<std::string> subfolders_;
  std::set<std::string> taken_;
  std::vector<std::string> files_;
  uint64_t totalBytes_ = 0;
  size_t smallFiles_ = 0;
};

int Generate(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder / "files", error);
  TPayloadWriter writer(folder / "files");
  for (const auto& group : kGroups) {
    if (!writer.WriteGroup(group)) {
      std::fprintf(stderr, "orv_bench_payload: cannot write under %s\n", folder.c_str());
      return 1;
    }
  }
  if (!writer.WriteList(folder / "files.txt")) {
    std::fprintf(stderr, "orv_bench_payload: cannot write %s/files.txt\n", folder.c_str());
    return 1;
  }
  std::printf("payload: %zu files (%zu under 64 KiB), %llu bytes (%.1f MiB)\n", writer.Files(),
              writer.SmallFiles(), static_cast<unsigned long long>(writer.TotalBytes()),
              writer.TotalBytes() / double(MiB));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%d\n", kGeneratorVersion);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: orv_bench_payload --version | orv_bench_payload FOLDER\n");
    return 2;
  }
  return Generate(argv[1]);
}
