// The wizard's look: the gradient painter, the header, side and icon
// painters as the simulated GUI records their drawing, and the full-screen
// background: what it shows, where its texts go, and how it follows the
// wizard.
#include <gtest/gtest.h>

#include "wizard/background_window.h"
#include "wizard_fixture.h"

namespace orv {
namespace {

using S = TSlot;
using Call = ui::headless::TPaintCall;

// A bottom-up 32-bit bitmap file of the size, every pixel 0.
std::vector<uint8_t> Bitmap(int width, int height) {
  // A standard bitmap file: a 14-byte file header, a 40-byte info header, then 4 bytes per pixel.
  // A 150 by 57 picture takes 54 + 34200 bytes.
  std::vector<uint8_t> bmp(54 + static_cast<size_t>(width * height * 4), 0);
  bmp[0] = 'B', bmp[1] = 'M';
  // Writes the value little-endian, lowest byte first, into the four bytes starting at the offset.
  const auto put = [&bmp](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  };
  // The header fields hold the file size at 2, the pixel offset (54) at 10, the info header size
  // (40) at 14, and then the width and height. A positive height makes the rows bottom-up.
  put(2, static_cast<uint32_t>(bmp.size()));
  put(10, 54), put(14, 40), put(18, static_cast<uint32_t>(width)), put(22, static_cast<uint32_t>(height));
  // One colour plane and 32 bits per pixel.
  bmp[26] = 1, bmp[28] = 32;
  return bmp;
}

// Red goes in the low byte and blue in the third. Rgb(255, 0, 0) equals 0x0000FF, which is the
// header gradient's first colour below.
ui::TColor Rgb(int r, int g, int b) { return static_cast<ui::TColor>(r | g << 8 | b << 16); }

// Passed as MakeGradient's colour-mapping argument, so the table's colours are used exactly as
// given.
ui::TColor Identity(ui::TColor color) { return color; }

// ---- The gradient ----

struct TStripCase {
  // The label shown in the trace.
  const char* what;
  int width, height;
  bool vertical;
  ui::TColor from, to;
  // The expected number of entries: the width for a horizontal strip, the height for a vertical
  // one.
  size_t length;
  // The expected first, second and last entries.
  ui::TColor first, second, last;
};

// Each channel at entry i is from + (to − from) · i / length, cut toward zero. Black to white over
// 170: entry 1 is 255/170 = 1.5, which gives 1, and entry 169 is 253.5, which gives 253. Falling,
// −1.5 cuts to −1, so entry 1 is 254.
const TStripCase kStrips[] = {
    {"black to white over 170 stops one step short", 170, 58, false, 0, 0xFFFFFF, 170, 0, Rgb(1, 1, 1),
     Rgb(253, 253, 253)},
    {"a falling channel truncates toward zero", 170, 58, false, 0xFFFFFF, 0, 170, 0xFFFFFF,
     Rgb(254, 254, 254), Rgb(2, 2, 2)},
    {"equal colours are a flat fill", 300, 20, false, Rgb(10, 120, 200), Rgb(10, 120, 200), 300,
     Rgb(10, 120, 200), Rgb(10, 120, 200), Rgb(10, 120, 200)},
    {"vertical runs over the height", 40, 100, true, Rgb(0, 0, 0), Rgb(100, 200, 50), 100, 0,
     Rgb(1, 2, 0), Rgb(99, 198, 49)},
    {"channels step on their own", 4, 1, false, Rgb(200, 0, 40), Rgb(0, 200, 40), 4, Rgb(200, 0, 40),
     Rgb(150, 50, 40), Rgb(50, 150, 40)},
    {"a one-pixel strip is the start colour", 1, 9, false, Rgb(9, 8, 7), Rgb(200, 200, 200), 1, Rgb(9, 8, 7),
     Rgb(9, 8, 7), Rgb(9, 8, 7)},
};

TEST(Gradient, StripStepsEachChannelTruncatingTowardZero) {
  for (const TStripCase& c : kStrips) {
    SCOPED_TRACE(c.what);
    const ui::TGradient g = ui::MakeGradient(c.width, c.height, c.vertical, c.from, c.to, Identity);
    ASSERT_EQ(g.strip.size(), c.length);
    EXPECT_EQ(g.strip.front(), c.first);
    // A one-entry strip has no second entry to check.
    if (c.length > 1) {
      EXPECT_EQ(g.strip[1], c.second);
    }
    EXPECT_EQ(g.strip.back(), c.last);
  }
}

// Both ends are system colour constants rather than RGB values. The single recorded call must hold
// the headless GUI's value for button face at both ends.
TEST(Gradient, SystemColoursAreResolvedBeforeTheSteps) {
  ui::headless::TRecordingCanvas canvas(170, 58);
  ui::PaintGradient(canvas, 170, 58, false, ui::kColorButtonFace, ui::kColorButtonFace);
  ASSERT_EQ(canvas.calls.size(), 1u);
  const ui::TGradient& g = canvas.calls[0].gradient;
  const ui::TColor face = ui::headless::SystemColorValue(ui::kColorButtonFace);
  EXPECT_EQ(g.strip.front(), face);
  EXPECT_EQ(g.strip.back(), face);
}

// A vertical gradient is tiled as 32-pixel-wide columns across the width. A horizontal one is
// tiled as 32-pixel-high rows down the height. Width 100 gives three whole tiles plus one (origins
// 0 to 96). Width 96 also gives four, though three fit exactly. Height 31 gives a single tile.
TEST(Gradient, TileIsCopiedAcrossTheRunOneMoreTimeThanFitsWhole) {
  struct TCase {
    int width, height;
    bool vertical;
    ui::TSize tile;
    std::vector<ui::TPoint> origins;
  };
  const TCase cases[] = {
      {100, 50, true, {32, 50}, {{0, 0}, {32, 0}, {64, 0}, {96, 0}}},
      {96, 50, true, {32, 50}, {{0, 0}, {32, 0}, {64, 0}, {96, 0}}},
      {170, 58, false, {170, 32}, {{0, 0}, {0, 32}}},
      {10, 31, false, {10, 32}, {{0, 0}}},
      {1, 1, true, {32, 1}, {{0, 0}}},
  };
  for (const TCase& c : cases) {
    const ui::TGradient g = ui::MakeGradient(c.width, c.height, c.vertical, 0, 0xFFFFFF, Identity);
    EXPECT_EQ(g.TileSize(), c.tile) << c.width << "x" << c.height;
    EXPECT_EQ(g.TileOrigins(), c.origins) << c.width << "x" << c.height;
  }
}

// A zero or negative width or height records no call at all.
TEST(Gradient, AnEmptyAreaPaintsNothing) {
  for (const auto& [width, height] : {std::pair{0, 58}, std::pair{170, 0}, std::pair{-5, 10}}) {
    ui::headless::TRecordingCanvas canvas(10, 10);
    ui::PaintGradient(canvas, width, height, false, 0, 0xFFFFFF);
    EXPECT_TRUE(canvas.calls.empty()) << width << "x" << height;
  }
}

// ---- The wizard's painters ----

class WizardLookTest : public test::WizardTest {
 protected:
  // Each painter test starts with a red-to-white header gradient. The header picture is placed at
  // 7, 3 and the side picture at 2, 5.
  WizardLookTest() {
    Set(setting::HeaderGradientStart, "255");  // red
    Set(setting::HeaderColour, "16777215");    // white
    Set(setting::HeaderImageLeft, "7");
    Set(setting::HeaderImageTop, "3");
    Set(setting::SideImageLeft, "2");
    Set(setting::SideImageTop, "5");
  }
  // As the tests below draw them, item 4 is the header picture (150 by 57) and item 5 is the side
  // picture (164 by 314).
  void WithImages() {
    package.package.items.push_back({4, Bitmap(150, 57)});
    package.package.items.push_back({5, Bitmap(164, 314)});
  }
  // Paints the slot's paint box in the headless GUI and returns the drawing calls it recorded, in
  // order.
  std::vector<Call> Painted(S slot) { return ui::headless::Paint(W().PaintBox(slot)); }
};

TEST_F(WizardLookTest, HeaderPaintsItsGradientThenItsImageAsTheSettingsSay) {
  struct TCase {
    const char* gradient;
    const char* image;
    const char* keyed;
    bool gradientDrawn;
    bool imageDrawn;
    ui::TTransparency transparency;
  };
  // The strings are the gradient, image and keyed settings. Without an image drawn, the
  // transparency column is not read.
  const TCase cases[] = {
      {"1", "1", "1", true, true, ui::TTransparency::OfTopLeftPixel()},
      {"1", "1", "0", true, true, ui::TTransparency::None()},
      {"0", "1", "1", false, true, ui::TTransparency::OfTopLeftPixel()},
      {"1", "0", "1", true, false, {}},
      {"0", "0", "0", false, false, {}},
  };
  WithImages();
  Start();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("gradient ") + c.gradient + ", image " + c.image + ", keyed " + c.keyed);
    // The settings are changed after Start, without rebuilding. Each case passes only if the
    // painter reads them at paint time.
    state->record.settings.Set(setting::HeaderGradient, c.gradient);
    state->record.settings.Set(setting::HeaderImagePainted, c.image);
    state->record.settings.Set(setting::HeaderImageTransparent, c.keyed);
    const std::vector<Call> calls = Painted(S::HeaderImage);
    size_t at = 0;
    if (c.gradientDrawn) {
      ASSERT_GT(calls.size(), at);
      const Call& g = calls[at++];
      EXPECT_EQ(g.kind, Call::Gradient);
      // The gradient covers 170 by 58, not the box's full 497 width.
      EXPECT_EQ(g.rect, (ui::TRect{0, 0, 170, 58}));
      EXPECT_FALSE(g.gradient.vertical);
      EXPECT_EQ(g.gradient.strip.front(), 0x0000FFu);
      // From 0x0000FF to white, red stays at 255 while green and blue step from 0 as in the
      // black-to-white strip, reaching 253 at entry 169.
      EXPECT_EQ(g.gradient.strip.back(), Rgb(255, 253, 253));
    }
    if (c.imageDrawn) {
      ASSERT_GT(calls.size(), at);
      EXPECT_EQ(calls[at].kind, Call::Bitmap);
      // The offset comes from the settings and the size from the picture itself.
      EXPECT_EQ(calls[at].rect, (ui::TRect{7, 3, 150, 57}));
      EXPECT_EQ(calls[at].transparency, c.transparency);
      ++at;
    }
    // Nothing else is drawn: the call count must equal what was expected.
    EXPECT_EQ(calls.size(), at);
  }
}

