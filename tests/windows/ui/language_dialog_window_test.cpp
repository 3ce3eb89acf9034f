// The language dialog as real windows: the child windows the Win32 backend
// makes, where they sit, their fonts and classes, the icon they paint, and
// the ways the dialog ends, driven by posted messages as the automation
// driver drives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/win32/windows_api.h"
#include "ui/win32/backend.h"
#include "wizard/language_dialog.h"
#include "screenshot.h"

namespace orv {
namespace {

constexpr const char* kTitle = "Orvanta Test Setup";
const TLanguageNames kLanguages = {{"Deutsch", "1031"}, {"English", "1033"}, {"Francais", "1036"}};

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// A window's place in its parent's client area.
ui::TRect PlaceOf(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

// The user: runs once the dialog is on the screen, from inside its modal run.
std::function<void(HWND)>& User() {
  static std::function<void(HWND)> user;
  return user;
}

HWND ShownDialog() {
  HWND dialog = FindWindowA("OrvSetupForm", kTitle);
  return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

void CALLBACK LookForDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = ShownDialog();
  if (!dialog) return;
  KillTimer(nullptr, timer);
  UpdateWindow(dialog);
  User()(dialog);
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  ADD_FAILURE() << "the dialog was still open after the user had left it";
  if (HWND dialog = ShownDialog()) PostMessageA(dialog, WM_CLOSE, 0, 0);
}

// Runs once, after the windows have had time to reach the screen: Wine sends
// its drawing to the display only as it processes messages.
std::function<void()>& Pending() {
  static std::function<void()> pending;
  return pending;
}

void CALLBACK RunPending(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (auto action = std::exchange(Pending(), nullptr)) action();
}

void Later(UINT milliseconds, std::function<void()> action) {
  Pending() = std::move(action);
  SetTimer(nullptr, 0, milliseconds, RunPending);
}

constexpr UINT kLookEveryMs = 50;
constexpr UINT kGiveUpAfterMs = 10000;

// Shows the dialog; the user acts once it is up. A dialog the user leaves
// open is closed after a while, so that no test can hang.
TLanguageDialogResult RunDialog(std::function<void(HWND)> user) {
  User() = std::move(user);
  ui::win32::TWin32Backend backend;
  const UINT_PTR look = SetTimer(nullptr, 0, kLookEveryMs, LookForDialog);
  const UINT_PTR giveUp = SetTimer(nullptr, 0, kGiveUpAfterMs, GiveUp);
  TLanguageDialogResult result = ShowLanguageDialog(backend, kTitle, kLanguages, 1033);
  KillTimer(nullptr, look);
  KillTimer(nullptr, giveUp);
  return result;
}

HWND Child(HWND dialog, size_t index) { return ChildrenOf(dialog).at(index); }

struct TExpectedChild {
  const char* className;
  ui::TRect place;
  const char* text;
};

TEST(LanguageDialogWindow, ChildWindowsMatchTheLayout) {
  const TExpectedChild expected[] = {
      {"Static", {67, 16, 0, 0}, "Please select a language."},
      {"ComboBox", {67, 62, 210, 21}, "English"},  // a drop-down list shows its current item
      {"Button", {112, 95, 75, 23}, "OK"},
      {"Button", {202, 95, 75, 23}, "Cancel"},
      {"OrvSetupPaintBox", {16, 16, 32, 32}, ""},
  };
  RunDialog([&](HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 287);
    EXPECT_EQ(client.bottom, 127);
    const auto style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE));
    EXPECT_TRUE(exStyle & WS_EX_DLGMODALFRAME);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ(TextOf(dialog), kTitle);

    const std::vector<HWND> children = ChildrenOf(dialog);
    ASSERT_EQ(children.size(), std::size(expected));
    for (size_t i = 0; i < children.size(); ++i) {
      SCOPED_TRACE(expected[i].className);
      EXPECT_EQ(ClassOf(children[i]), expected[i].className);
      const ui::TRect place = PlaceOf(children[i]);
      EXPECT_EQ(place.left, expected[i].place.left);
      EXPECT_EQ(place.top, expected[i].place.top);
      if (expected[i].place.width) {
        EXPECT_EQ(place.width, expected[i].place.width);
        EXPECT_EQ(place.height, expected[i].place.height);
      }
      EXPECT_EQ(TextOf(children[i]), expected[i].text);
      if (ClassOf(children[i]) == "OrvSetupPaintBox") continue;  // it draws no text
      LOGFONTA font{};
      auto handle = reinterpret_cast<HFONT>(SendMessageA(children[i], WM_GETFONT, 0, 0));
      ASSERT_TRUE(GetObjectA(handle, sizeof font, &font));
      EXPECT_STREQ(font.lfFaceName, "Tahoma");
      EXPECT_EQ(font.lfHeight, -11);
    }
    // The prompt is as large as its text: one line of 11-pixel characters.
    const ui::TRect prompt = PlaceOf(children[0]);
    EXPECT_GT(prompt.width, 100);
    EXPECT_LT(prompt.width, 210);
    EXPECT_GE(prompt.height, 11);
    EXPECT_LE(prompt.height, 16);
    EXPECT_TRUE(GetWindowLongA(children[0], GWL_STYLE) & SS_NOPREFIX);
    EXPECT_EQ(GetWindowLongA(children[1], GWL_STYLE) & 3, CBS_DROPDOWNLIST);
    EXPECT_EQ(GetWindowLongA(children[2], GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
    Later(500, [dialog] {
      EXPECT_TRUE(SaveScreenshot("language_dialog.png") || !std::getenv("ORV_ARTIFACTS"));
      PostMessageA(dialog, WM_CLOSE, 0, 0);
    });
  });
}

TEST(LanguageDialogWindow, ListHoldsTheLanguagesWithThePreselectionShown) {
  RunDialog([](HWND dialog) {
    HWND list = Child(dialog, 1);
    ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 3);
    for (int i = 0; i < 3; ++i) {
      char item[64] = {};
      SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
      EXPECT_EQ(item, kLanguages[i].first);
    }
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
  });
}

TEST(LanguageDialogWindow, IconBoxShowsTheProgramIcon) {
  RunDialog([](HWND dialog) {
    HWND box = Child(dialog, 4);
    UpdateWindow(box);
    HDC dc = GetDC(box);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int painted = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (GetPixel(dc, x, y) != face) ++painted;
    ReleaseDC(box, dc);
    EXPECT_GT(painted, 100);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
  });
}

struct TEnding {
  const char* what;
  std::function<void(HWND)> act;
  bool confirmed;
  int index;
};

void PickSecondAndClick(HWND dialog, size_t button) {
  HWND list = Child(dialog, 1);
  SendMessageA(list, CB_SETCURSEL, 2, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
  PostMessageA(Child(dialog, button), BM_CLICK, 0, 0);
}

void PressKey(HWND dialog, WPARAM key) {
  HWND focus = GetFocus();
  EXPECT_EQ(focus, Child(dialog, 1));  // the list has the focus when the dialog opens
  PostMessageA(focus, WM_KEYDOWN, key, 1);
  PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
}

TEST(LanguageDialogWindow, EndsAsTheUserChooses) {
  const TEnding endings[] = {
      {"OK", [](HWND d) { PickSecondAndClick(d, 2); }, true, 2},
      {"Cancel", [](HWND d) { PickSecondAndClick(d, 3); }, false, -1},
      {"Enter", [](HWND d) { PressKey(d, VK_RETURN); }, true, 1},
      {"Escape", [](HWND d) { PressKey(d, VK_ESCAPE); }, false, -1},
      {"close button", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, false, -1},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.what);
    HWND seen = nullptr;
    const TLanguageDialogResult result = RunDialog([&](HWND dialog) {
      seen = dialog;
      ending.act(dialog);
    });
    EXPECT_EQ(result.confirmed, ending.confirmed);
    EXPECT_EQ(result.index, ending.index);
    if (ending.confirmed) {
      EXPECT_EQ(result.name, kLanguages[static_cast<size_t>(ending.index)].first);
    }
    // The dialog's windows are gone with it.
    EXPECT_FALSE(IsWindow(seen));
  }
}

}  // namespace
}  // namespace orv
