#include "ui/win32/backend.h"

#include <string>

#include <commctrl.h>

#include "ui/form.h"
#include "ui/win32/canvas.h"
#include "ui/win32/peer.h"
#include "ui/win32/window_procs.h"

namespace orv::ui::win32 {

namespace {

// The thread's other visible, enabled windows are disabled while a modal
// form runs, and enabled again afterwards however the run ends.
class TModalScope {
 public:
  explicit TModalScope(HWND form) : form_(form) {
    EnumThreadWindows(GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(this));
    for (HWND window : disabled_) EnableWindow(window, FALSE);
  }
  ~TModalScope() {
    for (HWND window : disabled_)
      if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;

 private:
  static BOOL CALLBACK Collect(HWND window, LPARAM scope) {
    auto& self = *reinterpret_cast<TModalScope*>(scope);
    if (window != self.form_ && IsWindowVisible(window) && IsWindowEnabled(window))
      self.disabled_.push_back(window);
    return TRUE;
  }

  HWND form_;
  std::vector<HWND> disabled_;
};

void FocusFirstControl(HWND form) {
  if (HWND first = GetNextDlgTabItem(form, nullptr, FALSE)) SetFocus(first);
}

// Takes the next message for a loop that runs inside the program's own,
// waiting for one when asked to. False when there is none, or when it is the
// quit request, which is put back for the program's loop. Messages other
// threads send are delivered inside this call: when it takes nothing, a
// handler's error they raised comes out here, else after the delivery.
bool TakeMessage(MSG& message, bool wait) {
  // GetMessage tells the quit request by 0 and a failure by -1; PeekMessage
  // tells that nothing waits by 0.
  const BOOL got = wait ? GetMessageA(&message, nullptr, 0, 0)
                        : PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
  const bool taken = wait ? got != -1 : got != 0;
  if (taken && message.message != WM_QUIT) return true;
  if (taken) PostQuitMessage(static_cast<int>(message.wParam));
  RethrowHandlerError();
  return false;
}

// The screen's dots per inch as this process sees them: the real ones when
// the manifest declares the program DPI-aware, else 96, and the system then
// stretches the windows itself.
int ScreenDpi() {
  TWindowDc screen(nullptr);
  return screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : kLayoutDpi;
}

}  // namespace

TWin32Backend::TWin32Backend(int dpi) : scale_(dpi > 0 ? dpi : ScreenDpi()) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  RegisterWindowClasses();
}

TWin32Backend::~TWin32Backend() {
  if (richEdit_) FreeLibrary(richEdit_);
}

HWND TWin32Backend::WindowOf(const TControl& control) {
  const auto* peer = static_cast<const TWin32Peer*>(control.Peer());
  return peer ? peer->Window() : nullptr;
}

void TWin32Backend::ControlAdded(TControl& control) {
  if (HWND parent = control.Parent() ? WindowOf(*control.Parent()) : nullptr)
    RealiseTree(control, parent);
}

void TWin32Backend::Realise(TForm& form) {
  if (form.Peer()) return;
  RealiseTree(form, nullptr);
  for (auto& timer : form.Timers()) TimerChanged(form, *timer);
}

TNativeHandle TWin32Backend::Handle(const TControl& control) const {
  return reinterpret_cast<TNativeHandle>(WindowOf(control));
}

// The form's window carries its timers; until it is real they wait.
void TWin32Backend::TimerChanged(TForm& form, TTimer& timer) {
  HWND window = WindowOf(form);
  if (!window) return;
  if (timer.Enabled())
    SetTimer(window, static_cast<UINT_PTR>(timer.Id()), timer.Interval(), nullptr);
  else
    KillTimer(window, static_cast<UINT_PTR>(timer.Id()));
}

TSize TWin32Backend::ScreenSize() const {
  return {scale_.SizeToLogical(GetSystemMetrics(SM_CXSCREEN)), scale_.SizeToLogical(GetSystemMetrics(SM_CYSCREEN))};
}

void TWin32Backend::RealiseTree(TControl& control, HWND parent) {
  auto peer = std::make_unique<TWin32Peer>(control, *this, parent);
  HWND window = peer->Window();
  control.AttachPeer(std::move(peer));
  for (auto& child : control.Children()) RealiseTree(*child, window);
}

void TWin32Backend::RunModal(TForm& form) {
  HWND window = WindowOf(form);
  TModalScope scope(window);
  FocusFirstControl(window);
  MSG message;
  while (form.InModalRun() && TakeMessage(message, true)) DeliverMessage(message);
}

void TWin32Backend::RunMessageLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DeliverMessage(message);
  RethrowHandlerError();
}

void TWin32Backend::PumpPendingMessages() {
  MSG message;
  while (TakeMessage(message, false)) DeliverMessage(message);
}

namespace {

HFONT CreateFontAt(const TFont& font, int height) {
  return CreateFontA(height, 0, 0, 0, (font.style & kFontBold) ? FW_BOLD : FW_NORMAL,
                     (font.style & kFontItalic) != 0, (font.style & kFontUnderline) != 0,
                     (font.style & kFontStrikeOut) != 0, static_cast<DWORD>(font.charset & 0xFF), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, font.face.c_str());
}

}  // namespace

HFONT TWin32Backend::FontOf(const TFont& font) {
  for (const auto& [key, handle] : fonts_)
    if (key == font) return static_cast<HFONT>(handle.Get());
  HFONT handle = CreateFontAt(font, scale_.FontHeight(font.height));
  fonts_.emplace_back(font, TGdiObject(handle));
  return handle;
}

int TWin32Backend::LayoutLineHeight(const TFont& font) {
  for (const auto& [key, height] : lineHeights_)
    if (key == font) return height;
  TGdiObject handle(CreateFontAt(font, font.height));
  TMemoryDc dc(CreateCompatibleDC(nullptr));
  TEXTMETRICA metrics{};
  if (handle && dc) {
    TSelection selected(dc.Get(), handle.Get());
    GetTextMetricsA(dc.Get(), &metrics);
  }
  lineHeights_.emplace_back(font, static_cast<int>(metrics.tmHeight));
  return static_cast<int>(metrics.tmHeight);
}

HBRUSH TWin32Backend::BrushOf(TColor color) {
  if (IsSystemColor(color)) return GetSysColorBrush(static_cast<int>(color & 0xFF));
  for (const auto& [key, handle] : brushes_)
    if (key == color) return static_cast<HBRUSH>(handle.Get());
  HBRUSH brush = CreateSolidBrush(RgbOf(color));
  brushes_.emplace_back(color, TGdiObject(brush));
  return brush;
}

void TWin32Backend::LoadRichEdit() {
  if (richEdit_) return;
  // By its full path in the system folder: a bare name would also be looked
  // for in the program's own folder, a download folder anybody can write to.
  char folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  richEdit_ = LoadLibraryA((std::string(folder, length) + "\\riched20.dll").c_str());
}

bool TranslateDialogKeys(MSG& message) {
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  const TWin32Peer* peer = TWin32Peer::Of(root);
  if (!peer || peer->Control().Kind() != TControlKind::Form) return false;
  return IsDialogMessageA(root, &message) != 0;
}

void DeliverMessage(MSG& message) {
  if (!TranslateDialogKeys(message)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  RethrowHandlerError();
}

}  // namespace orv::ui::win32
