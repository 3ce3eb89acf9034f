// The Win32 backend with every kind of control: the window each becomes, the
// program's changes reaching the window, the user's changes reaching the
// program, and handlers that fail.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/win32/windows_api.h"
// The list view's and progress bar's messages; after <windows.h>.
#include <commctrl.h>
#include "ui/form.h"
#include "ui/win32/backend.h"

namespace orv::ui {
namespace {

// The zeroed buffer gives an empty string if the call fails. Names longer than 63 characters are
// cut short.
std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Texts longer than 255 characters are cut short, which is more than any text these tests set.
std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// GetWindowRect gives screen coordinates. MapWindowPoints converts both corners, since a RECT is
// two POINTs, into the parent's client coordinates, the same frame as SetBounds. For example, left
// 324 and right 399 give width 75.
TRect PlaceOf(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// GetWindowLongA returns a signed LONG. The cast lets the tests mask style bits without sign
// trouble.
DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)); }

// A wizard-like window: a panel holding one control of each kind, a group
// box with an edit inside, and the default and cancel buttons.
class Win32BackendTest : public ::testing::Test {
 protected:
  // All bounds are relative to the parent, so the edit at 16,22 lies inside the group box. The
  // label's "&" is checked later against SS_NOPREFIX. The radio button gets only a position, and
  // its size is left to the backend. Everything is set before Show, which creates the windows.
  Win32BackendTest() {
    form.SetText("Backend Test");
    form.SetClientSize(495, 359);
    panel.SetBounds(0, 60, 495, 245);
    label.SetBounds(22, 12, 452, 41);
    label.SetWordWrap(true);
    label.SetText("Tom & Jerry");
    check.SetPosition(22, 60);
    check.SetAutoSize(true);
    check.SetText("Create a &desktop icon");
    radio.SetPosition(22, 84);
    group.SetBounds(22, 128, 452, 59);
    group.SetText("Destination folder");
    edit.SetBounds(16, 22, 329, 21);
    list.SetBounds(22, 200, 200, 40);
    list.AddColumn(180);
    list.SetColumnHeaders(false);
    progress.SetBounds(240, 200, 200, 18);
    progress.SetSmooth(true);
    combo.SetBounds(240, 220, 120, 21);
    next.SetBounds(324, 327, 75, 23);
    next.SetText("Next >");
    next.SetDefault(true);
    cancel.SetBounds(410, 327, 75, 23);
    cancel.SetText("Cancel");
    cancel.SetCancel(true);
    form.Show();
  }

  // Looks up the native window behind a control. Handle passes that window as a TNativeHandle, as
  // SetOwner takes it.
  static HWND Window(const TControl& control) { return win32::TWin32Backend::WindowOf(control); }
  static TNativeHandle Handle(const TControl& control) { return reinterpret_cast<TNativeHandle>(Window(control)); }

  // Members initialize in declaration order: the backend comes before the form, and each control
  // after the container it is added to. In reverse, the form is destroyed before the backend.
  win32::TWin32Backend backend;
  TForm form{backend, TForm::Window};
  TPanel& panel = form.Add<TPanel>();
  TLabel& label = panel.Add<TLabel>();
  TCheckBox& check = panel.Add<TCheckBox>();
  TRadioButton& radio = panel.Add<TRadioButton>();
  TGroupBox& group = panel.Add<TGroupBox>();
  TEdit& edit = group.Add<TEdit>();
  TListView& list = panel.Add<TListView>();
  TProgressBar& progress = panel.Add<TProgressBar>();
  TComboList& combo = panel.Add<TComboList>();
  TButton& next = form.Add<TButton>();
  TButton& cancel = form.Add<TButton>();
};

