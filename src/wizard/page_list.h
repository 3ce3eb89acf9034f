// The pages of the wizard: which kinds a package's settings put into the page
// list, and what each kind shows (its panel, header texts and Next caption).
#pragma once

#include <cstdint>
#include <vector>

#include "format/settings.h"
#include "wizard/wizard_window.h"

namespace orv {

enum TPageKind : uint8_t {
  kWelcomePage = 0,
  kLicencePage = 1,
  kPasswordPage = 2,
  kInformationPage = 3,
  kDestinationPage = 4,
  kStartMenuPage = 5,
  kShortcutsPage = 6,
  kReadyPage = 7,
  kInstallingPage = 8,
  kFinishPage = 9,
  kEndStep = 10,
};

using TPageList = std::vector<TPageKind>;

// The kinds the settings ask for, in their fixed order; always ending with
// the installing page, perhaps the finish page, and the end step.
TPageList PageListOf(const TSettings& settings);

// What a page kind shows. Message 0 stands for none.
struct TPageLook {
  const char* name;  // for the log
  TSlot panel;  // TSlot::Count for the end step, which shows none
  int title;
  int subtitle;
  int next;
};

const TPageLook& LookOf(TPageKind kind);

// The pages between the welcome and the finish page carry the header, the
// Back button and the branding line.
bool IsInnerPage(TPageKind kind);

}  // namespace orv
