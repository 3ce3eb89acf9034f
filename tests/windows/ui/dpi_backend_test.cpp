// The Win32 backend laying its forms out for a screen of 144 DPI, in a
// session whose own screen has 96: windows at one and a half times their
// layout, fonts likewise, texts measured in pixels and kept in layout units,
// and children that meet their parent's edges wherever the parent moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/win32/windows_api.h"
// The list view's messages; after <windows.h>.
#include <commctrl.h>
#include "ui/form.h"
#include "ui/win32/backend.h"

namespace orv::ui {
namespace {

TRect PlaceOf(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

LOGFONTA FontOf(HWND window) {
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

// The width of the window's text in its own font, in pixels.
int TextWidth(HWND window, const std::string& text) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}

class DpiBackendTest : public ::testing::Test {
 protected:
  DpiBackendTest() {
    form.SetText("Scaled");
    form.SetClientSize(495, 359);
    panel.SetBounds(0, 60, 495, 245);
    label.SetBounds(22, 12, 452, 41);
    label.SetWordWrap(true);
    label.SetText("Setup will install the product into the following folder.");
    title.SetPosition(22, 120);
    title.SetAutoSize(true);
    title.SetFont({"Verdana", 19, kFontBold});
    title.SetText("Welcome to the Product Setup Wizard");
    check.SetPosition(22, 60);
    check.SetAutoSize(true);
    check.SetText("Create a desktop icon");
    filler.SetBounds(0, 0, 495, 245);
    list.SetBounds(22, 200, 200, 40);
    list.AddColumn(180);
    combo.SetBounds(240, 200, 120, 21);
    back.SetBounds(249, 327, 75, 23);
    next.SetBounds(324, 327, 75, 23);
    form.Show();
  }

  static HWND Window(const TControl& control) { return win32::TWin32Backend::WindowOf(control); }

  win32::TWin32Backend backend{144};
  TForm form{backend, TForm::Window};
  TPanel& panel = form.Add<TPanel>();
  TLabel& label = panel.Add<TLabel>();
  TLabel& title = panel.Add<TLabel>();
  TCheckBox& check = panel.Add<TCheckBox>();
  TListView& list = panel.Add<TListView>();
  TComboList& combo = panel.Add<TComboList>();
  TPaintBox& filler = panel.Add<TPaintBox>();
  TButton& back = form.Add<TButton>();
  TButton& next = form.Add<TButton>();
};

TEST_F(DpiBackendTest, WindowsSitAtOneAndAHalfTimesTheirLayoutWhichStaysAsItWas) {
  RECT client;
  GetClientRect(Window(form), &client);
  EXPECT_EQ(client.right, 743);
  EXPECT_EQ(client.bottom, 539);
  struct TCase {
    const char* what;
    TControl* control;
    TRect layout, place;
  };
  // The label lies at (22, 72) in the form: its edges 33, 108, 711 and 170
  // less the panel's 90 at the top.
  const TCase cases[] = {
      {"panel", &panel, {0, 60, 495, 245}, {0, 90, 743, 368}},
      {"label", &label, {22, 12, 452, 41}, {33, 18, 678, 62}},
      {"filler", &filler, {0, 0, 495, 245}, {0, 0, 743, 368}},
      {"list", &list, {22, 200, 200, 40}, {33, 300, 300, 60}},
      {"back", &back, {249, 327, 75, 23}, {374, 491, 112, 34}},
      {"next", &next, {324, 327, 75, 23}, {486, 491, 113, 34}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.control->Bounds(), c.layout);
    EXPECT_EQ(PlaceOf(Window(*c.control)), c.place);
  }
  EXPECT_EQ(SendMessageA(Window(list), LVM_GETCOLUMNWIDTH, 0, 0), 270);
}

TEST_F(DpiBackendTest, FontsAreScaledAndTextsSizedToThemFit) {
  EXPECT_EQ(FontOf(Window(label)).lfHeight, -17);
  EXPECT_EQ(FontOf(Window(title)).lfHeight, 29);
  // Measured in pixels, kept in layout units that cover them.
  const TRect titlePlace = PlaceOf(Window(title));
  EXPECT_GE(titlePlace.width, TextWidth(Window(title), title.Text()));
  EXPECT_LE(titlePlace.width, TextWidth(Window(title), title.Text()) + 2);
  EXPECT_NEAR(title.Bounds().width * 1.5, titlePlace.width, 1.5);
  EXPECT_NEAR(title.Bounds().height * 1.5, titlePlace.height, 1.5);
  EXPECT_GT(title.Bounds().width, 250) << "larger than the text at 96 DPI, which it was not measured at";
  // The check box: its box (the system's, in pixels) and its text, as tall
  // as its layout says.
  const TRect checkPlace = PlaceOf(Window(check));
  EXPECT_GE(checkPlace.width, TextWidth(Window(check), check.Text()) + GetSystemMetrics(SM_CXMENUCHECK));
  EXPECT_NEAR(check.Bounds().width * 1.5, checkPlace.width, 1.5);
  EXPECT_EQ(check.Bounds().height, 17);
  EXPECT_EQ(checkPlace.height, 26);
  // A new text is measured again, and the layout stays in layout units.
  title.SetText("Hi");
  EXPECT_LT(title.Bounds().width, 40);
  EXPECT_GE(PlaceOf(Window(title)).width, TextWidth(Window(title), "Hi"));
}

// A label laid out for two lines of its font at 96 DPI holds two lines of
// the scaled font, whose lines are rounded to whole pixels, but no third.
TEST_F(DpiBackendTest, AWrappedLabelHoldsTheLinesThatFittedItAt96Dpi) {
  auto& subtitle = panel.Add<TLabel>();
  subtitle.SetWordWrap(true);
  subtitle.SetBounds(178, 26, 297, 26);
  HDC dc = GetDC(Window(subtitle));
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(Window(subtitle), WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(Window(subtitle), dc);
  struct TCase {
    const char* text;
    int lines;
  };
  const TCase cases[] = {
      {"One short line.", 1},
      {"Please review the license terms before installing the Product of the Maker.", 2},
      {"Please review the license terms before installing the Product of the Maker, and read them all "
       "to the end, as they run over more lines than the header holds.",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    subtitle.SetText(c.text);
    EXPECT_EQ(PlaceOf(Window(subtitle)).height, std::max(39L, c.lines * metrics.tmHeight));
    EXPECT_EQ(subtitle.Bounds(), (TRect{178, 26, 297, 26}));
  }
}

TEST_F(DpiBackendTest, TheClosedDropDownListIsAsTallAsItsLayoutSays) {
  // 21 units at 260 in the form: edges 390 and 422.
  EXPECT_EQ(PlaceOf(Window(combo)).height, 32);
}

// A panel that moves to an odd place takes its children along so that they
// still meet its edges: their pixels follow from where they lie in the form.
TEST_F(DpiBackendTest, ChildrenStillMeetTheirParentsEdgesAfterItMoves) {
  panel.SetBounds(1, 61, 495, 245);
  const TRect place = PlaceOf(Window(panel));
  EXPECT_EQ(place, (TRect{2, 92, 742, 367}));
  EXPECT_EQ(PlaceOf(Window(filler)), (TRect{0, 0, place.width, place.height}));
  EXPECT_EQ(filler.Bounds(), (TRect{0, 0, 495, 245}));
}

TEST_F(DpiBackendTest, TheScreenSizeInLayoutUnitsCoversTheScreen) {
  const TSize screen = backend.ScreenSize();
  const TDpiScale scale(144);
  EXPECT_GE(scale.ToDevice(screen.width), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_LT(scale.ToDevice(screen.width - 1), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GE(scale.ToDevice(screen.height), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_LT(scale.ToDevice(screen.height - 1), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(win32::TWin32Backend().ScreenSize(),
            (TSize{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}))
      << "the session's own screen has 96 DPI";
}

}  // namespace
}  // namespace orv::ui
