// Shortcut files through the shell's link object, set through IShellLinkA and
// saved through IPersistFile.
#include "os/win32/system_changes.h"
#include "base/win32/windows_api.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <vector>

namespace orv::win32 {

namespace {

// One COM interface pointer with one owner.
template <class T>
class TComPointer {
 public:
  TComPointer() = default;
  ~TComPointer() {
    if (pointer_) pointer_->Release();
  }
  TComPointer(const TComPointer&) = delete;
  TComPointer& operator=(const TComPointer&) = delete;
  // Out and OutVoid hand the slot to a call that fills it without releasing what it held, so each
  // pointer is filled once.
  T** Out() { return &pointer_; }
  void** OutVoid() { return reinterpret_cast<void**>(&pointer_); }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  T* pointer_ = nullptr;
};

// The setters' results are ignored, so only Save decides the outcome; the icon is set only when a
// file is named.
void Describe(IShellLinkA& shellLink, const os::TShellLink& link) {
  shellLink.SetArguments(link.arguments.c_str());
  shellLink.SetDescription(link.description.c_str());
  shellLink.SetPath(link.target.c_str());
  shellLink.SetWorkingDirectory(link.workingFolder.c_str());
  if (!link.iconFile.empty()) shellLink.SetIconLocation(link.iconFile.c_str(), link.iconIndex);
}

}  // namespace

// COM initialisation is counted per thread, so each BeginShellLinks needs its EndShellLinks on the
// same thread.
void TWin32SystemChanges::BeginShellLinks() { CoInitialize(nullptr); }

void TWin32SystemChanges::EndShellLinks() { CoUninitialize(); }

os::TLinkResult TWin32SystemChanges::CreateShellLink(const std::string& path, const os::TShellLink& link) {
  // In-process or local server, as the shell registers its link object.
  constexpr DWORD kClassContext = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
  // The object is created as IUnknown and then asked for both interfaces; a missing interface
  // reads as NoLinkObject, the same as a failed creation.
  TComPointer<IUnknown> object;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, kClassContext, IID_IUnknown, object.OutVoid())))
    return os::TLinkResult::NoLinkObject;
  TComPointer<IShellLinkA> shellLink;
  TComPointer<IPersistFile> file;
  if (FAILED(object->QueryInterface(IID_IShellLinkA, shellLink.OutVoid())) ||
      FAILED(object->QueryInterface(IID_IPersistFile, file.OutVoid())))
    return os::TLinkResult::NoLinkObject;
  Describe(*shellLink.operator->(), link);
  // Save takes a wide path, so the path is converted through WidePath first.
  const auto wide = WidePath(path);
  // FALSE leaves the object's current file unchanged. The three pointers release their interfaces
  // when the method returns.
  return SUCCEEDED(file->Save(wide.data(), FALSE)) ? os::TLinkResult::Saved : os::TLinkResult::NotSaved;
}

}  // namespace orv::win32