// Each control is checked for its class, its place within its parent and its parent window. The
// check box is left out here because its size comes from AutoSize, tested at the end.
TEST_F(Win32BackendTest, EachKindBecomesItsWindow) {
  struct TCase {
    TControl* control;
    const char* className;
    TRect place;
  };
  const TCase cases[] = {
      {&panel, "OrvSetupPanel", {0, 60, 495, 245}},
      {&label, "Static", {22, 12, 452, 41}},
      {&radio, "Button", {22, 84, 97, 17}},
      {&group, "Button", {22, 128, 452, 59}},
      {&edit, "Edit", {16, 22, 329, 21}},
      {&list, "SysListView32", {22, 200, 200, 40}},
      {&progress, "msctls_progress32", {240, 200, 200, 18}},
      {&combo, "ComboBox", {240, 220, 120, 21}},
      {&next, "Button", {324, 327, 75, 23}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    HWND window = Window(*c.control);
    ASSERT_TRUE(window);
    EXPECT_EQ(ClassOf(window), c.className);
    EXPECT_EQ(PlaceOf(window), c.place);
    // Confirms the nesting: the edit's parent is the group box's window, not the panel's.
    EXPECT_EQ(GetParent(window), Window(*c.control->Parent()));
  }
  // SetClientSize sets the client area, not the outer frame, so the client rectangle must be
  // exactly 495 by 359.
  RECT client;
  GetClientRect(Window(form), &client);
  EXPECT_EQ(client.right, 495);
  EXPECT_EQ(client.bottom, 359);
  EXPECT_TRUE(StyleOf(Window(form)) & WS_MINIMIZEBOX);
  // Without SS_NOPREFIX, the "&" in "Tom & Jerry" would be taken as an accelerator and underline
  // the next letter.
  EXPECT_TRUE(StyleOf(Window(label)) & SS_NOPREFIX);
  EXPECT_TRUE(StyleOf(Window(progress)) & PBS_SMOOTH);
  EXPECT_TRUE(StyleOf(Window(list)) & LVS_NOCOLUMNHEADER);
  // The low four bits hold the button type, so masking with 0xF separates the default push button
  // from other style bits.
  EXPECT_EQ(StyleOf(Window(next)) & 0xF, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  // Sized to its box and text, and as tall as it was.
  EXPECT_GT(check.Bounds().width, 100);
  // The width AutoSize worked out must match the real window, while the height keeps 17.
  EXPECT_EQ(PlaceOf(Window(check)).width, check.Bounds().width);
  EXPECT_EQ(PlaceOf(Window(check)).height, 17);
}

TEST_F(Win32BackendTest, TheProgramsChangesReachTheWindows) {
  label.SetText("Ready to install");
  EXPECT_EQ(TextOf(Window(label)), "Ready to install");
  check.SetChecked(true);
  EXPECT_EQ(SendMessageA(Window(check), BM_GETCHECK, 0, 0), BST_CHECKED);
  combo.AddItem("one");
  combo.AddItem("two");
  combo.SetItemIndex(1);
  EXPECT_EQ(SendMessageA(Window(combo), CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(Window(combo), CB_GETCURSEL, 0, 0), 1);
  list.AddItem("Accessories");
  list.AddItem("Games");
  list.SetItemIndex(1);
  EXPECT_EQ(SendMessageA(Window(list), LVM_GETITEMCOUNT, 0, 0), 2);
  // A start of -1 searches from the first item, so the result is the index of the first selected
  // item, 1.
  EXPECT_EQ(SendMessageA(Window(list), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  progress.SetRange(0, 1000);
  progress.SetProgress(250);
  // With a range of 0 to 1000, 250 lies within it and reads back unchanged.
  EXPECT_EQ(SendMessageA(Window(progress), PBM_GETPOS, 0, 0), 250);
  group.Hide();
  // Only the group box was hidden. The edit reports not visible because IsWindowVisible also looks
  // at its ancestors.
  EXPECT_FALSE(IsWindowVisible(Window(edit)));
  next.SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(Window(next)));
  next.SetBounds(249, 327, 75, 23);
  // The parentheses keep the brace initializer's commas from splitting the macro's arguments.
  EXPECT_EQ(PlaceOf(Window(next)), (TRect{249, 327, 75, 23}));
  const TFont bold{"Tahoma", -11, kFontBold};
  label.SetFont(bold);
  LOGFONTA font{};
  // Reads the font back from the window itself, proving the bold weight reached the native
  // control.
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Window(label), WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
}

// The user's actions are simulated by sending the messages Windows would send straight to the
// controls' windows.
TEST_F(Win32BackendTest, TheUsersChangesReachTheProgram) {
  std::string typed;
  edit.onChange = [&] { typed = edit.Text(); };
  // The edit sits in a group box, which passes its notifications on.
  SendMessageA(Window(edit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("D:\\Games"));
  EXPECT_EQ(edit.Text(), "D:\\Games");
  EXPECT_EQ(typed, "D:\\Games");

  // The program's own change raises the event once, not again from the window.
  int changes = 0;
  edit.onChange = [&] { ++changes; };
  edit.SetText("E:\\");
  // Exactly one change: a second one would mean the window's own notification was also reported
  // for the program's SetText.
  EXPECT_EQ(changes, 1);

  int clicks = 0;
  check.onClick = [&] { ++clicks; };
  // BM_CLICK lets the window toggle the check box itself. The program's Checked state and the
  // onClick count must both follow.
  SendMessageA(Window(check), BM_CLICK, 0, 0);
  EXPECT_TRUE(check.Checked());
  EXPECT_EQ(SendMessageA(Window(check), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(clicks, 1);

  combo.AddItem("one");
  combo.AddItem("two");
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the test sends that notification itself to the combo's
  // parent, as a WM_COMMAND carrying the control's ID and window.
  SendMessageA(Window(combo), CB_SETCURSEL, 1, 0);
  SendMessageA(Window(panel), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Window(combo)), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Window(combo)));
  EXPECT_EQ(combo.ItemIndex(), 1);
}

// IDOK and IDCANCEL commands stand for Enter and Escape. The first pair clicks both buttons once.
// After next is disabled and cancel hidden, the second pair clicks neither.
TEST_F(Win32BackendTest, DialogKeysClickOnlyUsableButtons) {
  int nextClicks = 0, cancelClicks = 0;
  next.onClick = [&] { ++nextClicks; };
  cancel.onClick = [&] { ++cancelClicks; };
  SendMessageA(Window(form), WM_COMMAND, IDOK, 0);
  SendMessageA(Window(form), WM_COMMAND, IDCANCEL, 0);
  next.SetEnabled(false);
  cancel.Hide();
  SendMessageA(Window(form), WM_COMMAND, IDOK, 0);
  SendMessageA(Window(form), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(nextClicks, 1);
  EXPECT_EQ(cancelClicks, 1);
}

// WM_CLOSE is what the close button sends. onCloseQuery returning false keeps the form shown, and
// true hides it.
TEST_F(Win32BackendTest, CloseQueryDecidesAboutTheCloseButton) {
  bool allow = false;
  form.onCloseQuery = [&] { return allow; };
  SendMessageA(Window(form), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindowVisible(Window(form)));
  allow = true;
  SendMessageA(Window(form), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(Window(form)));
  EXPECT_TRUE(IsWindow(Window(form)));  // closed, not destroyed: the form still owns it
}

TEST_F(Win32BackendTest, AFailingHandlerEndsTheModalRunWithItsError) {
  form.Hide();
  // A separate top-level window that the modal run is expected to disable and then enable again.
  HWND other = CreateWindowExA(0, "Static", "other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  next.onClick = [] { throw std::runtime_error("handler failed"); };
  // Posted rather than sent, so the click waits in the queue until ShowModal's own loop dispatches
  // it.
  PostMessageA(Window(next), BM_CLICK, 0, 0);
  EXPECT_THROW(form.ShowModal(), std::runtime_error);
  // The exception must leave the form out of its modal state and hidden, as a normal end would.
  EXPECT_FALSE(form.InModalRun());
  EXPECT_FALSE(IsWindowVisible(Window(form)));
  // The windows the modal run disabled are enabled again.
  EXPECT_TRUE(IsWindowEnabled(other));
  DestroyWindow(other);
}

TEST_F(Win32BackendTest, TheProgramsLoopGivesEnterToTheFormAndEndsOnQuit) {
  int clicks = 0;
  next.onClick = [&] {
    ++clicks;
    PostQuitMessage(0);
  };
  SetFocus(Window(edit));
  // Enter is posted to the focused edit. The loop must pass it to the form, which clicks the
  // default button next. Its handler's quit message then ends RunMessageLoop.
  PostMessageA(Window(edit), WM_KEYDOWN, VK_RETURN, 1);
  backend.RunMessageLoop();
  EXPECT_EQ(clicks, 1);
}

TEST_F(Win32BackendTest, AFailingHandlerLeavesTheProgramsLoopWithItsError) {
  cancel.onClick = [] { throw std::runtime_error("handler failed"); };
  PostMessageA(Window(cancel), BM_CLICK, 0, 0);
  // The handler's exception leaves RunMessageLoop instead of being swallowed inside it.
  EXPECT_THROW(backend.RunMessageLoop(), std::runtime_error);
}

TEST_F(Win32BackendTest, ControlsAddedToAShownFormBecomeWindowsAtOnce) {
  auto& password = group.Add<TEdit>();
  ASSERT_TRUE(Window(password));
  EXPECT_EQ(GetParent(Window(password)), Window(group));
  // The new edit comes right after the first one among the group box's children, which sets the
  // tab order.
  EXPECT_EQ(GetWindow(Window(edit), GW_HWNDNEXT), Window(password));
}

TEST_F(Win32BackendTest, EditOptionsChangedOnAShownFormRemakeTheWindowInPlace) {
  auto& second = group.Add<TEdit>();
  edit.SetText("secret");
  // These options change the edit's style, which the test expects to be applied by remaking the
  // window. For that reason the window is looked up only afterwards.
  edit.SetOptions(kEditPassword | kEditReadOnly);
  HWND window = Window(edit);
  EXPECT_TRUE(StyleOf(window) & ES_PASSWORD);
  EXPECT_TRUE(StyleOf(window) & ES_READONLY);
  EXPECT_EQ(TextOf(window), "secret");
  EXPECT_EQ(PlaceOf(window), (TRect{16, 22, 329, 21}));
  // Still first in the group box's tab order, and still heard.
  EXPECT_EQ(GetWindow(window, GW_HWNDNEXT), Window(second));
  SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("changed"));
  EXPECT_EQ(edit.Text(), "changed");
}

// The timer's handler runs in the program's loop, every interval while it is
// enabled; the test ends the loop from the handler itself.
TEST_F(Win32BackendTest, ATimerTicksInTheProgramsLoopWhileEnabled) {
  // The timer belongs to the form, with an interval of 10, and starts disabled until
  // SetEnabled(true).
  TTimer& timer = form.AddTimer(10);
  int ticks = 0;
  timer.onTimer = [&] {
    // The third tick disables the timer and asks the loop to end, so exactly 3 ticks prove none
    // ran after that.
    if (++ticks == 3) {
      timer.SetEnabled(false);
      PostQuitMessage(0);
    }
  };
  timer.SetEnabled(true);
  backend.RunMessageLoop();
  EXPECT_EQ(ticks, 3);
  MSG message;
  // After the loop ends, no WM_TIMER is waiting for the form's window.
  EXPECT_FALSE(PeekMessageA(&message, Window(form), WM_TIMER, WM_TIMER, PM_REMOVE)) << "no tick once disabled";
}

TEST_F(Win32BackendTest, AFormWithAnOwnerIsOwnedAndHasNoButtonOfItsOwn) {
  // A local form, destroyed at the end of this test, before the fixture's form.
  TForm owned(backend, TForm::Window);
  owned.SetOwner(Handle(form));
  owned.SetClientSize(200, 100);
  owned.Show();
  EXPECT_EQ(GetWindow(Window(owned), GW_OWNER), Window(form));
  EXPECT_EQ(owned.Handle(), Handle(owned));
  EXPECT_TRUE(StyleOf(Window(owned)) & WS_POPUP);
  // WS_POPUP and no WS_EX_APPWINDOW is the style the test name ties to the absence of a taskbar
  // button.
  EXPECT_FALSE(GetWindowLongA(Window(owned), GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

TEST_F(Win32BackendTest, ListColoursFocusAndPlainTextReachTheWindows) {
  list.SetTextColor(0x808080);
  EXPECT_EQ(SendMessageA(Window(list), LVM_GETTEXTCOLOR, 0, 0), 0x808080);
  list.SetTextColor(kColorBlack);
  // kColorBlack must reach the list view as color 0.
  EXPECT_EQ(SendMessageA(Window(list), LVM_GETTEXTCOLOR, 0, 0), 0);
  edit.SetFocus();
  EXPECT_EQ(GetFocus(), Window(edit));
  // SetFocus must move the native focus, and the form must report the same control as focused.
  EXPECT_EQ(form.Focused(), &edit);
  auto& summary = panel.Add<TRichEdit>();
  summary.SetOptions(kEditMultiLine | kEditReadOnly);
  // Text shaped like RTF must show literally, not be read as RTF.
  summary.SetPlainText("Destination folder:\r\n    {\\rtf1 C:\\App}");
  // Searches for the text rather than comparing it whole, so a change to the line breaks does not
  // fail the test.
  EXPECT_EQ(TextOf(Window(summary)).find("{\\rtf1 C:\\App}") != std::string::npos, true)
      << "plain text shows as it stands: " << TextOf(Window(summary));
}

}  // namespace
}  // namespace orv::ui

namespace orv::ui {
namespace {

// A rich edit's library comes from the system folder, not from beside the
// program, where a download folder lets anybody plant one.
TEST(RichEditLibrary, ComesFromTheSystemFolderNotBesideTheProgram) {
  // The library must not be loaded yet. Otherwise the path checked below would be that of an
  // earlier load, not this test's.
  ASSERT_EQ(GetModuleHandleA("riched20.dll"), nullptr) << "loaded before the test";
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string folder = self;
  // Keeps the trailing backslash, so the folder ends ready for a file name.
  folder.resize(folder.find_last_of('\\') + 1);
  const std::string planted = folder + "riched20.dll";
  // Puts a copy of another DLL, under the rich edit library's name, beside the test program. FALSE
  // lets it overwrite an existing file.
  ASSERT_TRUE(CopyFileA((folder + "..\\orvplant.dll").c_str(), planted.c_str(), FALSE));
  {
    win32::TWin32Backend backend;
    TForm form{backend, TForm::Window};
    auto& document = form.Add<TRichEdit>();
    document.SetBounds(0, 0, 200, 100);
    form.Show();
    ASSERT_NE(win32::TWin32Backend::WindowOf(document), nullptr);
    char loaded[MAX_PATH] = {};
    GetModuleFileNameA(GetModuleHandleA("riched20.dll"), loaded, MAX_PATH);
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    // Compares only the first strlen(system) characters of the loaded path, ignoring case, so the
    // test passes when the library's path begins with the system folder.
    EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, loaded, static_cast<int>(strlen(system)), system,
                             -1),
              CSTR_EQUAL)
        << loaded;
  }
  // Removes the planted copy, leaving the folder as it was.
  DeleteFileA(planted.c_str());
}

}  // namespace
}  // namespace orv::ui
