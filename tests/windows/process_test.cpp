// The Win32 process of the OS layer: the application window, the message pump
// it is given and message boxes, on Wine's real windows.
#include <gtest/gtest.h>

#include <thread>

#include "os/win32/application_window.h"
#include "os/win32/file_system.h"
#include "os/win32/process.h"
#include "ui/win32/backend.h"

namespace orv::win32 {
namespace {

HWND AsHandle(os::TWindow window) { return reinterpret_cast<HWND>(window); }

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// The process as the program's entry makes it: its pump is the GUI layer's.
class Win32Process : public ::testing::Test {
 protected:
  ui::win32::TWin32Backend ui;
  TWin32Process process{[this] { ui.PumpPendingMessages(); }};
};

TEST_F(Win32Process, TheApplicationWindowIsOneHiddenTopLevelWindow) {
  const os::TWindow window = process.ApplicationWindow();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(process.ApplicationWindow(), window);
  HWND handle = AsHandle(window);
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_FALSE(IsWindowVisible(handle));
  EXPECT_EQ(GetAncestor(handle, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetWindow(handle, GW_OWNER), nullptr);
  EXPECT_EQ(ClassOf(handle), kApplicationWindowClass);
  EXPECT_EQ(TextOf(handle), "*");
  EXPECT_EQ(GetWindowThreadProcessId(handle, nullptr), GetCurrentThreadId());
}

TEST_F(Win32Process, TheApplicationWindowCarriesTheTitleAndShowsOnRequest) {
  HWND handle = AsHandle(process.ApplicationWindow());
  process.SetApplicationTitle("Example Product 1.0 Setup");
  EXPECT_EQ(TextOf(handle), "Example Product 1.0 Setup");
  process.ShowApplicationWindow(true);
  EXPECT_TRUE(IsWindowVisible(handle));
  // A taskbar button and nothing more: the window covers no part of the screen.
  RECT rect{};
  GetWindowRect(handle, &rect);
  EXPECT_EQ(rect.right - rect.left, 0);
  process.ShowApplicationWindow(false);
  EXPECT_FALSE(IsWindowVisible(handle));
}

// A window that counts the messages it is sent.
class TCountingWindow {
 public:
  static constexpr UINT kPing = WM_APP + 1;
  TCountingWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "OrvTestCounter";
    RegisterClassA(&windowClass);
    handle = CreateWindowExA(0, "OrvTestCounter", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
    pings = 0;
  }
  ~TCountingWindow() { DestroyWindow(handle); }
  HWND handle;
  static inline int pings = 0;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPing) ++pings;
    return DefWindowProcA(window, message, wParam, lParam);
  }
};

TEST_F(Win32Process, PumpingDeliversEveryPendingMessageAndReturns) {
  TCountingWindow counter;
  ASSERT_TRUE(counter.handle);
  for (int i = 0; i < 3; ++i) PostMessageA(counter.handle, TCountingWindow::kPing, 0, 0);
  process.PumpMessages();
  EXPECT_EQ(TCountingWindow::pings, 3);
  MSG left;
  EXPECT_FALSE(PeekMessageA(&left, counter.handle, TCountingWindow::kPing, TCountingWindow::kPing,
                            PM_NOREMOVE));
}

TEST_F(Win32Process, PumpingLeavesTheQuitRequestForTheMessageLoop) {
  TCountingWindow counter;
  PostMessageA(counter.handle, TCountingWindow::kPing, 0, 0);
  PostQuitMessage(7);
  process.PumpMessages();
  EXPECT_EQ(TCountingWindow::pings, 1);
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

// Finds the message box this thread shows, reports what it says and answers it.
class TMessageBoxAnswerer {
 public:
  TMessageBoxAnswerer(DWORD thread, WPARAM answer)
      : worker_([this, thread, answer] { Answer(thread, answer); }) {}
  ~TMessageBoxAnswerer() { Join(); }
  // Waits until the answerer is done; its findings are read after this.
  void Join() {
    if (worker_.joinable()) worker_.join();
  }

  HWND box = nullptr;
  HWND owner = nullptr;
  std::string caption;
  std::string text;

 private:
  static BOOL CALLBACK Find(HWND window, LPARAM found) {
    if (ClassOf(window) != "#32770") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  void Answer(DWORD thread, WPARAM answer) {
    for (int tries = 0; tries < 500 && !box; ++tries) {
      EnumThreadWindows(thread, &Find, reinterpret_cast<LPARAM>(&box));
      if (!box) ::Sleep(10);
    }
    if (!box) return;
    owner = GetWindow(box, GW_OWNER);
    caption = TextOf(box);
    text = TextOf(GetDlgItem(box, 0xFFFF));  // the static that holds a box's text
    PostMessageA(box, WM_COMMAND, answer, 0);
  }
  std::thread worker_;
};

TEST_F(Win32Process, MessageBoxesAreOwnedAndAnswered) {
  const os::TWindow owner = process.ApplicationWindow();
  TMessageBoxAnswerer answerer(GetCurrentThreadId(), IDCANCEL);
  const int answer =
      process.MessageBox(owner, "Proceed?", "Question", os::kMbOkCancel | os::kMbIconQuestion);
  answerer.Join();
  ASSERT_TRUE(answerer.box) << "no message box appeared";
  EXPECT_EQ(answer, os::kIdCancel);
  EXPECT_EQ(answerer.owner, AsHandle(owner));
  EXPECT_EQ(answerer.caption, "Question");
  EXPECT_EQ(answerer.text, "Proceed?");
}

}  // namespace
}  // namespace orv::win32
