// Builds installers with files for the installation tests: the setup record
// with its file list, and the file data in either layout, the per-file blocks
// cut over a setup program and disk files at chosen sizes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "format/block_writer.h"
#include "format/layout.h"
#include "test_package.h"

namespace orv::test {

// Small LZMA settings keep the tests quick.
inline const TLzmaOptions kTestLzma{3, 0, 2, 1u << 16, 1};

struct TPackageFile {
  std::string target;
  int mode = 1;
  int64_t time = 133604118152500000;  // 2024-05-17 09:30:15.250 UTC
  int uninstall = 1;
  uint32_t attributes = 32;
  std::vector<uint8_t> content;
};

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Bytes that LZMA cannot shrink, so that sizes on disk are predictable.
inline std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return bytes;
}

struct TBuiltInstaller {
  std::vector<uint8_t> setup;               // the setup program with its package
  std::vector<std::vector<uint8_t>> disks;  // disk 2 onwards
  int64_t fileOffset = 0;                   // where the file data starts in the setup program
  std::vector<int64_t> blockSizes;          // per-file layout
};

struct TInstallPackage {
  TInstallPackage() {
    auto& settings = package.record.settings;
    settings.Set(21, "disk@$&%19.pak");
    settings.Set(48, "27");
    settings.Set(20, "0");
    settings.Set(56, "0");
    SetMessage(35, "Extracting ");
    SetMessage(47, "Please insert disk #");
    SetMessage(51, "Extracting files...");
    SetMessage(59, "Installation cancelled.");
  }

  void SetMessage(int m, const std::string& text) {
    package.record.lists[kSectionMessages].Texts().at(static_cast<size_t>(m - 1)) = text;
  }

  TTestPackage package;
  std::vector<TPackageFile> files;
  bool singleBlock = true;
  // Per-file layout: how many bytes of the block sequence each disk holds,
  // from disk 1 (the setup program) on; the last disk takes the rest.
  std::vector<int64_t> diskSizes;
  // Replaces the settings checksum with a text of one's own.
  std::string checksumOverride;
  // Leaves the last entries out of the block size list, as a damaged
  // package would.
  size_t droppedBlockSizes = 0;
  // Whether the file data is compressed; stored, two packages whose files
  // have the same sizes have the same layout.
  bool compressedFiles = true;

  TBuiltInstaller Build() {
    FillRecord();
    std::vector<uint8_t> setupContent = package.SetupContent();
    if (!checksumOverride.empty()) {
      package.record.settings.Set(35, checksumOverride);
      setupContent = SetupContentAsIs();
    }
    const auto setupBlock = EncodeBlock(setupContent, package.compressed, kTestLzma);
    return singleBlock ? AssembleSingle(setupBlock) : AssemblePerFile(setupBlock);
  }

 private:
  void FillRecord() {
    auto& record = package.record;
    record.settings.Set(34, singleBlock ? "1" : "0");
    record.settings.Set(67, std::to_string(files.size()));
    std::vector<std::string> texts;
    for (const auto& f : files)
      for (const std::string& text : {f.target, std::to_string(f.mode), std::to_string(f.time),
                                      std::to_string(f.uninstall), std::to_string(f.attributes)})
        texts.push_back(text);
    record.lists[kSectionFiles] = TEntryList(5, static_cast<int32_t>(files.size()));
    record.lists[kSectionFiles].Texts() = texts;
  }

  std::vector<uint8_t> SetupContentAsIs() const {
    std::vector<uint8_t> content;
    const auto recordBytes = package.record.Serialize();
    PutLE32(content, static_cast<int32_t>(recordBytes.size()));
    content.insert(content.end(), recordBytes.begin(), recordBytes.end());
    for (const auto& item : package.items) {
      PutLE32(content, static_cast<int32_t>(item.data.size()));
      content.insert(content.end(), item.data.begin(), item.data.end());
    }
    return content;
  }

  static std::vector<uint8_t> Record(const std::vector<uint8_t>& content) {
    std::vector<uint8_t> record;
    PutLE32(record, static_cast<int32_t>(content.size()));
    record.insert(record.end(), content.begin(), content.end());
    return record;
  }

  TBuiltInstaller AssembleSingle(const std::vector<uint8_t>& setupBlock) {
    std::vector<uint8_t> content;
    for (const auto& f : files) {
      const auto record = Record(f.content);
      content.insert(content.end(), record.begin(), record.end());
    }
    return Assemble(setupBlock, EncodeBlock(content, compressedFiles, kTestLzma), {});
  }

  TBuiltInstaller AssemblePerFile(const std::vector<uint8_t>& setupBlock) {
    std::vector<uint8_t> sequence;
    std::vector<int64_t> sizes;
    for (const auto& f : files) {
      const auto block = EncodeBlock(Record(f.content), compressedFiles, kTestLzma);
      sizes.push_back(static_cast<int64_t>(block.size()));
      sequence.insert(sequence.end(), block.begin(), block.end());
    }
    std::vector<std::vector<uint8_t>> parts;
    size_t at = 0;
    for (size_t d = 0; d < diskSizes.size(); ++d) {
      const size_t size = std::min(sequence.size() - at, static_cast<size_t>(diskSizes[d]));
      parts.emplace_back(sequence.begin() + static_cast<long>(at), sequence.begin() + static_cast<long>(at + size));
      at += size;
    }
    parts.emplace_back(sequence.begin() + static_cast<long>(at), sequence.end());
    std::vector<int64_t> listed(sizes.begin(), sizes.end() - static_cast<long>(std::min(droppedBlockSizes, sizes.size())));
    TBuiltInstaller built = Assemble(setupBlock, parts.front(), listed);
    built.blockSizes = sizes;
    built.disks.assign(parts.begin() + 1, parts.end());
    return built;
  }

  TBuiltInstaller Assemble(const std::vector<uint8_t>& setupBlock, const std::vector<uint8_t>& fileData,
                           const std::vector<int64_t>& blockSizes) {
    TBuiltInstaller built;
    built.blockSizes = blockSizes;
    auto& out = built.setup;
    out = package.stub;
    TPackageTrailer trailer;
    trailer.itemCount = static_cast<uint8_t>(package.items.size() + 1);
    trailer.blockSizeCount = static_cast<int64_t>(blockSizes.size());
    trailer.setupOffset = static_cast<int64_t>(out.size());
    trailer.setupStoredSize = static_cast<int64_t>(setupBlock.size());
    out.insert(out.end(), setupBlock.begin(), setupBlock.end());
    trailer.fileOffset = built.fileOffset = static_cast<int64_t>(out.size());
    trailer.fileStoredSize = static_cast<int64_t>(fileData.size());
    out.insert(out.end(), fileData.begin(), fileData.end());
    for (const int64_t size : blockSizes)
      for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(size) >> (8 * i)));
    out.push_back(0);
    for (const auto& item : package.items) out.push_back(item.kind);
    const auto encoded = EncodeTrailer(trailer);
    out.insert(out.end(), encoded.begin(), encoded.end());
    return built;
  }
};

}  // namespace orv::test
