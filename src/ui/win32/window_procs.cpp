#include "ui/win32/window_procs.h"

#include <optional>
#include <utility>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/win32/canvas.h"
#include "ui/win32/gdi.h"
#include "ui/win32/peer.h"
#include "ui/win32/window_kinds.h"

namespace orv::ui::win32 {

namespace {

constexpr const char* kBaseProcedureProperty = "OrvSetupBaseProc";

std::exception_ptr& PendingError() {
  static std::exception_ptr error;
  return error;
}

// A message's answer, when the program handled it.
struct THandled {
  bool handled = false;
  LRESULT result = 0;
};

THandled Answer(LRESULT result) { return {true, result}; }

// Runs a handler at the boundary: an exception is kept, not let through.
template <class THandler>
THandled Guarded(THandler handler) {
  try {
    return handler();
  } catch (...) {
    KeepHandlerError(std::current_exception());
    return Answer(0);
  }
}

// Any mouse button pressed, or a double-click: the control's mouse event.
THandled MouseDown(TControl& control, UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
      if (control.onMouseDown) control.onMouseDown();
      break;
  }
  return {};
}

void FillBackground(TWin32Peer& peer, HDC dc) {
  RECT client;
  GetClientRect(peer.Window(), &client);
  TWin32Canvas(dc, client.right, client.bottom)
      .FillRect({0, 0, client.right, client.bottom}, peer.Background());
}

// What a window holding controls passes on to them: their notifications,
// and the question of their colours.
THandled ContainerMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (TWin32Peer* child = TWin32Peer::Of(reinterpret_cast<HWND>(lParam))) {
        child->Command(HIWORD(wParam));
        return Answer(0);
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (TWin32Peer* child = TWin32Peer::Of(header->hwndFrom)) return Answer(child->Notify(*header));
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (TWin32Peer* child = TWin32Peer::Of(reinterpret_cast<HWND>(lParam)))
        if (HBRUSH brush = child->ColorFor(reinterpret_cast<HDC>(wParam)))
          return Answer(reinterpret_cast<LRESULT>(brush));
      break;
  }
  return {};
}

// Enter and Escape arrive from the dialog keys as the commands OK and
// Cancel, without a control: they click the buttons of those roles.
THandled DialogKey(TForm& form, WPARAM wParam, LPARAM lParam) {
  if (lParam && TWin32Peer::Of(reinterpret_cast<HWND>(lParam))) return {};
  TButton* button = nullptr;
  if (LOWORD(wParam) == IDOK) button = form.DefaultButton();
  if (LOWORD(wParam) == IDCANCEL) button = form.CancelButton();
  if (!button) return {};
  button->Click();
  return Answer(0);
}

THandled SizeChanged(TWin32Peer& peer, TForm& form, WPARAM kind) {
  if (kind == SIZE_MINIMIZED && !peer.minimised) {
    peer.minimised = true;
    if (form.onMinimize) form.onMinimize();
  } else if (kind == SIZE_RESTORED && peer.minimised) {
    peer.minimised = false;
    if (form.onRestore) form.onRestore();
  }
  return {};
}

// A form with an owner goes down with it: minimising the form minimises the
// owner, which hides every window it owns, and restoring the owner (from its
// taskbar button) brings them back.
THandled OwnerMinimise(TWin32Peer& peer, TForm& form) {
  HWND owner = reinterpret_cast<HWND>(form.Owner());
  if (!owner) return {};
  peer.minimised = true;
  if (form.onMinimize) form.onMinimize();
  ShowOwnedPopups(owner, FALSE);
  ShowWindow(owner, SW_MINIMIZE);
  return Answer(0);
}

THandled OwnerShown(TWin32Peer& peer, TForm& form, LPARAM reason) {
  if (reason == SW_PARENTOPENING && peer.minimised) {
    peer.minimised = false;
    if (form.onRestore) form.onRestore();
  }
  return {};
}

void TimerTicked(TForm& form, WPARAM id) {
  for (auto& timer : form.Timers())
    if (static_cast<WPARAM>(timer->Id()) == id && timer->Enabled() && timer->onTimer) timer->onTimer();
}