TEST_F(WizardLookTest, SidePictureStandsOnWhiteAtItsPlace) {
  WithImages();
  Set(setting::SideImage, "1");
  Set(setting::SideImageTransparent, "1");
  Start();
  EXPECT_EQ(C(S::SideImage).Color(), ui::kColorWhite);
  const std::vector<Call> calls = Painted(S::SideImage);
  // Only the picture is drawn. The white behind it is the control's colour, not a painted call.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rect, (ui::TRect{2, 5, 164, 314}));
  EXPECT_EQ(calls[0].transparency, ui::TTransparency::OfTopLeftPixel());

  // Changing the setting needs no rebuild; the next paint is drawn without a transparent colour.
  state->record.settings.Set(setting::SideImageTransparent, "0");
  EXPECT_EQ(Painted(S::SideImage).at(0).transparency, ui::TTransparency::None());
}

// The page icons are drawn at their own size with black showing through.
TEST_F(WizardLookTest, TheIconBoxesPaintTheirPackageImages) {
  // Item 7 fills the destination icon and item 9 the password icon. Each is drawn at 0, 0 in its
  // own size.
  EveryPageOn();
  package.package.items.push_back({7, Bitmap(32, 30)});
  package.package.items.push_back({9, Bitmap(48, 48)});
  Start();
  const auto black = ui::TTransparency::OfColor(0x000000);
  const std::vector<Call> destination = Painted(S::DestinationIcon), password = Painted(S::PasswordIcon);
  ASSERT_EQ(destination.size(), 1u);
  EXPECT_EQ(destination[0].rect, (ui::TRect{0, 0, 32, 30}));
  EXPECT_EQ(destination[0].transparency, black);
  ASSERT_EQ(password.size(), 1u);
  EXPECT_EQ(password[0].rect, (ui::TRect{0, 0, 48, 48}));
  EXPECT_EQ(password[0].transparency, black);
  // No item fills the shortcuts icon, so nothing is drawn there.
  EXPECT_TRUE(Painted(S::ShortcutsIcon).empty()) << "the package holds no such image";
}

