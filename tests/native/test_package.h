// Builds small installers in memory for the native tests: a stub, the
// setup-data block with the setup record and items, the file data, the lists
// and the trailer, the way the package tool lays them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/digest.h"
#include "format/block_writer.h"
#include "format/layout.h"
#include "format/setting_names.h"
#include "format/setup_record.h"

namespace orv::test {

inline void PutLE32(std::vector<uint8_t>& out, int32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

struct TTestPackage {
  TTestPackage() {
    record.settings.Set(26, "1");
    record.settings.Set(34, "1");
    // The start-up's settings as a plain package has them (an empty setting
    // reads as a true flag): not silent, no checks but the Windows version,
    // which allows every class but Windows 95; a silent run installs nothing
    // but its files (no uninstall log, no components).
    for (int i : {1, 2, 20, 56, 85, 99, 100, 103, 110}) record.settings.Set(i, "0");
    // No wizard page to click through but the installing page, and no finish
    // action: a run without a silent switch installs at once and ends.
    for (int i : {setting::WelcomePage, setting::LicencePage, setting::InformationPage, setting::DestinationPage,
                  setting::StartMenuPage, setting::ShortcutsPage, setting::ReadyPage, setting::FinishPage,
                  setting::OfferLaunch, setting::OfferReadme, setting::OfferWebSite, setting::OfferRestart})
      record.settings.Set(i, "0");
    record.settings.Set(61, "509");
    record.settings.Set(65, "Product 1.0 Installation");
    record.lists[kSectionLanguages].Texts() = {"English", "1033", "", ""};
    for (int m = 1; m <= kMessagesPerLanguage; ++m)
      record.lists[kSectionMessages].Texts().push_back("Message " + std::to_string(m));
  }

  TSetupRecord record;
  std::vector<TPackageItem> items;             // items 1 onwards
  std::vector<std::vector<uint8_t>> fileData;  // single-block file contents, in list order
  bool compressed = true;
  std::vector<uint8_t> stub = std::vector<uint8_t>(1024, 0x4D);

  // The setup-data block's content: every item as a length and its bytes.
  std::vector<uint8_t> SetupContent() {
    record.settings.Set(35, SettingsChecksum(record.settings));
    std::vector<uint8_t> content;
    const auto recordBytes = record.Serialize();
    PutLE32(content, static_cast<int32_t>(recordBytes.size()));
    content.insert(content.end(), recordBytes.begin(), recordBytes.end());
    for (const auto& item : items) {
      PutLE32(content, static_cast<int32_t>(item.data.size()));
      content.insert(content.end(), item.data.begin(), item.data.end());
    }
    return content;
  }

  std::vector<uint8_t> FileContent() const {
    std::vector<uint8_t> content;
    for (const auto& file : fileData) {
      PutLE32(content, static_cast<int32_t>(file.size()));
      content.insert(content.end(), file.begin(), file.end());
    }
    return content;
  }

  // The whole installer, built from a setup-data block as given (tests pass
  // damaged ones).
  std::vector<uint8_t> Assemble(const std::vector<uint8_t>& setupBlock,
                                const std::vector<uint8_t>& fileBlock) const {
    std::vector<uint8_t> out = stub;
    TPackageTrailer trailer;
    trailer.itemCount = static_cast<uint8_t>(items.size() + 1);
    trailer.setupOffset = static_cast<int64_t>(out.size());
    trailer.setupStoredSize = static_cast<int64_t>(setupBlock.size());
    out.insert(out.end(), setupBlock.begin(), setupBlock.end());
    trailer.fileOffset = static_cast<int64_t>(out.size());
    trailer.fileStoredSize = static_cast<int64_t>(fileBlock.size());
    out.insert(out.end(), fileBlock.begin(), fileBlock.end());
    out.push_back(0);  // item 0's kind, never consulted
    for (const auto& item : items) out.push_back(item.kind);
    const auto encoded = EncodeTrailer(trailer);
    out.insert(out.end(), encoded.begin(), encoded.end());
    return out;
  }

  std::vector<uint8_t> Build() {
    return Assemble(EncodeBlock(SetupContent(), compressed), EncodeBlock(FileContent(), compressed));
  }
};

}  // namespace orv::test
