// Owners of windows and GDI objects: each is destroyed once, by its one owner,
// and moving hands it on.
#pragma once

#include <utility>

#include "base/win32/windows_api.h"

namespace orv::ui::win32 {

template <class THandleType, BOOL (*Destroy)(THandleType)>
class TOwned {
 public:
  TOwned() = default;
  explicit TOwned(THandleType handle) : handle_(handle) {}
  ~TOwned() { Reset(); }
  TOwned(TOwned&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  TOwned& operator=(TOwned&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  TOwned(const TOwned&) = delete;
  TOwned& operator=(const TOwned&) = delete;

  THandleType Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset() {
    if (handle_) Destroy(handle_);
    handle_ = nullptr;
  }

 private:
  THandleType handle_ = nullptr;
};

// The system's functions use their own calling convention; these take ours.
inline BOOL DestroyWindowHandle(HWND window) { return DestroyWindow(window); }
inline BOOL DestroyGdiObject(HGDIOBJ object) { return DeleteObject(object); }
inline BOOL DestroyMemoryDc(HDC dc) { return DeleteDC(dc); }

using TWindowHandle = TOwned<HWND, DestroyWindowHandle>;
using TGdiObject = TOwned<HGDIOBJ, DestroyGdiObject>;
using TMemoryDc = TOwned<HDC, DestroyMemoryDc>;

// A device context borrowed from a window, given back when done.
class TWindowDc {
 public:
  explicit TWindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~TWindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  TWindowDc(const TWindowDc&) = delete;
  TWindowDc& operator=(const TWindowDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a device context and puts the previous one back.
class TSelection {
 public:
  TSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~TSelection() {
    if (previous_) SelectObject(dc_, previous_);
  }
  TSelection(const TSelection&) = delete;
  TSelection& operator=(const TSelection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace orv::ui::win32
