// What the start-up builds and every later stage reads: the OS services, the
// work folder, the package's layout, the setup record, the bitmaps, the
// start-up state, the messages of the chosen language and the install log.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "os/os.h"
#include "package/layout.h"
#include "startup/install_log.h"
#include "startup/language.h"
#include "startup/setup_record.h"
#include "startup/work_folder.h"

namespace orv {

// The decisions of the start-up that later stages read.
struct TStartupState {
  bool silent = false;    // setting 110, then "/S"
  bool noCancel = false;  // "/NC"
  std::string languageName;  // "/L=", then the chosen language entry's name
  int languageIndex = 0;
  int licenceKind = kDefaultLicenceKind;
  int informationKind = kDefaultInformationKind;
  std::string setupTitle;  // setting 65 expanded: the application window's caption
  int versionClass = -1;   // the Windows version class, once computed
};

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
  // The registry variables' values, in order.
  std::vector<std::string> registryVariables;
  TStartupState startup;
  TMessages messages;
  TInstallLog log;
  // The language dialog; the program entry or a test provides it.
  TLanguageChooser* languageChooser = nullptr;
  // The destination folder value behind folder macro 04: the destination
  // edit's text, ending in a backslash. The wizard keeps it current.
  std::string destinationFolder;

  // Message m (1 to 87) of the chosen language.
  const std::string& Message(int m) const { return messages.Message(m); }
};

// Ends the process with the given code after the work folder cleanup.
[[noreturn]] void EndSetup(TSetupState& state, int code);
// The one report of a damaged package: cleanup, the fixed English message box
// owned by the application window, exit code 2.
[[noreturn]] void CorruptPackageExit(TSetupState& state);

}  // namespace orv
