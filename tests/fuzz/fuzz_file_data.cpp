// Fuzzes the check of the file data before the installation: a whole
// installer is read, and its file data checked as one block and as blocks
// of their own sized by the block size list, for the file count its record
// declares and for counts around it. Any list, size or block must give a
// clean answer, and damage is reported at an offset inside the file.
#include <cstdint>
#include <vector>

#include "format/entry_records.h"
#include "format/file_data_check.h"
#include "format/layout.h"
#include "format/setting_names.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
    TMemoryStream file(std::vector<uint8_t>(data, data + size));
  TPackage package;
  if (ReadPackage(file, package).error != TPackageError::None) return 0;
  TRecordReader reader(package.items[0].data);
  TSetupRecord record;
  record.ReadAll(reader);
  const int32_t files = HeldEntries(record.lists[kSectionFiles]);
  const bool singleBlock = record.settings.Flag(setting::SingleBlock);
  int pumps = 0;
  for (const int32_t count : {files, files + 1, static_cast<int32_t>(package.blockSizes.size()), -1}) {
    for (const bool single : {singleBlock, !singleBlock}) {
      const TFileDataCheck check = CheckFileData(file, package, single, count, [&pumps] { ++pumps; });
      if (check.intact) {
        FUZZ_REQUIRE(check.problem.empty());
        continue;
      }
      FUZZ_REQUIRE(!check.problem.empty());
      FUZZ_REQUIRE(check.offset >= -1 && check.offset <= static_cast<int64_t>(size));
      // Only a block size list too short for the files is found without a place.
      FUZZ_REQUIRE(check.offset >= 0 || (!single && static_cast<int64_t>(package.blockSizes.size()) < count));
    }
  }
  return 0;
}
