// The build manifest: a JSON document that names the settings by number, every
// list of the setup record by field name, the package items and the file
// layout. Parsing checks every field and reads the sizes and times of the
// source files, so that a build starts only from a manifest known to be whole.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "format/block_writer.h"
#include "format/setup_record.h"

namespace orv::tool {

struct TSourceFile {
  std::filesystem::path path;  // empty: no content (an entry given as raw texts)
  uint64_t size = 0;
};

struct TManifestItem {
  uint8_t kind = 0;
  TSourceFile source;
};

enum class TLayout { Single, PerFile };

struct TCompression {
  bool setup = true;  // the setup-data block
  bool files = true;  // the file data
  TLzmaOptions lzma;
};

using TEntry = std::vector<std::string>;  // an entry's texts, in stored order, 8-bit

struct TManifest {
  std::string product = "Product";
  std::map<int, std::string> settings;   // as the manifest gives them
  std::map<int, std::string> overrides;  // stored as they are, after everything is computed
  std::optional<std::string> password;
  std::array<std::vector<TEntry>, kSectionCount> lists;  // commands: the installation commands
  std::vector<TEntry> uninstallCommands;
  std::vector<TSourceFile> fileSources;            // one per file entry
  std::vector<std::vector<std::string>> messages;  // 87 per language entry
  std::vector<TManifestItem> items;                // items 1 onwards
  TLayout layout = TLayout::Single;
  std::vector<int64_t> disks;  // capacities of disk 1, 2, ...; the disk after the last takes the rest
  TCompression compression;
};

// Throws TManifestError naming the field at fault. Source paths are taken
// relative to baseDir.
TManifest ParseManifest(const std::string& jsonText, const std::filesystem::path& baseDir);
TManifest LoadManifest(const std::filesystem::path& manifestPath);

}  // namespace orv::tool
