// Layout units to pixels on screens of 96, 120, 144 and 192 DPI: the
// arithmetic itself, then the whole layout of the wizard (every page on) and
// of the language dialog, nested as the windows are: nothing moves at 96,
// nothing comes to overlap, what touched still touches, what lay inside its
// parent still does, and every size is within a pixel of its exact scale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ui/dpi_scale.h"
#include "wizard/language_dialog.h"
#include "wizard_fixture.h"

namespace orv {
namespace {

using ui::TDpiScale;
using ui::TRect;

constexpr int kDpis[] = {96, 120, 144, 192};

TEST(DpiScaleTest, CoordinatesAndFontHeightsRoundToTheNearestWithHalvesAwayFromZero) {
  struct TCase {
    int dpi, logical, device;
  };
  const TCase cases[] = {
      {96, 0, 0},      {96, 307, 307},   {96, -5, -5},     {120, 1, 1},     {120, 2, 3},      {120, 12, 15},
      {120, 307, 384}, {120, -2, -3},    {144, 1, 2},      {144, 3, 5},     {144, -1, -2},    {144, -11, -17},
      {144, 19, 29},   {144, 497, 746},  {192, 11, 22},    {192, -11, -22}, {120, -11, -14},  {120, 19, 24},
      {168, 1, 2},     {168, 3, 5},      {144, 1431655764, 2147483646},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.logical) + " at " + std::to_string(c.dpi));
    const TDpiScale scale(c.dpi);
    EXPECT_EQ(scale.ToDevice(c.logical), c.device);
    EXPECT_EQ(scale.FontHeight(c.logical), c.device);
  }
  EXPECT_EQ(TDpiScale(0).Dpi(), 96) << "an unknown density is the layout's own";
  EXPECT_EQ(TDpiScale(-120).Dpi(), 96);
  EXPECT_TRUE(TDpiScale(96).Unscaled());
  EXPECT_FALSE(TDpiScale(120).Unscaled());
}

TEST(DpiScaleTest, RectanglesAreScaledByTheirEdges) {
  const TDpiScale scale(144);
  // Each is 1 wide, but its edges land at 1.5 and 3 (rounded 2 and 3), and
  // 0 and 1.5: widths 1 and 2, with no gap or overlap between them.
  EXPECT_EQ(scale.ToDevice(TRect{1, 0, 1, 1}), (TRect{2, 0, 1, 2}));
  EXPECT_EQ(scale.ToDevice(TRect{0, 1, 1, 1}), (TRect{0, 2, 2, 1}));
  EXPECT_EQ(scale.ToDevice(TRect{-3, -1, 2, 1}), (TRect{-5, -2, 3, 2}));
  EXPECT_EQ(TDpiScale(96).ToDevice(TRect{12, 307, 75, 23}), (TRect{12, 307, 75, 23}));
}

// A control inside a panel takes its pixels from where it lies in the form,
// so that it meets its parent's edges exactly.
TEST(DpiScaleTest, AChildFillingItsParentFillsItAtEveryOrigin) {
  for (int dpi : kDpis) {
    for (int origin = -3; origin <= 9; ++origin) {
      for (int size = 0; size <= 9; ++size) {
        const TDpiScale scale(dpi);
        const TRect parent = scale.ToDevice(TRect{origin, origin, size, size});
        const TRect child = scale.ToDeviceInParent({0, 0, size, size}, origin, origin);
        ASSERT_EQ(child, (TRect{0, 0, parent.width, parent.height}))
            << "dpi " << dpi << ", origin " << origin << ", size " << size;
      }
    }
  }
}

TEST(DpiScaleTest, MeasuredSizesBackInLayoutUnitsStillCoverWhatWasMeasured) {
  for (int dpi : {96, 120, 144, 168, 192, 240}) {
    const TDpiScale scale(dpi);
    for (int device = 0; device <= 2000; ++device) {
      const int logical = scale.SizeToLogical(device);
      ASSERT_GE(scale.ToDevice(logical), device) << "dpi " << dpi << ", " << device << " px";
      if (logical > 0) {
        ASSERT_LT(scale.ToDevice(logical - 1), device) << "the fewest units; dpi " << dpi;
      }
      // A position in layout units comes back from its pixels as it was.
      const int position = device - 1000;
      ASSERT_EQ(scale.ToLogical(scale.ToDevice(position)), position) << "dpi " << dpi;
    }
    EXPECT_EQ(scale.SizeToLogical(-4), 0);
  }
  EXPECT_EQ(TDpiScale(96).SizeToLogical(123), 123);
  // The screen of 1024 x 768 pixels at 144 DPI.
  EXPECT_EQ(TDpiScale(144).SizeToLogical(1024), 683);
  EXPECT_EQ(TDpiScale(144).SizeToLogical(768), 512);
  EXPECT_EQ(TDpiScale(144).ToLogical(-3), -2);
}

// A control of a laid-out form: its layout bounds in the form's client area
// and the pixels the backend gives it, nested as the windows are.
struct TPlaced {
  std::string name;
  const ui::TControl* parent;  // nullptr: the form itself
  TRect logical;               // in the form's client area
  TRect device;                // in the form's client area, in pixels
};

