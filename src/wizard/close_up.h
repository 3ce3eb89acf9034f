// The check boxes of the shortcuts page and of the finish page close up: a
// hidden box leaves no gap above the ones below it.
#pragma once

#include "ui/controls.h"

namespace orv {

// The desktop, start-menu shortcut and quick-launch boxes, as made visible.
void CloseUpShortcutBoxes(ui::TCheckBox& desktop, ui::TCheckBox& startMenu, ui::TCheckBox& quickLaunch);

// The launch, readme and web-site boxes of the finish page, as made visible.
void CloseUpFinishBoxes(ui::TCheckBox& launch, ui::TCheckBox& readme, ui::TCheckBox& webSite);

}  // namespace orv
