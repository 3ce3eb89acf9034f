// The ways the program serves the user on real windows: the pump the
// installation run calls between its steps (through the process, wired as the
// program's entry wires it), a modal run and the program's own loop. Each
// gives the dialog keys to their form and lets a handler's error out of the
// call that delivered it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/win32/windows_api.h"
#include "base/install_log.h"
#include "engine/progress.h"
#include "os/win32/process.h"
#include "ui/form.h"
#include "ui/win32/backend.h"
#include "screenshot.h"

namespace orv {
namespace {

// The installing page of a wizard-like window, as the run drives it.
class TPage : public TInstallPage {
 public:
  TPage(ui::TLabel& status, ui::TProgressBar& bar, ui::TForm& form) : status_(status), bar_(bar), form_(form) {}
  void SetStatus(const std::string& text) override { status_.SetText(text); }
  void SetProgressRange(int32_t maximum) override { bar_.SetRange(0, maximum); }
  void SetProgressPosition(int32_t position) override { bar_.SetProgress(position); }
  os::TWindow Window() override {
    return reinterpret_cast<os::TWindow>(ui::win32::TWin32Backend::WindowOf(form_));
  }
  const TWizardChoices& Choices() override { throw std::logic_error("no choices on this page"); }

 private:
  ui::TLabel& status_;
  ui::TProgressBar& bar_;
  ui::TForm& form_;
};

class MessageLoopsTest : public ::testing::Test {
 protected:
  MessageLoopsTest() {
    form.SetText("Message Loops Test");
    form.SetClientSize(400, 180);
    panel.SetBounds(0, 0, 400, 140);
    status.SetBounds(20, 16, 360, 16);
    bar.SetBounds(20, 38, 360, 18);
    edit.SetBounds(20, 70, 260, 21);
    check.SetBounds(20, 100, 200, 17);
    check.SetText("Keep the old files");
    next.SetBounds(220, 150, 75, 23);
    next.SetText("Next >");
    next.SetDefault(true);
    next.onClick = [this] { ++nextClicks; };
    cancel.SetBounds(305, 150, 75, 23);
    cancel.SetText("Cancel");
    cancel.SetCancel(true);
    cancel.onClick = [this] { ++cancelClicks; };
    form.Show();
    // Few steps: each one lets the messages through.
    progress.SetMaximum(8);
  }
  // What a failed case posted and left stays out of the next one.
  ~MessageLoopsTest() override {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) {
    }
  }

  static HWND Window(const ui::TControl& control) { return ui::win32::TWin32Backend::WindowOf(control); }

  // The user presses a key in the window that has the focus.
  static void Press(WPARAM key) {
    PostMessageA(GetFocus(), WM_KEYDOWN, key, 1);
    PostMessageA(GetFocus(), WM_KEYUP, key, 0xC0000001);
  }

  // Each way of serving the user, run over the messages posted so far; the
  // focus is read while the form is still up.
  struct TLoop {
    const char* name;
    std::function<void()> serve;
  };
  std::vector<TLoop> Loops() {
    return {
        {"between two steps of the run",
         [this] {
           progress.Step();
           focused = GetFocus();
         }},
        {"modal run",
         [this] {
           form.onCloseQuery = [this] {
             focused = GetFocus();
             return true;
           };
           PostMessageA(Window(form), WM_CLOSE, 0, 0);
           form.ShowModal();
           form.onCloseQuery = nullptr;
         }},
        {"program's loop",
         [this] {
           PostQuitMessage(0);
           backend.RunMessageLoop();
           focused = GetFocus();
         }},
    };
  }

  // The form as it stands before the user acts: shown, the edit focused.
  void Ready() {
    form.Show();
    SetFocus(Window(edit));
    nextClicks = cancelClicks = 0;
    focused = nullptr;
  }

  ui::win32::TWin32Backend backend;
  win32::TWin32Process process{[this] { backend.PumpPendingMessages(); }};
  ui::TForm form{backend, ui::TForm::Window};
  ui::TPanel& panel = form.Add<ui::TPanel>();
  ui::TLabel& status = panel.Add<ui::TLabel>();
  ui::TProgressBar& bar = panel.Add<ui::TProgressBar>();
  ui::TEdit& edit = panel.Add<ui::TEdit>();
  ui::TCheckBox& check = panel.Add<ui::TCheckBox>();
  ui::TButton& next = form.Add<ui::TButton>();
  ui::TButton& cancel = form.Add<ui::TButton>();
  TInstallLog log;
  TPage page{status, bar, form};
  TProgress progress{process, log, &page};
  int nextClicks = 0, cancelClicks = 0;
  HWND focused = nullptr;
};

TEST_F(MessageLoopsTest, EveryLoopGivesTheDialogKeysToTheForm) {
  struct TKey {
    const char* what;
    WPARAM key;
    std::function<bool()> done;
  };
  const TKey keys[] = {
      {"Tab moves the focus on", VK_TAB, [this] { return focused == Window(check); }},
      {"Enter clicks the default button", VK_RETURN, [this] { return nextClicks == 1 && cancelClicks == 0; }},
      {"Escape clicks the cancel button", VK_ESCAPE, [this] { return cancelClicks == 1 && nextClicks == 0; }},
  };
  for (const TLoop& loop : Loops()) {
    for (const TKey& key : keys) {
      SCOPED_TRACE(std::string(loop.name) + ": " + key.what);
      Ready();
      ASSERT_EQ(GetFocus(), Window(edit));
      Press(key.key);
      loop.serve();
      EXPECT_TRUE(key.done());
    }
  }
}

TEST_F(MessageLoopsTest, AHandlersErrorLeavesTheCallThatDeliveredItsMessage) {
  for (const TLoop& loop : Loops()) {
    SCOPED_TRACE(loop.name);
    Ready();
    next.onClick = [] { throw std::runtime_error("handler failed"); };
    PostMessageA(Window(next), BM_CLICK, 0, 0);
    PostMessageA(Window(cancel), BM_CLICK, 0, 0);
    EXPECT_THROW(loop.serve(), std::runtime_error);
    // The message after the failed one waits for the next call, which has
    // nothing left to rethrow.
    EXPECT_EQ(cancelClicks, 0);
    EXPECT_NO_THROW(backend.PumpPendingMessages());
    EXPECT_EQ(cancelClicks, 1);
    // The program's loop did not get to its quit request.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }
}

TEST_F(MessageLoopsTest, TheRunsStepsServeTheUserWhileThePageShowsProgress) {
  progress.ShowStatusNow("Copying files...");
  SetFocus(Window(edit));
  for (int i = 0; i < 3; ++i) progress.Step();
  Press(VK_TAB);
  progress.Step();
  EXPECT_EQ(GetFocus(), Window(check));
  Press(VK_SPACE);
  progress.Step();
  EXPECT_TRUE(check.Checked());
  // Wine sends drawing to the display as it processes messages.
  for (int i = 0; i < 5; ++i) {
    RedrawWindow(Window(form), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    process.PumpMessages();
    Sleep(100);
  }
  EXPECT_TRUE(SaveScreenshot("run_serves_the_user.png") || !std::getenv("ORV_ARTIFACTS"));
}

TEST_F(MessageLoopsTest, AQuitRequestEndsAModalRunAndIsLeftForTheProgramsLoop) {
  form.Hide();
  PostQuitMessage(5);
  EXPECT_EQ(form.ShowModal(), ui::kResultNone);
  EXPECT_FALSE(form.InModalRun());
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 5u);
}

}  // namespace
}  // namespace orv
