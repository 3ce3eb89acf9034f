/*
 * Builds and runs the modal language dialog: Build lays out a prompt, a drop-down list of the
 * language names in package order, OK and Cancel buttons and a painted program icon at the fixed
 * kLayout places. ShowLanguageDialog starts the list on PreselectLanguage's pick, hooks the two
 * buttons and runs the form modally. The result stays unconfirmed unless OK is clicked while an
 * item is selected.
 */
#include "wizard/language_dialog.h"

#include "format/settings.h"
#include "ui/form.h"

namespace orv {

namespace {

// Where everything sits in the dialog's client area.
constexpr struct {
  ui::TRect client, prompt, list, ok, cancel, icon;
} kLayout = {
    .client = {0, 0, 287, 127},
    .prompt = {67, 16, 0, 0},  // sized to its text
    .list = {67, 62, 210, 21},
    .ok = {112, 95, 75, 23},
    .cancel = {202, 95, 75, 23},
    .icon = {16, 16, 32, 32},
};

constexpr const char* kPrompt = "Please select a language.";

// The dialog's controls, kept together while it runs.
struct TLanguageDialog {
  // References to controls the form owns, so they are usable only while the form given to Build
  // lives.
  ui::TForm& form;
  ui::TComboList& list;
  ui::TButton& ok;
  ui::TButton& cancel;
};

void AddPrompt(ui::TForm& form) {
  auto& prompt = form.Add<ui::TLabel>();
  prompt.SetName("prompt");
  prompt.SetBounds(kLayout.prompt);
  prompt.SetAutoSize(true);
  prompt.SetText(kPrompt);
}

ui::TComboList& AddList(ui::TForm& form, const TLanguageNames& languages) {
  auto& list = form.Add<ui::TComboList>();
  list.SetName("languageList");
  list.SetBounds(kLayout.list);
  list.SetColor(ui::kColorWindow);
  // Only the names go in, one item per pair, so an item's index is its position in languages.
  for (const auto& language : languages) list.AddItem(language.first);
  return list;
}

ui::TButton& AddButton(ui::TForm& form, const char* name, const ui::TRect& bounds,
                       const char* caption) {
  auto& button = form.Add<ui::TButton>();
  button.SetName(name);
  button.SetBounds(bounds);
  button.SetText(caption);
  return button;
}

void AddIconBox(ui::TForm& form) {
  auto& icon = form.Add<ui::TPaintBox>();
  icon.SetName("iconBox");
  icon.SetBounds(kLayout.icon);
  icon.onPaint = [](ui::TCanvas& canvas) { canvas.DrawProgramIcon(0, 0); };
}

TLanguageDialog Build(ui::TForm& form, const std::string& title, const TLanguageNames& languages) {
  form.SetText(title);
  form.SetClientSize(kLayout.client.width, kLayout.client.height);
  form.SetCentred(true);
  AddPrompt(form);
  auto& list = AddList(form, languages);
  auto& ok = AddButton(form, "okButton", kLayout.ok, "OK");
  ok.SetDefault(true);
  auto& cancel = AddButton(form, "cancelButton", kLayout.cancel, "Cancel");
  cancel.SetCancel(true);
  AddIconBox(form);
  return {form, list, ok, cancel};
}

}  // namespace

int PreselectLanguage(const TLanguageNames& languages, uint16_t userLanguage) {
  const int count = static_cast<int>(languages.size());
  int selection = -1;
  // Every match overwrites selection, so duplicates end on the last one: with identifiers "1033",
  // "1031", "1033" and user 1033 the pick is 2. The identifier is cut to 16 bits before the
  // comparison, and the fallbacks run only when nothing matched.
  for (int i = 0; i < count; ++i)
    if (static_cast<uint16_t>(ReadInteger(languages[i].second)) == userLanguage) selection = i;
  for (int i = 0; i < count && selection < 0; ++i)
    if (languages[i].first == "English") selection = i;
  if (selection < 0 && count > 0) selection = 0;
  return selection;
}

TLanguageDialogResult ShowLanguageDialog(ui::TBackend& backend, const std::string& title,
                                         const TLanguageNames& languages, uint16_t userLanguage) {
  ui::TForm form(backend, ui::TForm::Dialog);
  TLanguageDialog dialog = Build(form, title, languages);
  dialog.list.SetItemIndex(PreselectLanguage(languages, userLanguage));

  TLanguageDialogResult result;
  // The handlers capture dialog and result by reference, which is sound because ShowModal returns
  // before this function does.
  dialog.ok.onClick = [&] {
    // An empty list has no item to choose; OK then leaves the choice open.
    if (dialog.list.ItemIndex() < 0) return;
    result = {true, dialog.list.ItemIndex(), dialog.list.CurrentItem()};
    dialog.form.SetModalResult(ui::kResultOk);
    dialog.form.Close();
  };
  // Cancel sets no modal result and leaves result as it was, so confirmed stays false and index
  // stays -1.
  dialog.cancel.onClick = [&] { dialog.form.Close(); };
  form.ShowModal();
  return result;
}

}  // namespace orv
