// The window that realises one control: made from the control's state, kept
// in step with it, and turning the window's notifications into the control's
// events.
#pragma once

#include "base/win32/windows_api.h"
#include "ui/control.h"
#include "ui/win32/gdi.h"

namespace orv::ui::win32 {

class TWin32Backend;

class TWin32Peer : public TControlPeer {
 public:
  // Creates the window, child of the parent's window (none for a form).
  TWin32Peer(TControl& control, TWin32Backend& backend, HWND parent);
  ~TWin32Peer() override;

  void Update(TProperty property) override;

  TControl& Control() const { return control_; }
  HWND Window() const { return window_.Get(); }
  // The peer of a window of ours, or nullptr.
  static TWin32Peer* Of(HWND window);

  // Notifications the parent window passes on.
  void Command(unsigned code);
  LRESULT Notify(const NMHDR& header);
  // The brush for the window's background, having set up the device
  // context's colours; 0 to leave the system's default.
  HBRUSH ColorFor(HDC dc) const;
  // The colour our own windows fill their background with.
  TColor Background() const;

  // A form's window was minimised and not yet restored.
  bool minimised = false;
  // A cached paint box's picture, and the size it was painted at.
  TGdiObject paintCache;
  int cacheWidth = 0, cacheHeight = 0;

 private:
  void Create(HWND parent);
  void Initialise();
  void Recreate();
  void ApplyBounds();
  // The control's bounds in the parent's client area, in pixels.
  TRect DeviceBounds() const;
  void PlaceChildren();
  bool WrapsScaledText() const;
  int WrappedTextHeight(int width) const;
  void ApplyFormBounds();
  void ApplyVisible();
  void ApplyText();
  void ApplyItems();
  void ApplyItemIndex();
  void ApplyChecked();
  void ApplyProgress();
  void ApplyStyle();
  void ApplyFont();
  void ApplyColorToRichEdit();
  void ApplyColorToListView();
  void AutoSize();
  bool PaintBeneath(HDC dc, TColor parentColor) const;
  void RepaintIfSeeThrough();

  TControl& control_;
  TWin32Backend& backend_;
  TWindowHandle window_;
  // Set while the peer itself changes the window, whose notifications then
  // report no change by the user.
  bool updating_ = false;
};

}  // namespace orv::ui::win32