TEST_F(WizardLookTest, PicturesThePackageDoesNotHoldAreNotDrawn) {
  // Every picture setting is on, and the gradient is off, so any call would have to come from a
  // picture.
  for (int flag : {setting::HeaderImagePainted, setting::SideImage, setting::HeaderImageTransparent})
    Set(flag, "1");
  Set(setting::HeaderGradient, "0");
  package.package.items.push_back({4, test::Bytes("BM not a picture")});
  Start();
  // Item 4 starts with "BM" but is no bitmap, so nothing is drawn. Item 5 is absent, so the side
  // draws nothing too.
  EXPECT_TRUE(Painted(S::HeaderImage).empty());
  EXPECT_TRUE(Painted(S::SideImage).empty());
}

// ---- The background ----

TEST(BackgroundPlace, SubtitleSitsEightPixelsInsideTheLowerRightCorner) {
  // The subtitle's place is the screen size minus the text size minus 8 on each axis: 1024 − 200 −
  // 8 = 816 and 768 − 30 − 8 = 730. Text wider than the screen gives a negative left (−84), which
  // is not clamped.
  EXPECT_EQ(SubtitlePlace({1024, 768}, {200, 30}), (ui::TPoint{816, 730}));
  EXPECT_EQ(SubtitlePlace({1024, 768}, {1100, 30}), (ui::TPoint{-84, 730})) << "wider than the screen";
  EXPECT_EQ(SubtitlePlace({800, 600}, {0, 0}), (ui::TPoint{792, 592}));
}

