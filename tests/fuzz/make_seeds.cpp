// Writes the seeds of the fuzz targets beyond the block and package readers,
// each from what the native tests build: their test packages and installers
// (tests/native/test_package.h, install_package.h), the example installer as
// the package tool builds it, the example's pictures, and the command lines
// and texts of the tests. Run at build time; nothing of it is committed.
// Usage: fuzz_make_seeds <seeds folder>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "builder.h"
#include "format/block_writer.h"
#include "format/layout.h"
#include "install_package.h"
#include "manifest.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

// Lays out bytes the way the targets' FuzzedDataProvider takes them apart:
// texts and byte runs from the front, numbers from the back, most
// significant byte first.
class TStructuredInput {
 public:
  // A text as ConsumeRandomLengthString reads it: a backslash doubled, and a
  // backslash with another character after it ending the text.
  TStructuredInput& Text(const std::string& text) {
    for (const char c : text) {
      front_.push_back(static_cast<uint8_t>(c));
      if (c == '\\') front_.push_back('\\');
    }
    front_.push_back('\\');
    front_.push_back('x');
    return *this;
  }
  TStructuredInput& Bytes(const TBytes& bytes) {
    front_.insert(front_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // ConsumeIntegralInRange(lowest, highest) giving value.
  TStructuredInput& Number(uint64_t lowest, uint64_t highest, uint64_t value) {
    const uint64_t range = highest - lowest, result = value - lowest;
    int bytes = 0;
    for (int offset = 0; offset < 64 && (range >> offset) > 0; offset += 8) ++bytes;
    for (int i = bytes - 1; i >= 0; --i) back_.push_back(static_cast<uint8_t>(result >> (8 * i)));
    return *this;
  }
  TStructuredInput& Flag(bool value) { return Number(0, 255, value ? 1 : 0); }
  TStructuredInput& Int64(int64_t value) {
    return Number(0, UINT64_MAX, static_cast<uint64_t>(value) + (uint64_t{1} << 63));
  }
  // A part as the targets' TakePart reads it: a 2-byte length, the bytes.
  TStructuredInput& Part(const TBytes& bytes) {
    Number(0, 0xFFFF, bytes.size());
    return Bytes(bytes);
  }
  TBytes Take() const {
    TBytes all = front_;
    all.insert(all.end(), back_.rbegin(), back_.rend());
    return all;
  }

 private:
  TBytes front_, back_;
};

TBytes Text(const std::string& text) { return TBytes(text.begin(), text.end()); }

TBytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Prose(size_t size) {
  static const std::string kWords = "Northwind Notes keeps the notes of the day in order. ";
  std::string text;
  while (text.size() < size) text += kWords;
  text.resize(size);
  return text;
}

// ---------------------------------------------------------------------------
// Packages and installers, as the installation tests build them

struct TExample {
  TBytes installer;
  TPackage package;
};

TExample BuildExample(const fs::path& sourceDir) {
  const fs::path folder = fs::temp_directory_path() / ("orv-seeds-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  {
    std::ofstream stub(folder / "stub.exe", std::ios::binary);
    stub << std::string(1024, 'M');
  }
  tool::BuildInstaller(tool::LoadManifest(sourceDir / "examples/manifest.json"), folder / "stub.exe",
                       folder / "setup.exe");
  TExample example;
  example.installer = ReadFile(folder / "setup.exe");
  fs::remove_all(folder);
  TMemoryStream file(example.installer);
  ReadPackage(file, example.package);
  return example;
}

test::TInstallPackage WithFiles(bool compressed) {
  test::TInstallPackage package;
  package.package.compressed = compressed;
  package.files.push_back({"@$&%04\\readme.txt", 1, 133604118152500000, 1, 32, Text("Read me first.\r\n")});
  package.files.push_back({"@$&%04\\bin\\tool.exe", 2, 133604118152500000, 1, 33, test::Noise(5000, 7)});
  package.files.push_back({"@$&%04\\empty.dat", 0, 0, 0, 32, {}});
  package.files.push_back({"@$&%04\\notes.txt", 1, 133604118152500000, 1, 32, Text(Prose(9000))});
  return package;
}

TBytes Record(test::TTestPackage& package) {
  package.SetupContent();
  return package.record.Serialize();
}

// The single block's records: each file as its length and its bytes.
TBytes FileRecords(const std::vector<TBytes>& contents) {
  TBytes records;
  for (const auto& content : contents) {
    test::PutLE32(records, static_cast<int32_t>(content.size()));
    records.insert(records.end(), content.begin(), content.end());
  }
  return records;
}

// ---------------------------------------------------------------------------
// The seeds as a table

struct TSeed {
  std::string target, name;
  TBytes bytes;
};

std::vector<TSeed> Seeds(const fs::path& sourceDir) {
  std::vector<TSeed> seeds;
  auto add = [&seeds](const std::string& target, const std::string& name, TBytes bytes) {
    seeds.push_back({target, name, std::move(bytes)});
  };
  const TExample example = BuildExample(sourceDir);

  // The setup record: a plain test package's, an installer's with files, the example's.
  {
    test::TTestPackage plain;
    add("setup_record", "test-package.bin", Record(plain));
    auto files = WithFiles(true);
    files.Build();
    add("setup_record", "four-files.bin", Record(files.package));
    add("setup_record", "example.bin", example.package.items[0].data);
  }

  // Whole installers for the check of the file data.
  for (const bool compressed : {true, false}) {
    const std::string kind = compressed ? "lzma" : "stored";
    auto single = WithFiles(compressed);
    add("file_data", "single-" + kind + ".bin", single.Build().setup);
    auto perFile = WithFiles(compressed);
    perFile.singleBlock = false;
    add("file_data", "per-file-" + kind + ".bin", perFile.Build().setup);
  }
  add("file_data", "example.bin", example.installer);

  // The extraction: the setup program and its disks.
  for (const bool compressed : {true, false}) {
    const std::string kind = compressed ? "lzma" : "stored";
    auto single = WithFiles(compressed);
    add("extraction", "single-" + kind + ".bin", TStructuredInput().Part(single.Build().setup).Take());
    auto perFile = WithFiles(compressed);
    perFile.singleBlock = false;
    perFile.diskSizes = {300, 2000, 1500};
    const test::TBuiltInstaller built = perFile.Build();
    TStructuredInput bundle;
    bundle.Part(built.setup);
    for (const auto& disk : built.disks) bundle.Part(disk);
    add("extraction", "three-disks-" + kind + ".bin", bundle.Take());
  }
  add("extraction", "example.bin", TStructuredInput().Part(example.installer).Take());

  // The single block decoded ahead: records that wrap a ring of 64 KiB.
  {
    for (const bool compressed : {true, false}) {
      // Stored records are kept small: inputs longer than the fuzz runs' limit are cut.
      const std::vector<TBytes> contents = {Text("first"), Text(Prose(compressed ? 70000 : 9000)), {},
                                            test::Noise(3000, 3), Text(Prose(compressed ? 20000 : 2000))};
      const TBytes block = EncodeBlock(FileRecords(contents), compressed, test::kTestLzma);
      TStructuredInput input;
      input.Number(0, 64, contents.size()).Number(1, 5, 1).Number(0, 4099, 0);
      for (const uint64_t piece : {8192, 1, 4099, 65536}) input.Number(1, 70000, piece);
      add("decode_ahead", std::string("five-records-") + (compressed ? "lzma" : "stored") + ".bin", input.Bytes(block).Take());
    }
  }

  // File entries: the installation tests' files against older, newer and unreadable files.
  struct TEntryCase {
    const char* name;
    const char* mode;
    int64_t time;
    bool exists;
    int64_t existingTime;
    bool readable;
  };
  const TEntryCase entryCases[] = {
      {"replace-older-newer.bin", "2", 133604118152500000, true, 133604118152490000, true},
      {"replace-older-same-ms.bin", "2", 133604118152500000, true, 133604118152509999, true},
      {"always-replace.bin", "1", 133604118152500000, true, 0, true},
      {"keep-unreadable.bin", "2", 0, true, 0, false},
      {"new-file.bin", "0", -1, false, 0, true},
  };
  for (const auto& c : entryCases) {
    TStructuredInput input;
    input.Text("@$&%04\\bin\\tool.exe").Text(c.mode).Flag(true).Int64(c.time).Text("1").Text("33").Flag(false);
    input.Flag(!c.exists);
    if (c.exists) input.Number(0, UINT32_MAX, 32);
    input.Int64(c.existingTime).Flag(c.readable);
    add("file_entries", c.name, input.Take());
  }

  // Pictures: the example's small ones and headers of every kind the check knows.
  add("bitmap", "destination.bmp", ReadFile(sourceDir / "examples/files/destination.bmp"));
  add("bitmap", "shortcuts.bmp", ReadFile(sourceDir / "examples/files/shortcuts.bmp"));
  {
    auto header = [](uint32_t headerSize, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                     uint32_t imageSize, uint32_t colours, size_t pixels) {
      TBytes b = {'B', 'M'};
      auto le = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
      };
      const uint32_t table = headerSize == 12 ? 0 : colours * 4;
      le(0, 4), le(0, 4), le(14 + headerSize + table, 4), le(headerSize, 4);
      if (headerSize == 12) {
        le(static_cast<uint32_t>(width), 2), le(static_cast<uint32_t>(height), 2), le(1, 2), le(bits, 2);
      } else {
        le(static_cast<uint32_t>(width), 4), le(static_cast<uint32_t>(height), 4), le(1, 2), le(bits, 2);
        le(compression, 4), le(imageSize, 4), le(2835, 4), le(2835, 4), le(colours, 4), le(0, 4);
        b.resize(14 + headerSize, 0);
        b.resize(b.size() + table, 0x80);
      }
      b.resize(b.size() + pixels, 0x11);
      return b;
    };
    add("bitmap", "core-24bit.bmp", header(12, 3, 2, 24, 0, 0, 0, 24));
    add("bitmap", "info-8bit-16colours.bmp", header(40, 5, 3, 8, 0, 0, 16, 24));
    add("bitmap", "info-rle8.bmp", header(40, 4, 4, 8, 1, 10, 2, 10));
    add("bitmap", "info-rle4.bmp", header(40, 4, 4, 4, 2, 8, 16, 8));
    add("bitmap", "info-bitfields-16bit.bmp", header(40, 2, 2, 16, 3, 0, 0, 8));
    add("bitmap", "v5-32bit-top-down.bmp", header(124, 2, -2, 32, 0, 0, 0, 16));
    add("bitmap", "info-1bit.bmp", header(40, 9, 1, 1, 0, 0, 0, 4));
  }

  // Command lines of the command-line tests.
  const char* lines[] = {
      "setup.exe",
      "\"C:\\My Files\\setup.exe\" /S",
      "setup.exe\t/S\x01/NC\x1f/NR",
      "setup.exe \"\" /S",
      "setup.exe a\"\"b",
      "setup.exe /P=\"C:\\Program Files\\App\"",
      "setup.exe \"/P=C:\\Program Files\\App\" /G=Apps /L=deu \"/LOG=C:\\install log.txt\" /sp /nr",
      "setup.exe ab\"c d\"e test",
  };
  for (size_t i = 0; i < std::size(lines); ++i) {
    TStructuredInput input;
    input.Text(lines[i]).Text("setup.exe").Flag(false).Text("/S").Flag(true).Number(1, 3, 1).Flag(true);
    add("command_line", "line-" + std::to_string(i + 1) + ".bin", input.Take());
  }

  // Folder macros: the macro tests' texts, with registry variables behind 81 and on.
  const char* texts[] = {"@$&%10", "[@$&%10]", "@$&%01\\Example Co\\Northwind Notes", "[@$&%44]",
                         "@$&%81\\data @$&%82", "@$&%04\\@$&%21\\@$&%20 on @$&%22", "@$&%4\\", "@$&%"};
  for (size_t i = 0; i < std::size(texts); ++i) {
    TStructuredInput input;
    input.Number(0, 20, 2).Text("C:\\Data").Text("@$&%81\\more").Text("C:\\Target\\").Text("English");
    input.Number(static_cast<uint64_t>(-5), 260, 4).Text("[").Text("]").Bytes(Text(texts[i]));
    add("macros", "text-" + std::to_string(i + 1) + ".bin", input.Take());
  }

  // The uninstall log: the installation tests' files and records, the example's header picture.
  {
    test::TTestPackage plain;
    auto files = WithFiles(true);
    files.Build();
    const std::pair<const char*, TBytes> records[] = {
        {"test-package.bin", Record(plain)}, {"four-files.bin", Record(files.package)},
        {"example.bin", example.package.items[0].data}};
    for (const auto& [name, record] : records) {
      TStructuredInput input;
      input.Number(0, 8, 2).Text("C:\\Target\\readme.txt").Text("C:\\Target\\bin\\tool.exe");
      input.Text("C:\\Target").Text("C:\\Target").Number(0, 4, 1).Part(ReadFile(sourceDir / "examples/files/shortcuts.bmp"));
      input.Flag(false).Text("C:\\Target\\Uninstall.ini").Bytes(record);
      add("uninstall_log", name, input.Take());
    }
  }
  return seeds;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source folder> <seeds folder>\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  try {
    const fs::path folder = argv[2];
    for (const auto& seed : orv::Seeds(argv[1])) {
      fs::create_directories(folder / seed.target);
      std::ofstream out(folder / seed.target / seed.name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
      if (!out || seed.bytes.empty()) {
        std::fprintf(stderr, "cannot make %s/%s\n", seed.target.c_str(), seed.name.c_str());
        return 1;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fuzz_make_seeds: %s\n", error.what());
    return 1;
  }
  return 0;
}
