// Damaged installers: verify ends with exit code 2 and names the block, the
// chunk and the file offset; extract stops without leaving a partial file.
#include <functional>

#include <gtest/gtest.h>

#include "builder.h"
#include "errors.h"
#include "extractor.h"
#include "installer.h"
#include "manifest.h"
#include "format/crc32.h"
#include "tool_fixture.h"
#include "verifier.h"

namespace orv::tool::test {
namespace {

// One planted fault: the file and the byte to flip, and the words the verifier's report must
// contain.
struct TDamage {
  fs::path file;         // the file to change
  int64_t offset;        // the byte to change
  std::string expected;  // words the verifier must print
  uint8_t xorMask = 0x01;
};

// Pairs a named fault with the manifest keys it needs. The function gets the built installer's
// parsed layout and the test folder, and returns where to damage and what to expect.
struct TDamageCase {
  const char* name;
  json manifestExtras;
  std::function<TDamage(const TInstaller&, const fs::path& dir)> damage;
};

// Writes value little-endian starting at byte at, low byte first; the four bytes must already
// exist in the vector.
void PutLE32(std::vector<uint8_t>& bytes, int64_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Changes bytes of a chunk's data and puts the chunk's CRC right again, so
// that the checks behind the CRC are reached.
void RewriteChunk(const fs::path& file, int64_t chunk, const std::function<void(uint8_t* data)>& change) {
  auto bytes = ReadBytes(file);
  // Chunk data start 4 bytes past the chunk, after its stored CRC. The CRC covers at most 4096
  // data bytes, and fewer in a last chunk that the file's end cuts short.
  uint8_t* data = bytes.data() + chunk + 4;
  change(data);
  const size_t size = std::min<size_t>(4096, bytes.size() - static_cast<size_t>(chunk) - 4);
  // With the CRC recomputed over the changed data the chunk check passes, so the verifier has to
  // find the fault in what the data decode to.
  PutLE32(bytes, chunk, Crc32(data, size));
  WriteBytes(file, bytes);
}

std::string Offset(const char* file, int64_t offset) { return std::string(file) + " offset " + std::to_string(offset); }

// The span offset of a disk-2 byte, and where its chunk starts, from the block sizes.
TDamage DiskTwoDamage(const TInstaller& installer, const fs::path& dir) {
  const int64_t disk1 = installer.package.trailer.fileStoredSize;
  const int64_t inDisk2 = 12000;
  const int64_t spanOffset = disk1 + inDisk2;
  int64_t start = 0;
  size_t block = 0;
  while (start + BlockSize(installer.package, block) <= spanOffset) start += BlockSize(installer.package, block++);
  // Chunks begin 9 bytes into a block, after its header, and lie 4100 bytes apart: 4 bytes of CRC
  // and 4096 of data. If the byte lies 5000 bytes into its block, chunk = (5000 - 9) / 4100 = 1,
  // and that chunk starts 4109 bytes into the block.
  const int64_t chunk = (spanOffset - start - 9) / 4100;
  const int64_t chunkStart = start + 9 + chunk * 4100;
  // The message reports the chunk's offset inside disk2.pak, which holds only if the chunk starts
  // on disk 2 and not on the disk before it.
  EXPECT_GE(chunkStart, disk1) << "the test wants a chunk that starts on disk 2";
  return {dir / "disk2.pak", inDisk2,
          "file block " + std::to_string(block) + " (files[" + std::to_string(block) + "] " +
              "@$&%04\\file" + std::to_string(block) + ".bin): chunk " + std::to_string(chunk) + " at " +
              Offset("disk2.pak", chunkStart - disk1) + ": CRC mismatch"};
}

// Stored data, one block per file, and a disks list, so the three files spread over setup.exe and
// separate disk files such as disk2.pak and disk3.pak.
const json kPerFileOverDisks = {{"layout", "per-file"}, {"compression", "stored"}, {"disks", {10000, 15000}}};

std::vector<TDamageCase> DamageCases() {
  return {
      {"chunk of the single file block", json::object(),
       [](const TInstaller& i, const fs::path& dir) {
         // Chunk 2 of the single file block sits after the 9 header bytes and two 4100-byte
         // chunks; the flipped byte is 100 bytes into its data.
         const int64_t chunk = i.package.trailer.fileOffset + 9 + 2 * 4100;
         return TDamage{dir / "setup.exe", chunk + 4 + 100,
                        "file-data block: chunk 2 at " + Offset("setup.exe", chunk) + ": CRC mismatch"};
       }},
      {"chunk of the setup-data block", json::object(),
       [](const TInstaller& i, const fs::path& dir) {
         const int64_t chunk = i.package.trailer.setupOffset + 9;
         return TDamage{dir / "setup.exe", chunk + 4 + 10,
                        "setup-data block: chunk 0 at " + Offset("setup.exe", chunk) + ": CRC mismatch"};
       }},
      {"header of the file block", json::object(),
       [](const TInstaller& i, const fs::path& dir) {
         // The expected report names a header CRC, so byte 5 of the block header is caught by the
         // header check and not by any chunk's check.
         const int64_t header = i.package.trailer.fileOffset;
         return TDamage{dir / "setup.exe", header + 5,
                        "file-data block: header at " + Offset("setup.exe", header) + ": header CRC mismatch"};
       }},
      {"chunk of a per-file block on disk 2", kPerFileOverDisks, DiskTwoDamage},
      {"signature byte", json::object(),
       [](const TInstaller&, const fs::path& dir) {
         // Changing the last byte of setup.exe leaves the tool unable to find a package at the end
         // of the file.
         return TDamage{dir / "setup.exe", static_cast<int64_t>(fs::file_size(dir / "setup.exe")) - 1,
                        "no package at the end of the file"};
       }},
  };
}

class Damage : public TToolTest {
 protected:
  // Writes three noise files, each from its own seed: the middle one 20000 bytes and the others
  // 9000. Before building, extras replace or add top-level manifest keys.
  fs::path BuildWithFiles(const json& extras) {
    json files = json::array();
    for (int i = 0; i < 3; ++i) {
      const std::string name = "file" + std::to_string(i) + ".bin";
      WriteBytes(Path(name), NoiseBytes(i == 1 ? 20000 : 9000, static_cast<uint32_t>(i)));
      files.push_back({{"source", name}, {"target", "@$&%04\\" + name}});
    }
    json manifest = {{"files", files}};
    manifest.update(extras);
    return Build(manifest);
  }

  void ExpectDamaged(const fs::path& installer, const std::string& expected) {
    const TRun run = RunTool("verify '" + installer.string() + "'");
    EXPECT_EQ(run.code, 2) << run.out;
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out << "\nexpected: " << expected;
  }
};

TEST_F(Damage, VerifyNamesBlockChunkAndOffset) {
  for (const auto& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    const fs::path installer = BuildWithFiles(c.manifestExtras);
    // A clean verify comes first, so the later exit code 2 can come only from the flipped bit.
    ASSERT_EQ(RunTool("verify '" + installer.string() + "'").code, 0);
    const TDamage damage = c.damage(OpenInstaller(installer), dir_);
    auto bytes = ReadBytes(damage.file);
    bytes.at(static_cast<size_t>(damage.offset)) ^= damage.xorMask;
    WriteBytes(damage.file, bytes);
    ExpectDamaged(installer, damage.expected);
  }
}

// Damage that the CRCs cannot see: the data were changed and the CRC made to
// match, or the package's own values disagree with each other.
TEST_F(Damage, VerifyReachesTheChecksBehindTheCrc) {
  {
    SCOPED_TRACE("LZMA properties the decoder refuses");
    const fs::path installer = BuildWithFiles(json::object());
    const int64_t chunk = OpenInstaller(installer).package.trailer.fileOffset + 9;
    // The verifier reads the compression properties from the first data byte of chunk 0. Because
    // the CRC is rewritten, only the decoder can refuse the changed byte.
    RewriteChunk(installer, chunk, [](uint8_t* data) { data[0] = 0xFF; });
    ExpectDamaged(installer, "file-data block: chunk 0 at " + Offset("setup.exe", chunk) +
                                 ": unsupported compression properties");
  }
  {
    SCOPED_TRACE("a file length past the block's content");
    const fs::path installer = BuildWithFiles({{"compression", "stored"}});
    const int64_t chunk = OpenInstaller(installer).package.trailer.fileOffset + 9;
    // In a stored block the decoded content is the chunk data itself. Changing byte 3 here
    // therefore reaches the content parser, which must report file 0 running past the end.
    RewriteChunk(installer, chunk, [](uint8_t* data) { data[3] = 0x10; });
    ExpectDamaged(installer, "file-data block: file 0 runs past the end of the decoded content");
  }
  {
    SCOPED_TRACE("settings checksum");
    ExpectDamaged(BuildWithFiles({{"override_settings", {{"35", "XYZ"}}}}), "setting 35 (settings checksum)");
  }
  {
    SCOPED_TRACE("a count that disagrees with its list");
    // Setting 67 is the count the listing labels "file entries"; a value of 2 for three files must
    // be reported as a disagreement inside the setup record.
    ExpectDamaged(BuildWithFiles({{"override_settings", {{"67", "2"}}}}), "setup record: texts follow the last message");
  }
  {
    SCOPED_TRACE("a disk file cut short");
    const fs::path installer = BuildWithFiles(kPerFileOverDisks);
    // Cutting the last 100 bytes of disk3.pak must show up as the missing disk named in the
    // expected words, not as a CRC fault.
    fs::resize_file(Path("disk3.pak"), fs::file_size(Path("disk3.pak")) - 100);
    ExpectDamaged(installer, "disk 4 is missing");
  }
}

TEST_F(Damage, ExtractStopsWithoutAPartialFile) {
  const fs::path installer = BuildWithFiles(kPerFileOverDisks);
  const TDamage damage = DiskTwoDamage(OpenInstaller(installer), dir_);
  auto bytes = ReadBytes(damage.file);
  // Flips bit 7 instead of the default bit 0, at the disk-2 byte that DiskTwoDamage picks.
  bytes.at(static_cast<size_t>(damage.offset)) ^= 0x80;
  WriteBytes(damage.file, bytes);
  const TRun run = RunTool("extract '" + installer.string() + "' '" + Path("out").string() + "'");
  EXPECT_EQ(run.code, 2) << run.out;
  EXPECT_NE(run.out.find("CRC mismatch"), std::string::npos) << run.out;
  // Files before the damaged one are whole; the damaged one and those after it are absent.
  const auto files = FilesUnder(Path("out"));
  // No output name may still contain .part once extraction has stopped.
  EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.find(".part") != std::string::npos; }), 0);
  EXPECT_EQ(ReadBytes(Path("out/@$&%04/file0.bin")), NoiseBytes(9000, 0));
  EXPECT_FALSE(fs::exists(Path("out/@$&%04/file2.bin")));
}

}  // namespace
}  // namespace orv::tool::test
