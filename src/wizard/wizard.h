// The wizard: its window, the page list the package's settings make, the
// page shown at the current position, the buttons' handlers, the user's
// choices as the installation reads them, and the installing page that runs
// the installation. Every end goes through the host.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/installation_run.h"
#include "engine/progress.h"
#include "engine/run_context.h"
#include "engine/wizard_choices.h"
#include "ui/backend.h"
#include "ui/bitmap.h"
#include "wizard/background_window.h"
#include "wizard/page_list.h"
#include "wizard/wizard_host.h"
#include "wizard/wizard_window.h"

namespace orv {

class TWizard : private TInstallPage, private TWizardChoices {
 public:
  // The background, when there is one, follows the wizard: hidden while it
  // is minimised and at the end, and its clicks bring the wizard back.
  TWizard(TRunContext& state, ui::TBackend& backend, TWizardHost& host,
          TBackgroundWindow* background = nullptr);
  TWizard(const TWizard&) = delete;
  TWizard& operator=(const TWizard&) = delete;

  // Fixes the page list from the settings, fills in the texts and states,
  // shows the window and the first page.
  void BuildPageList();
  // Shows the page at the current position; the installing page runs the
  // installation, the end step ends the wizard.
  void ShowPage();

  TWizardWindow& Controls() { return window_; }
  const TPageList& Pages() const { return pages_; }
  size_t Position() const { return position_; }
  TPageKind CurrentPage() const { return pages_.at(position_); }
  // The current page, or the end step while there is no page list yet.
  TPageKind CurrentPageIfBuilt() const { return position_ < pages_.size() ? pages_[position_] : kEndStep; }
  // The wizard's exit code if it ended now: the installation's once it
  // finished, a cancel before.
  int ExitCode() const;
  const TWizardChoices& UserChoices() const { return *this; }

 private:
  // Building (wizard.cpp).
  void AttachHandlers();
  void FollowWithBackground();
  void SetUpWelcomePage();
  void SetUpDocumentPage(TSlot label, int labelMessage, TSlot text, int itemKind);
  void SetUpPasswordPage();
  void SetUpDestinationPage();
  void SetUpStartMenuPage();
  void SetUpShortcutBoxes();
  void SetUpSideImage();
  void SetUpFixedChoices();
  void SetUpCaptions();
  void SetUpHeader();
  const ui::TBitmap* Image(int kind) const;
  void PaintHeader(ui::TCanvas& canvas);
  void PaintSide(ui::TCanvas& canvas);
  void PaintIcon(ui::TCanvas& canvas, int imageKind);

  // Page flow (page_flow.cpp).
  void ShowFrame(TPageKind kind);
  void ShowHeader(TPageKind kind);
  void ShowPageContent(TPageKind kind);
  void UpdateNext(TPageKind kind);
  void LayOutSeparator();
  void SetUpFinishPage();
  void ShowReadySummary();
  void OnNext();
  void OnBack();
  bool OnCloseQuery();
  bool RoomForDestination();
  bool PasswordMatches() const;
  void OnNotice();

  // Folder and start-menu selection (folder_selection.cpp).
  void OnDestinationChanged();
  void OnBrowse();
  void FillStartMenuList();
  void OnStartMenuChanged();
  void OnStartMenuPick();
  void OnNoShortcutsClicked();
  void EnableStartMenuControls(bool enabled);

  // The installing page (installing_page.cpp).
  void RunInstallingPage();
  void SetStatus(const std::string& text) override;
  void SetPassingStatus(const std::string& text) override;
  void SetProgressRange(int32_t maximum) override;
  void SetProgressPosition(int32_t position) override;
  void Refresh() override;
  bool ShowingDue() { return state_.os.process.TickCount() - lastShown_ >= kShowIntervalMs; }
  void ShowHeldBack();
  os::TWindow Window() override;
  const TWizardChoices& Choices() override { return *this; }
  bool CancelRequested() override { return cancelRequested_; }
  std::string StartMenuFolder() const override;
  bool NoShortcuts() const override;
  bool DesktopShortcut() const override;
  bool StartMenuShortcut() const override;
  bool QuickLaunchShortcut() const override;
  bool Launch() const override;
  bool Readme() const override;
  bool WebSite() const override;
  bool RestartNow() const override;
  void HideWindows() const override;

  const std::string& Message(int m) const { return state_.Message(m); }
  const TSettings& Settings() const { return state_.record.settings; }
  void PumpMessages() { state_.os.process.PumpMessages(); }

  TRunContext& state_;
  TWizardHost& host_;
  TBackgroundWindow* background_;
  TWizardWindow window_;
  ui::TTimer& noticeTimer_;
  std::map<int, ui::TBitmap> images_;
  TPageList pages_;
  size_t position_ = 0;
  // What the run tells the installing page often (each file's name, each
  // step of the bar) reaches the window at most this often.
  static constexpr uint32_t kShowIntervalMs = 100;
  uint32_t lastShown_ = 0;  // when the label or the bar last changed on screen
  std::optional<std::string> heldStatus_;
  std::optional<int32_t> heldPosition_;
  bool running_ = false;
  bool cancelRequested_ = false;
  std::optional<TRunResult> runResult_;
};

}  // namespace orv