// Each child's pixels are its parent's pixel origin plus what the backend
// computes for it inside its parent, as the system places child windows.
std::vector<TPlaced> LayOut(const ui::TControl& form, const TDpiScale& scale) {
  std::vector<TPlaced> placed;
  std::function<void(const ui::TControl&, int, int, int, int)> walk = [&](const ui::TControl& parent, int left,
                                                                           int top, int deviceLeft, int deviceTop) {
    for (const auto& child : parent.Children()) {
      const TRect& bounds = child->Bounds();
      const TRect inParent = scale.ToDeviceInParent(bounds, left, top);
      const TRect device{deviceLeft + inParent.left, deviceTop + inParent.top, inParent.width, inParent.height};
      placed.push_back({child->Name(), &parent == &form ? nullptr : &parent,
                        {left + bounds.left, top + bounds.top, bounds.width, bounds.height}, device});
      walk(*child, left + bounds.left, top + bounds.top, device.left, device.top);
    }
  };
  walk(form, 0, 0, 0, 0);
  return placed;
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

// Sharing part of an edge (or a corner) without overlapping.
bool Touch(const TRect& a, const TRect& b) {
  return !Overlap(a, b) && a.left <= b.Right() && b.left <= a.Right() && a.top <= b.Bottom() && b.top <= a.Bottom();
}

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

// |device - logical * dpi / 96| <= 1, in whole numbers.
bool WithinAPixel(int device, int logical, int dpi) {
  return std::abs(int64_t{device} * 96 - int64_t{logical} * dpi) <= 96;
}

void ExpectTheLayoutHolds(const ui::TControl& form, const char* what) {
  const std::vector<TPlaced> at96 = LayOut(form, TDpiScale(96));
  ASSERT_GT(at96.size(), 4u) << what;
  for (const TPlaced& control : at96) EXPECT_EQ(control.device, control.logical) << what << ": " << control.name;
  for (int dpi : kDpis) {
    const std::vector<TPlaced> scaled = LayOut(form, TDpiScale(dpi));
    ASSERT_EQ(scaled.size(), at96.size());
    for (size_t i = 0; i < scaled.size(); ++i) {
      const TPlaced& a = scaled[i];
      const std::string trace = std::string(what) + " at " + std::to_string(dpi) + " DPI: " + a.name;
      EXPECT_TRUE(WithinAPixel(a.device.width, a.logical.width, dpi)) << trace << " width " << a.device.width;
      EXPECT_TRUE(WithinAPixel(a.device.height, a.logical.height, dpi)) << trace << " height " << a.device.height;
      EXPECT_TRUE(WithinAPixel(a.device.left, a.logical.left, dpi)) << trace << " left";
      EXPECT_TRUE(WithinAPixel(a.device.top, a.logical.top, dpi)) << trace << " top";
      for (size_t j = i + 1; j < scaled.size(); ++j) {
        const TPlaced& b = scaled[j];
        const std::string pair = trace + " and " + b.name;
        if (!Overlap(a.logical, b.logical)) {
          EXPECT_FALSE(Overlap(a.device, b.device)) << pair << " overlap";
        }
        if (Touch(a.logical, b.logical)) {
          EXPECT_TRUE(Touch(a.device, b.device)) << pair << " no longer touch";
        }
        if (Inside(a.logical, b.logical)) {
          EXPECT_TRUE(Inside(a.device, b.device)) << pair << " a leaves b";
        }
        if (Inside(b.logical, a.logical)) {
          EXPECT_TRUE(Inside(b.device, a.device)) << pair << " b leaves a";
        }
      }
    }
  }
}

class DpiLayoutTest : public test::WizardTest {};

TEST_F(DpiLayoutTest, TheWizardsLayoutHoldsAtEveryDpi) {
  EveryPageOn();
  Start();
  W().CreatePasswordEdit(0);
  ExpectTheLayoutHolds(Form(), "the wizard");
  // The controls that meet by design: the buttons, the header's lines on its
  // bottom edge, the side picture on the bottom line of the welcome page.
  const TDpiScale scale(144);
  const auto placed = LayOut(Form(), scale);
  const auto find = [&](const std::string& name) {
    for (const TPlaced& p : placed)
      if (p.name == name) return p.device;
    ADD_FAILURE() << name;
    return TRect{};
  };
  EXPECT_EQ(find("backButton").Right(), find("nextButton").left);
  EXPECT_EQ(find("headerShadowLine").Bottom(), find("headerBottomLine").top);
  EXPECT_EQ(find("headerBottomLine").Bottom(), find("headerPanel").Bottom());
  EXPECT_EQ(find("sideImage").Bottom(), find("welcomeFinishBottomLine").top);
  EXPECT_EQ(find("welcomeFinishPanel").width, 746);
}

TEST_F(DpiLayoutTest, TheWizardWithoutTheSidePictureHoldsAtEveryDpi) {
  EveryPageOn();
  Set(setting::SideImage, "0");
  Start();
  ExpectTheLayoutHolds(Form(), "the wizard without the side picture");
}

TEST(DpiLanguageDialogTest, TheLanguageDialogsLayoutHoldsAtEveryDpi) {
  ui::headless::THeadlessBackend ui;
  bool seen = false;
  ui.onModal = [&](ui::TForm& form) {
    seen = true;
    ExpectTheLayoutHolds(form, "the language dialog");
    ui::headless::Click(*form.Find("cancelButton"));
  };
  ShowLanguageDialog(ui, "Product Setup", {{"English", "1033"}, {"Deutsch", "1031"}}, 1033);
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace orv
