/*
 * Extracts an installer into an output folder. It writes each package item under items/, then
 * decodes the file records either from one compressed block at the trailer's file offset or from
 * one block per file, cut out of the disk span by the block size list. Each record goes to a
 * temporary .part file that takes the cleaned target path only after it has decoded and flushed
 * whole, and then it receives the entry's file time. Run returns the extracted entries in file
 * order; an error thrown midway leaves the files already renamed in place.
 */
#include "extractor.h"

#include <algorithm>
#include <memory>

#include "block_records.h"
#include "errors.h"
#include "file_time.h"
#include "format/entry_fields.h"
#include "installer.h"
#include "list_tables.h"
#include "text_codec.h"

namespace orv::tool {

namespace {

namespace fs = std::filesystem;

// Characters Windows refuses in file names, so that the same output works on
// both hosts.
bool ForbiddenInName(char c) {
  // Control bytes below 0x20 are forbidden as well as the listed punctuation.
  return static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
}

std::string SafeComponent(std::string part) {
  // A ".." component becomes "__" so it cannot climb out of the output folder; ExtractionPath
  // drops "." and empty components before calling this.
  if (part == "..") return "__";
  std::replace_if(part.begin(), part.end(), ForbiddenInName, '_');
  return part;
}

// Host file names: UTF-8 on Linux; on Windows the 8-bit text is already in
// the code page the A functions use.
fs::path HostName(const std::string& ansi) {
#ifdef _WIN32
  return fs::path(ansi);
#else
  return fs::path(Utf8FromAnsi(ansi));
#endif
}

const char* ItemExtension(const std::vector<uint8_t>& data) {
  const auto startsWith = [&data](std::string_view prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
  };
  // The extension is chosen from the first bytes and used only in the output name; anything else
  // gets ".bin".
  if (startsWith("BM")) return ".bmp";
  if (startsWith("{\\rtf")) return ".rtf";
  return ".bin";
}

class TExtractor {
 public:
  TExtractor(const fs::path& installer, fs::path outDir) : installer_(OpenInstaller(installer)), outDir_(std::move(outDir)) {}
  std::vector<TExtracted> Run();

 private:
  void WriteItems();
  void WriteFile(const fs::path& path, const std::vector<uint8_t>& data);
  void ExtractSingleBlock();
  void ExtractPerFileBlocks();
  void ExtractRecord(TCompressedBlockReader& reader, size_t file, const TBlockPlace& place);
  std::string Target(size_t file) const;