THandled FormMessage(TWin32Peer& peer, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& form = static_cast<TForm&>(peer.Control());
  switch (message) {
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_MINIMIZE) return OwnerMinimise(peer, form);
      break;
    case WM_SHOWWINDOW:
      return OwnerShown(peer, form, lParam);
    case WM_TIMER:
      TimerTicked(form, wParam);
      return Answer(0);
    case WM_CLOSE:
      form.Close();
      return Answer(0);
    case WM_COMMAND:
      if (THandled key = DialogKey(form, wParam, lParam); key.handled) return key;
      break;
    case WM_SIZE:
      return SizeChanged(peer, form, wParam);
    case WM_ACTIVATEAPP:
      if (wParam && form.onActivateApp) form.onActivateApp();
      break;
    case kBringToFrontMessage:
      if (IsWindowVisible(peer.Window())) {
        SetWindowPos(peer.Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(peer.Window());
      }
      return Answer(0);
    case WM_ERASEBKGND:
      FillBackground(peer, reinterpret_cast<HDC>(wParam));
      return Answer(1);
  }
  MouseDown(form, message);
  return ContainerMessage(message, wParam, lParam);
}

THandled PanelMessage(TWin32Peer& peer, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    FillBackground(peer, reinterpret_cast<HDC>(wParam));
    return Answer(1);
  }
  return ContainerMessage(message, wParam, lParam);
}

