// An installer opened for reading: its package (trailer, lists, items), the
// setup record read from item 0, and access to the file data, whose per-file
// blocks may run on into disk files next to the installer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "disk_span.h"
#include "base/file_stream.h"
#include "format/layout.h"
#include "format/setup_record.h"
#include "format/setting_names.h"

namespace orv::tool {

struct TInstaller {
  std::filesystem::path path;
  std::shared_ptr<TStdFileStream> file;
  TPackage package;
  TSetupRecord record;
  TPackageReadResult readResult;
  bool recordComplete = true;  // the record held every text its counts ask for
  bool recordHasRest = false;  // texts follow the last message

  bool SingleBlock() const { return record.settings.Flag(setting::SingleBlock); }
  int32_t FileCount() const { return SectionCount(record.settings, kSectionFiles); }
};

// Reads the package and the setup record. Throws TToolError: exit 1 when the
// file cannot be opened, exit 2 when the package cannot be read; with
// tolerateBadBlock a damaged setup-data block is left in readResult for the
// caller to examine.
TInstaller OpenInstaller(const std::filesystem::path& path, bool tolerateBadBlock = false);

// The stored size of file block i, as the setup program reads it (the low 32
// bits of the block size list's entry).
int64_t BlockSize(const TPackage& package, size_t block);
// The per-file blocks as one stream over disk 1 and as many disk files as the
// blocks need. Throws a damage error naming a missing disk file.
std::unique_ptr<TDiskSpanReader> OpenFileSpan(const TInstaller& installer);

}  // namespace orv::tool
