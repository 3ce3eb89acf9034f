// orv_bench_block: the file-data block of the bench payload, made and read
// with the package's own block writer and reader.
//
//   build LIST ROOT BLOCK   packs the listed files (each a LE32 length, then its
//                           bytes) into one LZMA block: lc 3, lp 0, pb 2, 8 MiB
//   raw BLOCK OUT           writes the block's raw LZMA1 data (the stored stream
//                           after its 5-byte properties) for other decoders
//   decode BLOCK FILES      decodes FILES files the way the extraction does: the
//                           4-byte length, then 8192-byte pieces, to nowhere;
//                           prints the decode time and the peak memory
//   crc BLOCK               walks the block's chunks checking each CRC, without
//                           decoding, and prints the time it took
//   precheck INSTALLER FILES
//                           runs the installation's check of the file data (every
//                           chunk CRC of a single-block package) over an installer
//                           and prints the time it took
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "format/file_data_check.h"
#include "format/block_reader.h"
#include "format/block_writer.h"
#include "base/file_stream.h"
#include "format/layout.h"

using namespace orv;

namespace {

constexpr size_t kPiece = 8192;  // the extraction's piece size
constexpr uint8_t kProperties[5] = {0x5D, 0x00, 0x00, 0x80, 0x00};  // lc 3, lp 0, pb 2, 8 MiB

int Fail(const std::string& message) {
  std::fprintf(stderr, "orv_bench_block: %s\n", message.c_str());
  return 1;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A field of /proc/self/status in KiB (VmHWM is the peak resident size).
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0 && line[length] == ':') return std::stol(line.substr(length + 1));
  }
  return -1;
}

void PutLE32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLE32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

bool PackFile(TCompressedBlockWriter& writer, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.good() && !file.eof()) return false;
  uint8_t length[4];
  PutLE32(length, static_cast<uint32_t>(content.size()));
  return writer.Write(length, 4) && writer.Write(content.data(), content.size());
}

int Build(const std::string& listPath, const std::string& root, const std::string& blockPath) {
  std::ifstream list(listPath);
  auto out = TStdFileStream::Open(blockPath, "w+b");
  if (!list || !out) return Fail("cannot open " + listPath + " or " + blockPath);
  TLzmaOptions options;  // lc 3, lp 0, pb 2, 8 MiB
  TCompressedBlockWriter writer(*out, true, options);
  std::string relative;
  size_t files = 0;
  while (std::getline(list, relative)) {
    if (!PackFile(writer, root + "/" + relative)) return Fail("cannot pack " + relative);
    ++files;
  }
  const int64_t size = writer.Finish();
  if (size < 0 || !out->Flush()) return Fail("cannot finish " + blockPath);
  std::printf("block: %zu files, %lld bytes\n", files, static_cast<long long>(size));
  return 0;
}

int ExtractRaw(const std::string& blockPath, const std::string& outPath) {
  auto in = TStdFileStream::Open(blockPath, "rb");
  auto out = TStdFileStream::Open(outPath, "wb");
  if (!in || !out) return Fail("cannot open " + blockPath + " or " + outPath);
  TCompressedBlockReader reader(*in);
  uint8_t properties[5];
  if (!reader.Ready() || reader.ReadStored(properties, 5) != 5 || std::memcmp(properties, kProperties, 5) != 0) {
    return Fail(blockPath + " is no LZMA block with lc 3, lp 0, pb 2 and an 8 MiB dictionary");
  }
  std::vector<uint8_t> buffer(1 << 16);
  while (size_t n = reader.ReadStored(buffer.data(), buffer.size())) {
    if (out->Write(buffer.data(), static_cast<int64_t>(n)) != static_cast<int64_t>(n)) return Fail("cannot write " + outPath);
  }
  if (reader.Error() != TBlockError::None) return Fail(std::string("block: ") + BlockErrorName(reader.Error()));
  return out->Flush() ? 0 : Fail("cannot write " + outPath);
}

// Reads one file's content as the extraction does, into a piece buffer that
// is overwritten each time.
bool DecodeFile(TCompressedBlockReader& reader, uint8_t* piece, uint64_t& total) {
  uint8_t length[4];
  if (!reader.Read(length, 4)) return false;
  for (uint32_t left = GetLE32(length); left > 0;) {
    const uint32_t n = left < kPiece ? left : kPiece;
    if (!reader.Read(piece, n)) return false;
    left -= n;
    total += n;
  }
  return true;
}

int Decode(const std::string& blockPath, long files) {
  static uint8_t piece[kPiece];
  auto in = TStdFileStream::Open(blockPath, "rb");
  if (!in) return Fail("cannot open " + blockPath);
  const long baseline = StatusKiB("VmHWM");
  const auto start = std::chrono::steady_clock::now();
  auto reader = std::make_unique<TCompressedBlockReader>(*in);
  uint64_t total = 0;
  for (long i = 0; i < files; ++i) {
    if (!DecodeFile(*reader, piece, total)) return Fail(std::string("decode: ") + BlockErrorName(reader->Error()));
  }
  const double seconds = SecondsSince(start);
  const long peak = StatusKiB("VmHWM");
  std::printf("decoded %ld files, %llu bytes in %.3f s; peak RSS %ld KiB, baseline %ld KiB, growth %ld KiB\n",
              files, static_cast<unsigned long long>(total), seconds, peak, baseline, peak - baseline);
  return 0;
}

int CrcWalk(const std::string& blockPath) {
  static uint8_t buffer[1 << 16];
  auto in = TStdFileStream::Open(blockPath, "rb");
  if (!in) return Fail("cannot open " + blockPath);
  const auto start = std::chrono::steady_clock::now();
  TCompressedBlockReader reader(*in);
  uint64_t total = 0;
  while (size_t n = reader.ReadStored(buffer, sizeof buffer)) total += n;
  const double seconds = SecondsSince(start);
  if (!reader.Ready() || reader.Error() != TBlockError::None) return Fail(std::string("crc: ") + BlockErrorName(reader.Error()));
  std::printf("checked %llu stored bytes in %.3f s\n", static_cast<unsigned long long>(total), seconds);
  return 0;
}

int PreCheck(const std::string& installerPath, long files) {
  auto in = TStdFileStream::Open(installerPath, "rb");
  if (!in) return Fail("cannot open " + installerPath);
  TPackage package;
  const TPackageReadResult read = ReadPackage(*in, package);
  if (read.error != TPackageError::None) return Fail(installerPath + ": " + read.Describe());
  const auto start = std::chrono::steady_clock::now();
  const TFileDataCheck check = CheckFileData(*in, package, true, static_cast<int32_t>(files));
  const double seconds = SecondsSince(start);
  if (!check.intact) return Fail(installerPath + ": " + check.problem);
  std::printf("checked the file data (%lld stored bytes) in %.3f s\n",
              static_cast<long long>(package.trailer.fileStoredSize), seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "build") return Build(args[1], args[2], args[3]);
  if (args.size() == 3 && args[0] == "raw") return ExtractRaw(args[1], args[2]);
  if (args.size() == 3 && args[0] == "decode") return Decode(args[1], std::stol(args[2]));
  if (args.size() == 2 && args[0] == "crc") return CrcWalk(args[1]);
  if (args.size() == 3 && args[0] == "precheck") return PreCheck(args[1], std::stol(args[2]));
  std::fprintf(stderr,
               "usage: orv_bench_block build LIST ROOT BLOCK | raw BLOCK OUT | decode BLOCK FILES | crc BLOCK |\n"
               "       precheck INSTALLER FILES\n");
  return 2;
}
