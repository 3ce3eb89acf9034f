// What the start-up builds and every later stage reads: the OS services, the
// work folder, the package's layout, the setup record and the bitmaps.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "os/os.h"
#include "package/layout.h"
#include "startup/setup_record.h"
#include "startup/work_folder.h"

namespace orv {

struct TSetupState {
  explicit TSetupState(os::TOs services) : os(services), workFolder(services.files) {}

  os::TOs os;
  TWorkFolder workFolder;
  // The trailer, block size list and item kinds; item data is not kept here.
  TPackage package;
  // Bitmap items by kind (4, 5, 7, 8, 9): Windows bitmap file images.
  std::map<int, std::vector<uint8_t>> bitmaps;
  std::vector<uint8_t> setupRecordData;
  TSetupRecord record;
};

// Ends the process with the given code after the work folder cleanup.
[[noreturn]] void EndSetup(TSetupState& state, int code);
// The one report of a damaged package: cleanup, the fixed English message box
// owned by the application window, exit code 2.
[[noreturn]] void CorruptPackageExit(TSetupState& state);

}  // namespace orv
