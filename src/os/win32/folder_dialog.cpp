// The system's folder dialog behind the destination page's Browse button.
#include "os/win32/system.h"

#include "base/win32/windows_api.h"

#include <shlobj.h>

namespace orv::win32 {

namespace {

// SHGetPathFromIDListA writes at most MAX_PATH characters.
constexpr size_t kNameBuffer = MAX_PATH;
constexpr UINT kDialogFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;

// Opens the dialog on the current folder; no code of ours that could throw
// runs here, inside the system's callback.
int CALLBACK OnDialogEvent(HWND dialog, UINT event, LPARAM, LPARAM folder) noexcept {
  if (event == BFFM_INITIALIZED) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, folder);
  return 0;
}

// The shell's allocator, released when done.
class TShellMalloc {
 public:
  TShellMalloc() {
    if (FAILED(SHGetMalloc(&malloc_))) malloc_ = nullptr;
  }
  ~TShellMalloc() {
    if (malloc_) malloc_->Release();
  }
  TShellMalloc(const TShellMalloc&) = delete;
  TShellMalloc& operator=(const TShellMalloc&) = delete;
  IMalloc* Get() const { return malloc_; }

 private:
  IMalloc* malloc_ = nullptr;
};

}  // namespace

bool TWin32System::BrowseForFolder(os::TWindow owner, const std::string& prompt, std::string& folder) {
  TShellMalloc malloc;
  if (!malloc.Get()) return false;
  auto* name = static_cast<char*>(malloc.Get()->Alloc(kNameBuffer));
  if (!name) return false;
  name[0] = '\0';
  // The new dialog style needs OLE on this thread; it stays initialised.
  OleInitialize(nullptr);
  BROWSEINFOA info{};
  info.hwndOwner = reinterpret_cast<HWND>(owner);
  info.pszDisplayName = name;
  info.lpszTitle = prompt.c_str();
  info.ulFlags = kDialogFlags;
  info.lpfn = OnDialogEvent;
  info.lParam = reinterpret_cast<LPARAM>(folder.c_str());
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  if (chosen) {
    if (SHGetPathFromIDListA(chosen, name)) folder = name;
    malloc.Get()->Free(chosen);
  }
  malloc.Get()->Free(name);
  return chosen != nullptr;
}

}  // namespace orv::win32
