// The small pieces the tool's commands rest on: texts between Windows-1252 and
// UTF-8, file times, extraction paths, the disk span.
#include <gtest/gtest.h>

#include "disk_span.h"
#include "extractor.h"
#include "file_time.h"
#include "list_tables.h"
#include "text_codec.h"

namespace orv::tool {
namespace {

// Tests the tool's small units directly: Windows-1252 to UTF-8 conversion both ways, ISO time and
// FILETIME parsing, and how extraction turns stored targets into relative paths. It also covers
// the disk span writer and reader over in-memory streams, and checks that the list tables agree
// with the record sections. The codec round trip covers bytes 1 to 255.
TEST(TextCodec, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  const auto back = AnsiFromUtf8(Utf8FromAnsi(all));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, all);
}

TEST(TextCodec, MapsAndRefuses) {
  EXPECT_EQ(AnsiFromUtf8("\xE2\x82\xAC caf\xC3\xA9"), std::string("\x80 caf\xE9"));  // euro sign, e acute
  EXPECT_EQ(Utf8FromAnsi("\x93q\x94"), "\xE2\x80\x9Cq\xE2\x80\x9D");
  // Each of these is refused: a character outside Windows-1252, a truncated sequence, an overlong
  // encoding, a byte that never occurs in UTF-8, and a four-byte character.
  for (const char* bad : {"\xE2\x86\x92", "\xC3", "\xC0\xAF", "\xFF", "\xF0\x9F\x98\x80"})
    EXPECT_FALSE(AnsiFromUtf8(bad)) << bad;
}

TEST(FileTime, IsoAndFileTime) {
  struct Case { const char* iso; int64_t fileTime; };
  const Case cases[] = {
      {"1601-01-01T00:00:00Z", 0},
      {"1970-01-01T00:00:00Z", 116444736000000000},
      {"2024-01-02T03:04:05.678Z", 133486382456780000},
      {"2000-02-29T23:59:59.9999999Z", 125963423999999999},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileTimeFromIso(c.iso), c.fileTime) << c.iso;
    EXPECT_EQ(FileTimeFromIso(IsoFromFileTime(c.fileTime)), c.fileTime) << c.iso;
  }
  // Refused in order: a day that does not exist, a space instead of T, no Z, a year before 1601,
  // month 13, hour 24, an empty fraction, and eight fraction digits.
  for (const char* bad : {"2023-02-29T00:00:00Z", "2024-01-02 03:04:05Z", "2024-01-02T03:04:05", "1600-12-31T00:00:00Z",
                          "2024-13-01T00:00:00Z", "2024-01-02T24:00:00Z", "2024-01-02T03:04:05.Z",
                          "2024-01-02T03:04:05.12345678Z"})
    EXPECT_FALSE(FileTimeFromIso(bad)) << bad;
  EXPECT_EQ(ParseFileTime("-5"), -5);
  // 2^63 overflows int64 and is refused, while negative values are accepted.
  EXPECT_FALSE(ParseFileTime("9223372036854775808"));
  EXPECT_FALSE(ParseFileTime("12a"));
}

TEST(ExtractionPath, StaysInsideTheFolder) {
  struct Case { const char* target; const char* path; };
  // Backslashes become separators and '.' and empty parts are dropped. '..' becomes '__', a
  // leading slash is dropped, and characters such as ':' or '?' become '_'. An empty target
  // becomes '_'.
  const Case cases[] = {
      {"@$&%04\\Sub\\app.exe", "@$&%04/Sub/app.exe"},
      {"..\\..\\etc\\passwd", "__/__/etc/passwd"},
      {"/etc/passwd", "etc/passwd"},
      {"C:\\Windows\\x.dll", "C_/Windows/x.dll"},
      {"a\\.\\\\b", "a/b"},
      {"a?b*c|d<e>f\"g", "a_b_c_d_e_f_g"},
      {"", "_"},
      {"..", "__"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractionPath(c.target).generic_string(), c.path) << c.target;
}

TEST(DiskSpan, WritesCutAtCapacitiesAndReadsBack) {
  TMemoryStream installer;
  installer.Write("STUB", 4);
  std::vector<std::unique_ptr<TMemoryStream>*> opened;
  std::vector<TMemoryStream*> disks;
  // The span starts at installer byte 4 after the stub, and the first two shares hold 3 and 2
  // bytes. The factory must be asked for disk 2 and then disk 3, so "abcdefgh" puts "abc" in the
  // installer, "de" on disk 2 and "fgh" on disk 3.
  TDiskSpanWriter writer(installer, 4, {3, 2}, [&disks](int disk) {
    EXPECT_EQ(disk, static_cast<int>(disks.size()) + 2);
    auto stream = std::make_unique<TMemoryStream>();
    disks.push_back(stream.get());
    return std::unique_ptr<TStream>(std::move(stream));
  });
  ASSERT_EQ(writer.Write("abcdefgh", 8), 8);
  // A header patch that straddles two disks lands on both.
  ASSERT_EQ(writer.Seek(2), 2);
  ASSERT_EQ(writer.Write("XY", 2), 2);
  // Only the span's share of the installer counts, 3 bytes, not the 4 stub bytes.
  EXPECT_EQ(writer.FirstDiskBytes(), 3);
  const auto text = [](const TMemoryStream& s) { return std::string(s.Data().begin(), s.Data().end()); };
  EXPECT_EQ(text(installer), "STUBabX");
  ASSERT_EQ(disks.size(), 2u);
  EXPECT_EQ(text(*disks[0]), "Ye");
  EXPECT_EQ(text(*disks[1]), "fgh");

  auto part = [](std::string name, const TMemoryStream& s, int64_t base, int64_t length) {
    return TDiskPart{std::move(name), std::make_shared<TMemoryStream>(s.Data()), base, length};
  };
  // Each part names a stream, where the span starts in it and how many bytes it holds; the
  // installer's part starts at 4, after the stub.
  TDiskSpanReader reader({part("setup.exe", installer, 4, 3), part("disk2.pak", *disks[0], 0, 2),
                          part("disk3.pak", *disks[1], 0, 3)});
  char all[9] = {};
  ASSERT_EQ(reader.Read(all, 8), 8);
  EXPECT_STREQ(all, "abXYefgh");
  // Span offset 2 is installer byte 4 + 2 = 6, offset 4 is byte 1 of disk 2, and offset 5 is byte
  // 0 of disk 3.
  EXPECT_EQ(reader.Locate(2), (std::pair<std::string, int64_t>{"setup.exe", 6}));
  EXPECT_EQ(reader.Locate(4), (std::pair<std::string, int64_t>{"disk2.pak", 1}));
  EXPECT_EQ(reader.Locate(5), (std::pair<std::string, int64_t>{"disk3.pak", 0}));
  // The pattern's macro gives way to the disk number, 3 here.
  EXPECT_EQ(DiskFileName("disk@$&%19.pak", 3), "disk3.pak");
  EXPECT_EQ(DiskFileName("sub\\d@$&%19-@$&%19", 12), "sub/d12-@$&%19");  // the first macro only
}

TEST(ListTables, NamesMatchTheRecordSections) {
  // Only the sections before kSectionMessages are compared; each list table must carry its
  // section's name and as many fields as the section's stride.
  for (int s = 0; s < kSectionMessages; ++s) {
    const auto section = static_cast<TSection>(s);
    EXPECT_STREQ(ListOf(section).name, SectionInfo(section).name);
    EXPECT_EQ(static_cast<int>(ListOf(section).fields.size()), SectionInfo(section).stride);
  }
}

}  // namespace
}  // namespace orv::tool