TEST(BackgroundPlace, FontsTakeTheirStyleBitsAndAValidCharacterSet) {
  // The arguments are height, face, colour, character set and style bits. Bits 1 and 8 become bold
  // and strike-out; bit 64 is dropped.
  const ui::TFont font = BackgroundFont(-40, "Arial", 0x123456, 204, 1 | 8 | 64);
  EXPECT_EQ(font, (ui::TFont{"Arial", -40, ui::kFontBold | ui::kFontStrikeOut, 0x123456, 204}));
  // The character sets 256, −1 and 1000 all fall back to the default. Both 0 and 204 are kept.
  for (int32_t charset : {256, -1, 1000})
    EXPECT_EQ(BackgroundFont(-10, "Arial", 0, charset, 0).charset, ui::kDefaultCharset) << charset;
  EXPECT_EQ(BackgroundFont(-10, "Arial", 0, 0, 0).charset, 0);
}

class BackgroundTest : public test::WizardTest {
 protected:
  // These settings make the backdrop a vertical gradient from blue to black, with a white bold
  // italic title and a yellow subtitle. The screen size is 1280 by 1024.
  BackgroundTest() {
    Set(setting::BackgroundShown, "1");
    Set(setting::BackgroundGradient, "1");
    Set(setting::BackgroundHorizontal, "0");
    Set(setting::BackgroundColour1, "16711680");  // blue
    Set(setting::BackgroundColour2, "0");
    Set(setting::BackgroundTitle, "@$&%01 Setup");
    Set(setting::BackgroundSubtitle, "Copyright");
    Set(setting::BackgroundTitleHeight, "-40");
    Set(setting::BackgroundTitleFace, "Times New Roman");
    Set(setting::BackgroundTitleColour, "16777215");
    Set(setting::BackgroundTitleCharset, "1");
    Set(setting::BackgroundTitleStyle, "3");
    Set(setting::BackgroundSubtitleStyle, "0");
    Set(setting::BackgroundSubtitleColour, "65535");
    Set(setting::BackgroundSubtitleCharset, "999");
    Set(setting::BackgroundSubtitleHeight, "-20");
    Set(setting::BackgroundSubtitleFace, "Arial");
    machine.ui.screenSize = {1280, 1024};
  }

