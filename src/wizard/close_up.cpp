#include "wizard/close_up.h"

namespace orv {

namespace {

// The second and third rows of the boxes.
constexpr int kSecondRow = 152;
constexpr int kThirdRow = 176;

void MoveTo(ui::TControl& control, int top) { control.SetPosition(control.Bounds().left, top); }

}  // namespace

// The rules apply in this order, each to the tops the earlier ones left.
void CloseUpShortcutBoxes(ui::TCheckBox& desktop, ui::TCheckBox& startMenu, ui::TCheckBox& quickLaunch) {
  if (!desktop.Visible()) MoveTo(startMenu, desktop.Bounds().top);
  if (!startMenu.Visible()) MoveTo(quickLaunch, startMenu.Bounds().top);
  if (!desktop.Visible() && startMenu.Visible()) MoveTo(quickLaunch, kSecondRow);
}

void CloseUpFinishBoxes(ui::TCheckBox& launch, ui::TCheckBox& readme, ui::TCheckBox& webSite) {
  if (!launch.Visible()) MoveTo(readme, kSecondRow);
  if (!readme.Visible()) MoveTo(webSite, kThirdRow);
  if (!launch.Visible() && !readme.Visible()) MoveTo(webSite, kSecondRow);
  if (!launch.Visible() && readme.Visible()) MoveTo(webSite, kThirdRow);
}

}  // namespace orv