// Begins and ends a paint, whatever the handler in between does.
class TPaintScope {
 public:
  explicit TPaintScope(HWND window) : window_(window) { BeginPaint(window, &paint_); }
  ~TPaintScope() { EndPaint(window_, &paint_); }
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;
  HDC Dc() const { return paint_.hdc; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
};

// The background, then the program's drawing onto the target.
void PaintFresh(TWin32Peer& peer, HDC target, int width, int height) {
  auto& box = static_cast<TPaintBox&>(peer.Control());
  TWin32Canvas(target, width, height).FillRect({0, 0, width, height}, peer.Background());
  // The painter draws in layout units; the mapping scales them to the box's
  // pixels, and ends before a memory image is copied.
  const TLayoutMapping layout(target, box.Bounds().width, box.Bounds().height, width, height);
  TWin32Canvas canvas(target, box.Bounds().width, box.Bounds().height);
  box.Paint(canvas);
}

// A cached box keeps the picture it painted until it is invalidated or its
// size changes; false when no picture could be made.
bool PaintCached(TWin32Peer& peer, HDC dc, int width, int height) {
  if (!peer.paintCache || peer.cacheWidth != width || peer.cacheHeight != height) {
    peer.paintCache = TGdiObject(CreateCompatibleBitmap(dc, width, height));
    peer.cacheWidth = width, peer.cacheHeight = height;
    TMemoryDc memory(peer.paintCache ? CreateCompatibleDC(dc) : nullptr);
    if (!memory) {
      peer.paintCache.Reset();
      return false;
    }
    TSelection selected(memory.Get(), peer.paintCache.Get());
    PaintFresh(peer, memory.Get(), width, height);
  }
  TMemoryDc memory(CreateCompatibleDC(dc));
  if (!memory) return false;
  TSelection selected(memory.Get(), peer.paintCache.Get());
  BitBlt(dc, 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
  return true;
}

// Through a memory image when the box asks for it, so that the screen never
// shows the half-done picture.
void PaintBuffered(TWin32Peer& peer, HDC dc, int width, int height) {
  TMemoryDc memory(CreateCompatibleDC(dc));
  TGdiObject image(memory ? CreateCompatibleBitmap(dc, width, height) : nullptr);
  if (!memory || !image) return PaintFresh(peer, dc, width, height);
  {
    TSelection selected(memory.Get(), image.Get());
    PaintFresh(peer, memory.Get(), width, height);
    BitBlt(dc, 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
  }
}

void PaintBox(TWin32Peer& peer) {
  TPaintScope paint(peer.Window());
  RECT client;
  GetClientRect(peer.Window(), &client);
  PaintBoxOnto(peer, paint.Dc(), client.right, client.bottom);
}

THandled PaintBoxMessage(TWin32Peer& peer, UINT message, WPARAM, LPARAM) {
  if (message == WM_ERASEBKGND) return Answer(1);  // the paint covers everything
  if (message == WM_PAINT) {
    PaintBox(peer);
    return Answer(0);
  }
  if (message == WM_SIZE) peer.paintCache.Reset();
  return MouseDown(peer.Control(), message);
}

// The system controls' messages the program takes part in.
THandled SystemControlMessage(TWin32Peer& peer, WNDPROC base, HWND window, UINT message,
                              WPARAM wParam, LPARAM lParam) {
  TControl& control = peer.Control();
  switch (control.Kind()) {
    case TControlKind::GroupBox:
      // A group box paints no background of its own, and passes on what its
      // controls tell it.
      if (message == WM_ERASEBKGND) {
        FillBackground(peer, reinterpret_cast<HDC>(wParam));
        return Answer(1);
      }
      return ContainerMessage(message, wParam, lParam);
    case TControlKind::Label:
      return MouseDown(control, message);
    case TControlKind::ListView:
      if (message == WM_KEYUP && static_cast<TListView&>(control).onKeyUp)
        static_cast<TListView&>(control).onKeyUp();
      break;
    case TControlKind::RichEdit:
      if (message == WM_SETCURSOR && static_cast<TRichEdit&>(control).ArrowCursor()) {
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
        return Answer(TRUE);
      }
      break;
    case TControlKind::Edit:
      if (message == WM_GETDLGCODE && (static_cast<TEdit&>(control).Options() & kEditWantTab))
        return Answer(CallWindowProcA(base, window, message, wParam, lParam) | DLGC_WANTTAB);
      break;
    default:
      break;
  }
  return {};
}

// One procedure for each of our classes: the peer's part, then the system's.
template <THandled (*Handle)(TWin32Peer&, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK OwnProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (TWin32Peer* peer = TWin32Peer::Of(window)) {
    const THandled answer = Guarded([&] { return Handle(*peer, message, wParam, lParam); });
    if (answer.handled) return answer.result;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto base = reinterpret_cast<WNDPROC>(GetPropA(window, kBaseProcedureProperty));
  if (!base) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
    RemovePropA(window, kBaseProcedureProperty);
  } else if (TWin32Peer* peer = TWin32Peer::Of(window)) {
    const THandled answer =
        Guarded([&] { return SystemControlMessage(*peer, base, window, message, wParam, lParam); });
    if (answer.handled) return answer.result;
  }
  return CallWindowProcA(base, window, message, wParam, lParam);
}

void RegisterOwnClass(const char* name, WNDPROC procedure, UINT style) {
  WNDCLASSA windowClass{};
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = name;
  RegisterClassA(&windowClass);
}

}  // namespace

void PaintBoxOnto(TWin32Peer& peer, HDC dc, int width, int height) {
  const auto& box = static_cast<const TPaintBox&>(peer.Control());
  if (box.Cached() && PaintCached(peer, dc, width, height)) return;
  if (box.DoubleBuffered()) return PaintBuffered(peer, dc, width, height);
  PaintFresh(peer, dc, width, height);
}

void RegisterWindowClasses() {
  static const bool registered = [] {
    RegisterOwnClass(kFormClass, OwnProcedure<FormMessage>, CS_DBLCLKS);
    RegisterOwnClass(kBackdropClass, OwnProcedure<FormMessage>, CS_DBLCLKS);
    RegisterOwnClass(kPanelClass, OwnProcedure<PanelMessage>, 0);
    RegisterOwnClass(kPaintBoxClass, OwnProcedure<PaintBoxMessage>, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
    return true;
  }();
  (void)registered;
}

void SubclassSystemControl(HWND window) {
  const LONG_PTR base = GetWindowLongPtrA(window, GWLP_WNDPROC);
  SetPropA(window, kBaseProcedureProperty, reinterpret_cast<HANDLE>(base));
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProcedure));
}

void KeepHandlerError(std::exception_ptr error) {
  if (!PendingError()) PendingError() = std::move(error);
}

void RethrowHandlerError() {
  if (std::exception_ptr error = std::exchange(PendingError(), nullptr)) std::rethrow_exception(error);
}

}  // namespace orv::ui::win32
