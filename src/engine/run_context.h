// The state the installation run works on, which the start-up fills in and
// the wizard keeps current (the destination folder).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/install_log.h"
#include "engine/work_folder.h"
#include "format/layout.h"
#include "format/messages.h"
#include "format/setup_record.h"
#include "os/os.h"

namespace orv {

// The decisions of the start-up that later stages read.
struct TStartupState {
  bool silent = false;    // setting::SilentDefault, then "/S"
  bool noCancel = false;  // "/NC"
  std::string languageName;  // "/L=", then the chosen language entry's name
  int languageIndex = 0;
  int licenceKind = kDefaultLicenceKind;
  int informationKind = kDefaultInformationKind;
  std::string setupTitle;  // setting::SetupTitle expanded: the application window's caption
  int versionClass = -1;   // the Windows version class, once computed
};

// What the installation run and its steps read and write: the OS services,
// the work folder, the package's layout and setup record, the bitmaps, the
// start-up's decisions, the messages of the chosen language, the install log
// and the destination folder.
struct TRunContext {
  explicit TRunContext(os::TOs services) : os(services), workFolder(services.files) {}

  os::TOs os;
  TWorkFolder workFolder;
  // The trailer, block size list and item kinds; item data is not kept here.
  TPackage package;
  // Bitmap items by kind (4, 5, 7, 8, 9): Windows bitmap file images.
  std::map<int, std::vector<uint8_t>> bitmaps;
  TSetupRecord record;
  // The registry variables' values, in order.
  std::vector<std::string> registryVariables;
  TStartupState startup;
  TMessages messages;
  TInstallLog log;
  // The destination folder value behind folder macro 04: the destination
  // edit's text, ending in a backslash. The wizard keeps it current.
  std::string destinationFolder;

  // Message m (1 to 87) of the chosen language.
  const std::string& Message(int m) const { return messages.Message(m); }

  // The program's own file, opened at the first call and held until the run
  // ends: the package, the check of the file data and the extraction read
  // through this one stream, so that what was checked is what is installed,
  // whatever happens to the file's name meanwhile. nullptr when it could not
  // be opened; it is not tried again.
  TStream* ProgramFile() {
    if (!programFileTried_) {
      programFileTried_ = true;
      programFile_ = os.files.OpenProgramFile();
    }
    return programFile_.get();
  }

 private:
  bool programFileTried_ = false;
  std::unique_ptr<TStream> programFile_;
};

}  // namespace orv
