// The wizard window: one fixed-size form holding the header strip, one panel
// per page and the button row, every control made from the layout table in
// the order that gives Tab its order. The wizard reaches each control by its
// slot here.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ui/backend.h"
#include "ui/form.h"

namespace orv {

// Every control of the wizard window, in the order of creation.
enum class TSlot : int {
  BrandingLabel, BackButton, NextButton, CancelButton,
  HeaderPanel, HeaderTitle, HeaderSubtitle, HeaderImage, HeaderBottomLine, HeaderShadowLine,
  SeparatorLine,
  WelcomeFinishPanel, LargeTitle, LargeText, LaunchCheck, ReadmeCheck, WebSiteCheck, SideImage,
  WelcomeFinishBottomLine, RestartNowRadio, RestartLaterRadio,
  LicencePanel, LicenceLabel, LicenceText,
  InformationPanel, InformationLabel, InformationText,
  DestinationPanel, DestinationLabel, DestinationIcon, DestinationGroup, DestinationEdit, BrowseButton,
  StartMenuPanel, StartMenuLabel, StartMenuEdit, StartMenuList, NoShortcutsCheck,
  ShortcutsPanel, ShortcutsLabel, DesktopCheck, StartMenuShortcutCheck, QuickLaunchCheck, ShortcutsIcon,
  ReadyPanel, ReadyLabel, SummaryBox,
  InstallingPanel, InstallingLabel, StatusLabel, ProgressBar,
  PasswordPanel, PasswordLabel, PasswordIcon, PasswordGroup, PasswordEdit,
  Count,
};

constexpr int kSlotCount = static_cast<int>(TSlot::Count);
constexpr int kWizardClientWidth = 495;
constexpr int kWizardClientHeight = 359;

class TWizardWindow {
 public:
  // Builds the form and every control but the password edit, which only a
  // package with a password gets (CreatePasswordEdit).
  explicit TWizardWindow(ui::TBackend& backend);

  ui::TForm& Form() const { return *form_; }
  // Creates the password edit inside its group box, with the edit options
  // the package asks for.
  ui::TEdit& CreatePasswordEdit(unsigned options);
  bool Has(TSlot slot) const { return controls_[Index(slot)] != nullptr; }

  // The control of a slot, as its kind; asking for another kind is a fault
  // of the program and throws.
  ui::TControl& Control(TSlot slot) const;
  ui::TLabel& Label(TSlot slot) const;
  ui::TButton& Button(TSlot slot) const;
  ui::TCheckBox& Check(TSlot slot) const;
  ui::TRadioButton& Radio(TSlot slot) const;
  ui::TPanel& Panel(TSlot slot) const;
  ui::TEdit& Edit(TSlot slot) const;
  ui::TRichEdit& RichEdit(TSlot slot) const;
  ui::TListView& List(TSlot slot) const;
  ui::TProgressBar& Bar(TSlot slot) const;
  ui::TPaintBox& PaintBox(TSlot slot) const;

  // The name a slot's control carries, for tests and logs.
  static const char* NameOf(TSlot slot);

 private:
  static size_t Index(TSlot slot) { return static_cast<size_t>(slot); }
  void Create(TSlot slot);
  template <class T>
  T& As(TSlot slot, ui::TControlKind kind) const;

  std::unique_ptr<ui::TForm> form_;
  std::array<ui::TControl*, kSlotCount> controls_{};
};

// A check box's caption from a message: its first "&" doubled, so that it
// shows as itself; a further "&" still marks the keyboard shortcut.
std::string CheckBoxCaption(const std::string& message);

}  // namespace orv