  // The start-up's steps up to the background: the wizard comes later.
  void PrepareBackground(bool silent = false) {
    // Prepare runs the start-up steps. Silent is set after it and before the window's own Prepare,
    // which reads it.
    Prepare();
    state->startup.silent = silent;
    // A new window each call, so a test may call PrepareBackground again with changed settings.
    background = std::make_unique<TBackgroundWindow>(machine.ui);
    // Counts each time the background asks for the wizard to be brought to the front.
    background->onBringWizardToFront = [this] { ++broughtToFront; };
    // The headless GUI cannot measure text: the subtitle has the size a
    // real one would take.
    background->Subtitle().SetSize(300, 24);
    // The window is prepared after the size is set, so the subtitle is placed from 300 by 24.
    background->Prepare(*state);
  }
  std::vector<Call> Backdrop() { return ui::headless::Paint(background->Backdrop()); }

  std::unique_ptr<TBackgroundWindow> background;
  int broughtToFront = 0;
};

// Horizontal is "0", so the strip runs down the 1024-pixel height. Title style 3 gives bold and
// italic, and its character set 1 is kept. The subtitle's character set 999 falls back to the
// default. The subtitle sits at 1280 − 300 − 8 = 972 and 1024 − 24 − 8 = 992.
TEST_F(BackgroundTest, CoversTheScreenWithItsGradientAndTexts) {
  PrepareBackground();
  ui::TForm& form = background->Form();
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.Style(), ui::TForm::Backdrop);
  EXPECT_EQ(form.Bounds(), (ui::TRect{0, 0, 1280, 1024}));
  EXPECT_EQ(background->Backdrop().Bounds(), (ui::TRect{0, 0, 1280, 1024}));
  EXPECT_TRUE(background->Backdrop().Cached());
  const std::vector<Call> calls = Backdrop();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, Call::Gradient);
  EXPECT_TRUE(calls[0].gradient.vertical);
  EXPECT_EQ(calls[0].gradient.strip.size(), 1024u);
  EXPECT_EQ(calls[0].gradient.strip.front(), 0xFF0000u) << "the first colour at the top";

  EXPECT_EQ(background->Title().Text(), "C:\\Program Files Setup");
  EXPECT_EQ(background->Title().Bounds().left, 16);
  EXPECT_EQ(background->Title().Bounds().top, 16);
  EXPECT_EQ(background->Title().Font(),
            (ui::TFont{"Times New Roman", -40, ui::kFontBold | ui::kFontItalic, 0xFFFFFF, 1}));
  EXPECT_EQ(background->Subtitle().Text(), "Copyright");
  EXPECT_EQ(background->Subtitle().Font(), (ui::TFont{"Arial", -20, 0, 0x00FFFF, ui::kDefaultCharset}));
  EXPECT_EQ(background->Subtitle().Bounds(), (ui::TRect{1280 - 300 - 8, 1024 - 24 - 8, 300, 24}));
  EXPECT_TRUE(background->Title().Transparent());
}

// With horizontal on, the strip has one entry per pixel of the 1280-pixel width.
TEST_F(BackgroundTest, HorizontalGradientRunsLeftToRight) {
  Set(setting::BackgroundHorizontal, "1");
  PrepareBackground();
  const std::vector<Call> calls = Backdrop();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].gradient.vertical);
  EXPECT_EQ(calls[0].gradient.strip.size(), 1280u);
}

