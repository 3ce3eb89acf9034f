// Fuzzes the uninstall log builder's inputs: any setup record, installed-files
// list, installation folder and folder expansion. The separate uninstaller
// reads the log line by line, so whatever the texts hold, the log must stay
// in shape: every line ended by CR LF, the sections in their order, the file
// list as given, the summary of 52 lines; and the uninstaller trailer must
// read back from the end of the file into the image and the path it holds.
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "format/messages.h"
#include "format/uninstall_log_text.h"
#include "fuzz_common.h"

namespace orv {
namespace {


std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    FUZZ_REQUIRE(end != std::string::npos);  // the last line is ended too
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The order the sections come in: a letter's rank, and numbered sections
// counting up from 1 within their letter.
int Rank(char letter) {
  const std::string order = "feouirban";
  const size_t at = order.find(letter);
  return letter == 'b' || letter == 'a' ? 6 : at == std::string::npos ? 9 : static_cast<int>(at);
}

void CheckLog(const std::string& log, const std::vector<std::string>& installedFiles) {
  const std::vector<std::string> lines = Lines(log);
  int lastRank = -1;
  std::string section;
  std::vector<std::string> files;
  size_t summaryLines = 0;
  int expectedKey = 0;
  for (const auto& line : lines) {
    FUZZ_REQUIRE(line.find('\r') == std::string::npos && line.find('\n') == std::string::npos);
    if (!line.empty() && line.front() == '[') {
      FUZZ_REQUIRE(line.back() == ']' && line.size() >= 3);
      section = line.substr(1, line.size() - 2);
      const int rank = section == "s" ? 10 : Rank(section[0]);
      FUZZ_REQUIRE(rank >= lastRank);
      lastRank = rank;
      expectedKey = section.size() == 1 && (section == "f" || section == "e" || section == "u") ? 1 : 0;
      continue;
    }
    const size_t equals = line.find('=');
    FUZZ_REQUIRE(equals != std::string::npos && !section.empty());
    FUZZ_REQUIRE(line.substr(0, equals) == std::to_string(expectedKey++));
    if (section == "f") files.push_back(line.substr(equals + 1));
    if (section == "s") ++summaryLines;
  }
  FUZZ_REQUIRE(lines.front() == "[f]" && section == "s" && summaryLines == 52);
  FUZZ_REQUIRE(files.size() == installedFiles.size());
  for (size_t i = 0; i < files.size(); ++i) FUZZ_REQUIRE(files[i] == OneLine(installedFiles[i]));
}

// The uninstaller finds each field from the end of its file.
void CheckTrailer(const std::vector<uint8_t>& image, const std::string& path) {
  const std::vector<uint8_t> bytes = UninstallerTrailer(image, path);
  if (path.size() > 0xFFFF) {
    FUZZ_REQUIRE(bytes.empty());
    return;
  }
  FUZZ_REQUIRE(bytes.size() == image.size() + 4 + path.size() + 2);
  size_t end = bytes.size();
  const size_t pathSize = bytes[end - 2] | bytes[end - 1] << 8;
  end -= 2;
  FUZZ_REQUIRE(pathSize == path.size() && std::string(bytes.end() - 2 - static_cast<long>(pathSize), bytes.end() - 2) == path);
  end -= pathSize;
  const size_t imageSize = bytes[end - 4] | bytes[end - 3] << 8 | bytes[end - 2] << 16 | size_t{bytes[end - 1]} << 24;
  FUZZ_REQUIRE(imageSize == image.size() && std::equal(image.begin(), image.end(), bytes.begin()));
}

}  // namespace
}  // namespace orv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  FuzzedDataProvider input(data, size);
  std::vector<std::string> installedFiles;
  const size_t fileCount = input.ConsumeIntegralInRange<size_t>(0, 8);
  for (size_t i = 0; i < fileCount; ++i) installedFiles.push_back(fuzz::TakeText(input, 64));
  const std::string installFolder = fuzz::TakeText(input, 64);
  const std::string replacement = fuzz::TakeText(input, 16);
  const int language = input.ConsumeIntegralInRange<int>(-1, 3);
  const std::vector<uint8_t> image = fuzz::TakePart(input);
  const std::string logPath = input.ConsumeBool() ? std::string(0x10000, 'p') : fuzz::TakeText(input, 300);
  TRecordReader reader(input.ConsumeRemainingBytes<uint8_t>());
  TSetupRecord record;
  record.ReadAll(reader);
  TMessages messages;
  messages.Install(record.lists[kSectionMessages], language);
  // Stands for the expansion of folder macros: it may put anything into a
  // text, line breaks included.
  const auto expand = [&replacement](const std::string& text) {
    std::string out = text;
    for (size_t at = out.find('%'); at != std::string::npos; at = out.find('%', at + replacement.size()))
      out.replace(at, 1, replacement);
    return out;
  };
  const std::string log = UninstallLogText({record, messages, installedFiles, installFolder, expand});
  CheckLog(log, installedFiles);
  CheckTrailer(image, logPath);
  return 0;
}