  TInstaller installer_;
  fs::path outDir_;
  std::vector<TExtracted> extracted_;
};

std::vector<TExtracted> TExtractor::Run() {
  std::error_code error;
  fs::create_directories(outDir_, error);
  if (error) throw TToolError(kExitUsage, "cannot create " + outDir_.string() + ": " + error.message());
  // Items are written before any file data, so they are already on disk if extraction later throws
  // damage.
  WriteItems();
  if (installer_.SingleBlock()) ExtractSingleBlock();
  else ExtractPerFileBlocks();
  return extracted_;
}

void TExtractor::WriteFile(const fs::path& path, const std::vector<uint8_t>& data) {
  auto out = TStdFileStream::Open(path.string(), "wb");
  const auto size = static_cast<int64_t>(data.size());
  // A failed open, a short write and a failed flush all give the same message.
  if (!out || out->Write(data.data(), size) != size || !out->Flush())
    throw TToolError(kExitUsage, "cannot write " + path.string());
}

void TExtractor::WriteItems() {
  const fs::path folder = outDir_ / "items";
  // This is the throwing overload: a failure here raises the library's filesystem error, not
  // TToolError.
  fs::create_directories(folder);
  const auto& items = installer_.package.items;
  for (size_t i = 0; i < items.size(); ++i) {
    // Item 0 always gets the setup-record name; e.g. item 3 of kind 7 starting with "BM" becomes
    // "3-kind7.bmp".
    const std::string name = i == 0 ? "0-setup-record.bin"
                                    : std::to_string(i) + "-kind" + std::to_string(items[i].kind) + ItemExtension(items[i].data);
    WriteFile(folder / name, items[i].data);
  }
}

std::string TExtractor::Target(size_t file) const {
  return installer_.record.lists[kSectionFiles].Text(static_cast<int32_t>(file), field::file::Target);
}

// Writes under a temporary name and renames once the record decoded whole, so
// that damage never leaves a partial file under the target's name.
void TExtractor::ExtractRecord(TCompressedBlockReader& reader, size_t file, const TBlockPlace& place) {
  // size starts at 0 and ReadRecord fills it in.
  TExtracted entry{Target(file), ExtractionPath(Target(file)), 0};
  const fs::path path = outDir_ / entry.path;
  fs::path temp = path;
  // The suffix goes after the full name, so "app.exe" is written as "app.exe.part".
  temp += ".part";
  fs::create_directories(path.parent_path());
  auto out = TStdFileStream::Open(temp.string(), "wb");
  if (!out) throw TToolError(kExitUsage, "cannot write " + temp.string());
  const auto sink = [&out](const uint8_t* data, size_t size) {
    return out->Write(data, static_cast<int64_t>(size)) == static_cast<int64_t>(size);
  };
  const TRecordResult result = ReadRecord(reader, sink, entry.size);
  // Flush and close happen before the checks, so the file is closed when it is removed or renamed.
  const bool flushed = out->Flush();
  out.reset();
  // The temporary file is removed on any failure; a block error is then thrown as damage, and a
  // sink or flush error as a write error.
  if (result != TRecordResult::Ok || !flushed) fs::remove(temp);
  if (result == TRecordResult::BlockError)
    throw Damaged(DescribeBlockError(reader, place) + " (extracting files[" + std::to_string(file) + "] " +
                  Utf8FromAnsi(entry.target) + ")");
  if (result == TRecordResult::SinkError || !flushed) throw TToolError(kExitUsage, "cannot write " + temp.string());
  // The rename comes after every check, so only complete records take the target's name.
  fs::rename(temp, path);
  const auto time =
      ParseFileTime(installer_.record.lists[kSectionFiles].Text(static_cast<int32_t>(file), field::file::Time));
  // A missing or unparsable time leaves the time the write gave. SetHostFileTime's result is not
  // used, so a time beyond the host's reach leaves it the same way.
  if (time) SetHostFileTime(path, *time);
  // The reported size is clamped to at least 0.
  entry.size = std::max<int64_t>(entry.size, 0);
  extracted_.push_back(entry);
}

void TExtractor::ExtractSingleBlock() {
  const size_t files = static_cast<size_t>(installer_.FileCount());
  // With no files, no block is read at all.
  if (files == 0) return;
  const TPackageTrailer& trailer = installer_.package.trailer;
  const std::string name = installer_.path.filename().string();
  const TBlockPlace place{"file-data block", trailer.fileOffset,
                          [name](int64_t offset) { return name + " offset " + std::to_string(offset); }};
  installer_.file->Seek(trailer.fileOffset);
  // One reader serves every record, so each record starts where the previous one ended in the
  // block, and files must be taken in order.
  TCompressedBlockReader reader(*installer_.file, &CreateChunkPacedDecompressor);
  for (size_t i = 0; i < files; ++i) ExtractRecord(reader, i, place);
}

void TExtractor::ExtractPerFileBlocks() {
  const size_t files = static_cast<size_t>(installer_.FileCount());
  // Fewer sizes than files cannot place every block; extra sizes are ignored.
  if (installer_.package.blockSizes.size() < files)
    throw Damaged("block size list: " + std::to_string(installer_.package.blockSizes.size()) + " entries for " +
                  std::to_string(files) + " files");
  auto span = OpenFileSpan(installer_);
  int64_t start = 0;
  for (size_t i = 0; i < files; ++i) {
    const int64_t size = BlockSize(installer_.package, i);
    // The window is clamped to what the span holds, so a listed size past the span's end, or a
    // start already beyond it, gives a short or empty window that cannot reach past the span.
    TStreamWindow block(*span, start, std::max<int64_t>(0, std::min(size, span->Size() - start)));
    // Reader offsets are relative to the block, so start is added before Locate names the disk
    // file and position.
    const TBlockPlace place{"file block " + std::to_string(i), 0, [&span, start](int64_t offset) {
                              const auto [name, at] = span->Locate(start + offset);
                              return name + " offset " + std::to_string(at);
                            }};
    TCompressedBlockReader reader(block, &CreateChunkPacedDecompressor);
    ExtractRecord(reader, i, place);
    // start moves on by the listed size, not the clamped one, so later blocks keep their listed
    // places.
    start += size;
  }
}

}  // namespace

// Splits on either slash, drops empty and "." parts and cleans the rest; e.g. "a\..\b" gives
// a/__/b, and an empty or all-separator target gives "_". The loop runs until begin passes the
// size, so the last part is taken as well.
fs::path ExtractionPath(const std::string& target) {
  fs::path path;
  size_t begin = 0;
  while (begin <= target.size()) {
    size_t end = target.find_first_of("\\/", begin);
    if (end == std::string::npos) end = target.size();
    const std::string part = target.substr(begin, end - begin);
    if (!part.empty() && part != ".") path /= HostName(SafeComponent(part));
    begin = end + 1;
  }
  return path.empty() ? fs::path("_") : path;
}

std::vector<TExtracted> ExtractInstaller(const fs::path& installer, const fs::path& outDir) {
  return TExtractor(installer, outDir).Run();
}

}  // namespace orv::tool