// Item 6 is the background picture. Stretched or tiled, it is drawn over the whole screen
// rectangle, and the recorded picture size stays 40 by 30.
TEST_F(BackgroundTest, PictureIsStretchedOverTheScreenOrTiled) {
  Set(setting::BackgroundGradient, "0");
  package.package.items.push_back({6, Bitmap(40, 30)});
  for (const auto& [stretched, kind] : {std::pair{"1", Call::StretchedBitmap}, std::pair{"0", Call::TiledBitmap}}) {
    SCOPED_TRACE(std::string("stretched ") + stretched);
    Set(setting::BackgroundStretched, stretched);
    PrepareBackground();
    const std::vector<Call> calls = Backdrop();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, kind);
    EXPECT_EQ(calls[0].rect, (ui::TRect{0, 0, 1280, 1024}));
    EXPECT_EQ(calls[0].picture, (ui::TSize{40, 30}));
  }
}

// With no item 6, the window still shows but paints nothing. A broken item 6 does the same and
// puts up no message box.
TEST_F(BackgroundTest, AMissingOrBrokenPictureShowsNothingWithoutAWord) {
  Set(setting::BackgroundGradient, "0");
  PrepareBackground();
  EXPECT_TRUE(background->Form().Visible());
  EXPECT_TRUE(Backdrop().empty());
  package.package.items.push_back({6, test::Bytes("BM broken")});
  PrepareBackground();
  EXPECT_TRUE(Backdrop().empty());
  EXPECT_TRUE(machine.process.messageBoxes.empty());
}

// Silent hides the backdrop even though it is asked for. With it not asked for, it stays hidden,
// even after WizardRestored.
TEST_F(BackgroundTest, StaysHiddenWhenNotAskedForOrSilent) {
  PrepareBackground(/*silent=*/true);
  EXPECT_FALSE(background->Form().Visible());
  Set(setting::BackgroundShown, "0");
  PrepareBackground();
  EXPECT_FALSE(background->Form().Visible());
  background->WizardRestored();
  EXPECT_FALSE(background->Form().Visible()) << "restoring the wizard brings back only a wanted background";
}

// Showing the window already brings the wizard forward at least once. Each of the four mouse-down
// handlers adds exactly one more, giving afterShowing + 4.
TEST_F(BackgroundTest, ClicksOnItOrItsTextsBringTheWizardToTheFront) {
  PrepareBackground();
  const int afterShowing = broughtToFront;
  EXPECT_GE(afterShowing, 1) << "showing it puts the wizard in front";
  for (ui::TControl* control : {static_cast<ui::TControl*>(&background->Form()),
                                static_cast<ui::TControl*>(&background->Title()),
                                static_cast<ui::TControl*>(&background->Subtitle()),
                                static_cast<ui::TControl*>(&background->Backdrop())}) {
    ASSERT_TRUE(control->onMouseDown) << control->Name();
    control->onMouseDown();
  }
  EXPECT_EQ(broughtToFront, afterShowing + 4);
}

// The wizard is given the background, and BuildPageList sets the form's minimise, restore and
// activate handlers. Minimising hides the backdrop, restoring shows it, and activating the
// application while it is hidden shows it again.
TEST_F(BackgroundTest, FollowsTheWizardWhenMinimisedRestoredAndActivated) {
  PrepareBackground();
  state->startup.setupTitle = "Product Setup";
  wizard = std::make_unique<TWizard>(*state, machine.ui, host, background.get());
  wizard->BuildPageList();
  ui::TForm& form = Form();
  ASSERT_TRUE(form.onMinimize && form.onRestore && form.onActivateApp);

  form.onMinimize();
  EXPECT_FALSE(background->Form().Visible());
  form.onRestore();
  EXPECT_TRUE(background->Form().Visible());

  form.onMinimize();
  form.onActivateApp();
  EXPECT_TRUE(background->Form().Visible()) << "activating the application while it is hidden restores it";

  // The end step hides it for good: nothing brings it back.
  static_cast<const TWizardChoices&>(wizard->UserChoices()).HideWindows();
  EXPECT_FALSE(background->Form().Visible());
  form.onActivateApp();
  EXPECT_FALSE(background->Form().Visible());
}

}  // namespace
}  // namespace orv
