/*
 * Exercises the UI layer on its headless backend, where helpers such as Click, PressEnter and
 * PressCloseButton act for the user and return whether the input reached a control. Most tests
 * share one shown form whose panel holds a default and a cancel button with click counters. Modal
 * runs and message pumps go through the backend's onModal and onPump callbacks, which act on the
 * form in a person's place. The bitmap tests build BMP file images byte by byte and check which
 * ones TBitmap accepts and which a recording canvas draws.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/bitmap.h"
#include "ui/form.h"
#include "ui/headless/headless_backend.h"

namespace orv::ui {
namespace {

namespace hl = headless;

// A form with OK (default) and Cancel (cancel) buttons on a panel, which is
// how the wizard holds most of its controls.
class UiLayerTest : public ::testing::Test {
 protected:
  UiLayerTest() {
    form.SetClientSize(300, 200);
    ok.SetDefault(true);
    ok.onClick = [this] { ++okClicks; };
    cancel.SetCancel(true);
    cancel.onClick = [this] { ++cancelClicks; };
    form.Show();
  }

  // Members are built in declaration order: the backend before the form that takes it, the form
  // before the panel added to it, and the panel before its buttons.
  hl::THeadlessBackend backend;
  TForm form{backend, TForm::Window};
  TPanel& panel = form.Add<TPanel>();
  TButton& ok = panel.Add<TButton>();
  TButton& cancel = panel.Add<TButton>();
  int okClicks = 0, cancelClicks = 0;
};

TEST_F(UiLayerTest, EnterAndEscapeClickTheButtonsOfTheirRoles) {
  EXPECT_TRUE(hl::PressEnter(form));
  EXPECT_TRUE(hl::PressEscape(form));
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(cancelClicks, 1);
}

TEST_F(UiLayerTest, NoInputReachesWhatIsHiddenOrDisabled) {
  struct TCase {
    const char* what;
    std::function<void()> block, unblock;
  };
  const TCase cases[] = {
      {"button disabled", [&] { ok.SetEnabled(false); }, [&] { ok.SetEnabled(true); }},
      {"button hidden", [&] { ok.Hide(); }, [&] { ok.Show(); }},
      {"parent disabled", [&] { panel.SetEnabled(false); }, [&] { panel.SetEnabled(true); }},
      {"parent hidden", [&] { panel.Hide(); }, [&] { panel.Show(); }},
      {"form hidden", [&] { form.Hide(); }, [&] { form.Show(); }},
  };
  // Each case undoes its block before the next, so one case never masks another. The click count
  // must stay 0 throughout, and the final Enter shows that every unblock restored input.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.block();
    EXPECT_FALSE(hl::Click(ok));
    EXPECT_FALSE(hl::PressEnter(form));
    EXPECT_EQ(okClicks, 0);
    c.unblock();
  }
  EXPECT_TRUE(hl::PressEnter(form));
  EXPECT_EQ(okClicks, 1);
}

TEST_F(UiLayerTest, ModalRunEndsWithTheResultSetBeforeClosing) {
  // Hidden first so that ShowModal has to show it. onModal then runs in place of waiting for a
  // person and checks that the form is visible and inside its modal run.
  form.Hide();
  ok.onClick = [&] {
    form.SetModalResult(kResultOk);
    form.Close();
  };
  backend.onModal = [&](TForm& shown) {
    EXPECT_EQ(&shown, &form);
    EXPECT_TRUE(shown.Visible());
    EXPECT_TRUE(shown.InModalRun());
    hl::PressEnter(shown);
  };
  EXPECT_EQ(form.ShowModal(), kResultOk);
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(form.InModalRun());

  // Closing without a result is a cancel; a second run starts afresh.
  backend.onModal = [](TForm& shown) { hl::PressCloseButton(shown); };
  EXPECT_EQ(form.ShowModal(), kResultCancel);
}

TEST_F(UiLayerTest, CloseQueryCanKeepTheFormOpen) {
  int asked = 0;
  bool allow = false;
  form.onCloseQuery = [&] {
    ++asked;
    return allow;
  };
  EXPECT_FALSE(hl::PressCloseButton(form));
  EXPECT_TRUE(form.Visible());
  allow = true;
  EXPECT_TRUE(hl::PressCloseButton(form));
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(asked, 2);
}

TEST_F(UiLayerTest, AModalFormLeftOpenIsReportedInsteadOfWaitingForEver) {
  form.Hide();
  // Every close is refused, so the form is still open when onModal returns. ShowModal throws
  // rather than block, yet it still leaves the modal run and hides the form. With no onModal at
  // all nothing acts, and that throws as well.
  form.onCloseQuery = [] { return false; };
  backend.onModal = [](TForm& shown) { hl::PressCloseButton(shown); };
  EXPECT_THROW(form.ShowModal(), std::logic_error);
  EXPECT_FALSE(form.InModalRun());
  EXPECT_FALSE(form.Visible());
  backend.onModal = nullptr;
  EXPECT_THROW(form.ShowModal(), std::logic_error);
}

TEST_F(UiLayerTest, BetweenStepsOfWorkTheUserActsAndAHandlersErrorComesOutOfThePump) {
  backend.PumpPendingMessages();  // nobody there: nothing happens
  // onPump runs inside PumpPendingMessages and stands for input arriving between steps of work. It
  // stays set, so the next pump clicks OK again and the throwing handler's error leaves the pump.
  backend.onPump = [&] { hl::PressEnter(form); };
  backend.PumpPendingMessages();
  EXPECT_EQ(okClicks, 1);
  ok.onClick = [] { throw std::runtime_error("handler failed"); };
  EXPECT_THROW(backend.PumpPendingMessages(), std::runtime_error);
}

TEST_F(UiLayerTest, CheckBoxesToggleOnAClickRadioButtonsWaitForTheProgram) {
  auto& check = panel.Add<TCheckBox>();
  auto& radio = panel.Add<TRadioButton>();
  bool checkedWhenClicked = false;
  // Reading Checked inside onClick shows that the box toggles before its handler runs. A radio
  // button's click is delivered (Click returns true) but leaves it unchecked.
  check.onClick = [&] { checkedWhenClicked = check.Checked(); };
  EXPECT_TRUE(hl::Click(check));
  EXPECT_TRUE(check.Checked());
  EXPECT_TRUE(checkedWhenClicked);
  EXPECT_TRUE(hl::Click(check));
  EXPECT_FALSE(check.Checked());
  EXPECT_TRUE(hl::Click(radio));
  EXPECT_FALSE(radio.Checked());
}

TEST_F(UiLayerTest, EditsReportEveryChangeOfTheirText) {
  auto& edit = panel.Add<TEdit>();
  std::vector<std::string> seen;
  edit.onChange = [&] { seen.push_back(edit.Text()); };
  edit.SetText("C:\\Program Files\\Product");
  edit.SetText("C:\\Program Files\\Product");  // the same text is no change
  EXPECT_TRUE(hl::Type(edit, "D:\\Product"));
  edit.SetOptions(kEditReadOnly);
  EXPECT_FALSE(hl::Type(edit, "E:\\"));
  EXPECT_EQ(seen, (std::vector<std::string>{"C:\\Program Files\\Product", "D:\\Product"}));
}

TEST_F(UiLayerTest, ListsPickOnlyItemsTheyHold) {
  auto& list = panel.Add<TComboList>();
  int changes = 0;
  list.onChange = [&] { ++changes; };
  list.AddItem("one");
  list.AddItem("two");
  // Index 5 is past the two items, so the selection stays -1 with an empty current item. Pick
  // likewise refuses index 2 and accepts index 1.
  list.SetItemIndex(5);
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.CurrentItem(), "");
  EXPECT_FALSE(hl::Pick(list, 2));
  EXPECT_TRUE(hl::Pick(list, 1));
  EXPECT_EQ(list.CurrentItem(), "two");
  EXPECT_EQ(changes, 1);
  list.ClearItems();
  EXPECT_EQ(list.ItemIndex(), -1);
}

TEST_F(UiLayerTest, ControlsTakeTheirParentsFontUnlessTheyHaveTheirOwn) {
  auto& label = panel.Add<TLabel>();
  auto& title = panel.Add<TLabel>();
  const TFont verdana{"Verdana", 19, kFontBold};
  title.SetFont(verdana);
  EXPECT_EQ(label.Font(), (TFont{"Tahoma", -11, 0}));
  const TFont bold{"Tahoma", -11, kFontBold};
  form.SetFont(bold);
  EXPECT_EQ(label.Font(), bold);
  EXPECT_EQ(title.Font(), verdana);
}

TEST_F(UiLayerTest, BottomPanelsStackUpFromTheBottomOverTheFullWidth) {
  auto& header = form.Add<TPanel>();
  header.SetBounds(0, 0, 497, 60);
  auto& line = header.Add<TPanel>();
  line.SetSize(10, 1);
  line.SetAlign(TPanel::Bottom);
  auto& shadow = header.Add<TPanel>();
  shadow.SetSize(10, 1);
  shadow.SetAlign(TPanel::Bottom);
  // Bottom-aligned panels take the header's full width whatever size they were given, and they
  // stack upwards in the order added: line sits at 60 - 1 = 59 and shadow above it at 58. Resizing
  // the header to 400 x 80 lays them out again at 79 and 78.
  EXPECT_EQ(line.Bounds(), (TRect{0, 59, 497, 1}));
  EXPECT_EQ(shadow.Bounds(), (TRect{0, 58, 497, 1}));
  header.SetSize(400, 80);
  EXPECT_EQ(line.Bounds(), (TRect{0, 79, 400, 1}));
  EXPECT_EQ(shadow.Bounds(), (TRect{0, 78, 400, 1}));
}

TEST_F(UiLayerTest, ProgressStaysWithinItsRange) {
  auto& bar = panel.Add<TProgressBar>();
  bar.SetRange(0, 1000);
  bar.SetProgress(1500);
  EXPECT_EQ(bar.Progress(), 1000);
  bar.SetRange(0, 10);
  EXPECT_EQ(bar.Progress(), 10);
  bar.SetProgress(-3);
  EXPECT_EQ(bar.Progress(), 0);
}

// A bitmap file image: 14-byte file header, 40-byte info header, the colour
// table and the pixel rows.
std::vector<uint8_t> BitmapImage(int32_t width, int32_t height, uint16_t bits, size_t pixelBytes,
                                 size_t paletteEntries = 0) {
  // The image is zero-filled, so compression and colour count stay 0; only the fields below are
  // set. BitmapImage(3, 2, 24, 24) gives 54 + 0 + 24 = 78 bytes, with pixel data at offset 54.
  std::vector<uint8_t> image(54 + paletteEntries * 4 + pixelBytes, 0);
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  image[0] = 'B';
  image[1] = 'M';
  put32(2, static_cast<uint32_t>(image.size()));
  put32(10, static_cast<uint32_t>(54 + paletteEntries * 4));
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  image[26] = 1;
  image[28] = static_cast<uint8_t>(bits);
  return image;
}

TEST(BitmapTest, OnlyCompleteImagesAreDrawn) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> image;
    int width, height;  // 0 x 0: left empty
  };
  // 3 pixels of 24 bits need 9 bytes, padded to a 12-byte row.
  const TCase cases[] = {
      {"24-bit", BitmapImage(3, 2, 24, 24), 3, 2},
      {"stored top-down", BitmapImage(3, -2, 24, 24), 3, 2},
      {"8-bit with its colour table", BitmapImage(4, 4, 8, 16, 256), 4, 4},
      {"pixels cut short", BitmapImage(3, 2, 24, 23), 0, 0},
      {"colour table cut short", BitmapImage(4, 4, 8, 16, 10), 0, 0},
      {"height wrapping to huge", BitmapImage(3, 0x7FFFFFFF, 24, 24), 0, 0},
      {"no width", BitmapImage(0, 2, 24, 24), 0, 0},
      {"unknown depth", BitmapImage(3, 2, 7, 24), 0, 0},
      {"not a bitmap", std::vector<uint8_t>(60, 'x'), 0, 0},
      {"empty item", {}, 0, 0},
      {"file header only", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
  };
  // A rejected image leaves the bitmap empty with both sizes 0, and a negative height is reported
  // as positive. An 8-bit image whose header gives no colour count takes a full 256-entry table,
  // so 10 entries fall short. A height of 0x7FFFFFFF with 12-byte rows needs far more bytes than
  // the image holds.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TBitmap bitmap(c.image);
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
    EXPECT_EQ(bitmap.Empty(), c.width == 0);
  }
}

TEST(BitmapTest, EmptyPicturesAreNotDrawn) {
  hl::TRecordingCanvas canvas(48, 48);
  // The empty TBitmap draws nothing, so the canvas records only the second call: placed at 4, 5,
  // with the image's 3 x 2 size and the transparency passed in.
  canvas.DrawBitmap(TBitmap(), 0, 0, TTransparency::OfColor(kColorBlack));
  canvas.DrawBitmap(TBitmap(BitmapImage(3, 2, 24, 24)), 4, 5, TTransparency::OfColor(kColorBlack));
  ASSERT_EQ(canvas.calls.size(), 1u);
  EXPECT_EQ(canvas.calls[0].rect, (TRect{4, 5, 3, 2}));
  EXPECT_EQ(canvas.calls[0].transparency, TTransparency::OfColor(kColorBlack));
}

}  // namespace
}  // namespace orv::ui
