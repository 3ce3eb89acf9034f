#include "os/win32/components.h"

#include <objbase.h>
#include <tlhelp32.h>

#include <string>
#include <utility>
#include <vector>

#include "os/win32/file_identity.h"
#include "os/win32/file_system.h"
#include "os/win32/handle.h"
#include "os/win32/system_changes.h"
#include "base/win32/windows_api.h"

namespace orv::win32 {

namespace {

// Exit codes of a registration child. A failure code returned by
// DllRegisterServer is passed on as it is, and an exception that ends the
// child leaves its own code (0xC0000005 and the like), so the two ranges
// below never meet them.
constexpr DWORD kChildRegistered = 0;
constexpr DWORD kChildNotLoaded = 0x20000001;
constexpr DWORD kChildNoEntryPoint = 0x20000002;
constexpr DWORD kChildRefused = 0x20000003;

constexpr DWORD kWaitStepMs = 50;
constexpr DWORD kLoadSearchDllLoadDir = 0x00000100;   // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
constexpr DWORD kLoadSearchSystem32 = 0x00000800;     // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD kLoadAlteredSearchPath = 0x00000008;  // LOAD_WITH_ALTERED_SEARCH_PATH

using TRegisterServer = HRESULT(STDAPICALLTYPE*)();

// The program restricts the DLL search to the system folder at its start; a
// component's own DLLs lie next to it, so its folder is searched too. Systems
// without the newer search flags take the older altered search path.
HMODULE LoadComponent(const std::string& path) {
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  const bool newerSearch = kernel32 && GetProcAddress(kernel32, "SetDefaultDllDirectories");
  const DWORD flags = newerSearch ? kLoadSearchDllLoadDir | kLoadSearchSystem32 : kLoadAlteredSearchPath;
  return LoadLibraryExA(path.c_str(), nullptr, flags);
}

// Whatever the component does wrong ends the child quietly, with the
// exception's code, instead of a crash report that waits for a user.
LONG WINAPI EndOnException(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

[[noreturn]] void CallServerAndEnd(const std::string& path, const char* entryPoint) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(EndOnException);
  // Components written for the usual registration tools expect COM to be
  // initialised on the calling thread.
  CoInitialize(nullptr);
  HMODULE module = LoadComponent(path);
  if (!module) ExitProcess(kChildNotLoaded);
  auto registerServer =
      reinterpret_cast<TRegisterServer>(reinterpret_cast<void*>(GetProcAddress(module, entryPoint)));
  DWORD code = kChildNoEntryPoint;
  if (registerServer) {
    const HRESULT result = registerServer();
    code = SUCCEEDED(result) ? kChildRegistered : static_cast<DWORD>(result);
  }
  FreeLibrary(module);
  CoUninitialize();
  ExitProcess(code);
}

os::TComponentOutcome OutcomeOf(DWORD code) {
  if (code == kChildRegistered) return {os::TComponentResult::Registered, 0};
  if (code == kChildNotLoaded) return {os::TComponentResult::NotLoaded, 0};
  if (code == kChildNoEntryPoint) return {os::TComponentResult::NoEntryPoint, 0};
  if (code == kChildRefused) return {os::TComponentResult::NotRun, code};
  if ((code & 0xC0000000u) == 0xC0000000u) return {os::TComponentResult::Crashed, code};
  if (code & 0x80000000u) return {os::TComponentResult::Refused, code};
  return {os::TComponentResult::Crashed, code};
}

std::string ModulePath() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length < MAX_PATH ? length : 0);
}

using TQueryImageName = BOOL(WINAPI*)(HANDLE process, DWORD flags, wchar_t* name, DWORD* size);

// The file a started process runs, as the system names it (Vista and later);
// older systems cannot tell, and the name it was started by stands in.
std::vector<wchar_t> ImageOf(HANDLE process, const std::string& startedAs) {
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  const auto query = kernel32 ? reinterpret_cast<TQueryImageName>(reinterpret_cast<void*>(
                                    GetProcAddress(kernel32, "QueryFullProcessImageNameW")))
                              : nullptr;
  if (query) {
    std::vector<wchar_t> name(32768, L'\0');
    DWORD size = static_cast<DWORD>(name.size());
    if (query(process, 0, name.data(), &size)) {
      name.resize(size + 1);
      return name;
    }
  }
  if (!startedAs.empty()) return WidePath(startedAs);
  // Older systems name another process's program through the process status
  // library, taken from the system folder by its full path.
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  HMODULE psapi = length && length < MAX_PATH ? LoadLibraryW((std::wstring(folder, length) + L"\\psapi.dll").c_str())
                                              : nullptr;
  using TModuleName = DWORD(WINAPI*)(HANDLE, HMODULE, wchar_t*, DWORD);
  const auto moduleName =
      psapi ? reinterpret_cast<TModuleName>(reinterpret_cast<void*>(GetProcAddress(psapi, "GetModuleFileNameExW")))
            : nullptr;
  std::vector<wchar_t> name(32768, L'\0');
  const DWORD size = moduleName ? moduleName(process, nullptr, name.data(), static_cast<DWORD>(name.size())) : 0;
  name.resize(size + 1);
  return name;
}

// The file a process runs, opened for its identity; invalid when the system
// cannot tell.
THandle ImageFileOf(HANDLE process, const std::string& startedAs) {
  const std::vector<wchar_t> image = ImageOf(process, startedAs);
  return THandle(CreateFileW(image.data(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                             nullptr));
}

// The program starts itself again by name, as a handle cannot be started.
// The name cannot lead to another file while the program holds its own (it
// can be neither replaced nor renamed), but a folder on the way could be a
// junction that someone points elsewhere: the child, still suspended, must
// run the file the program holds, or it never runs.
bool RunsHeldFile(HANDLE child, const std::string& startedAs, const TWin32FileSystem& files) {
  TFileIdentity held;
  if (!files.ProgramFileIdentity(held)) return false;
  const THandle file = ImageFileOf(child, startedAs);
  TFileIdentity running;
  return file.Valid() && IdentityOf(file.Get(), running) && running == held;
}

bool SameFile(HANDLE a, HANDLE b) {
  TFileIdentity first, second;
  return IdentityOf(a, first) && IdentityOf(b, second) && first == second;
}

// The process that started this one, while it still runs: its number is
// taken from the system's list, and a process of that number that started
// after this one is some other process that took the number over.
THandle ParentProcess() {
  const THandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Valid()) return THandle();
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  DWORD parentId = 0;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry))
    if (entry.th32ProcessID == self) parentId = entry.th32ParentProcessID;
  if (parentId == 0) return THandle();
  THandle parent(OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, parentId));
  FILETIME parentStart, selfStart, unused;
  if (!parent.Valid() || !GetProcessTimes(parent.Get(), &parentStart, &unused, &unused, &unused) ||
      !GetProcessTimes(GetCurrentProcess(), &selfStart, &unused, &unused, &unused) ||
      CompareFileTime(&parentStart, &selfStart) > 0)
    return THandle();
  return parent;
}

// Loading a DLL on request is for the setup that started this process to
// register its components: a request from anyone else (a script using the
// program to load a DLL of its choosing) is refused before anything loads.
bool RequestedBySetup() {
  const THandle parent = ParentProcess();
  if (!parent.Valid()) return false;
  const THandle parentImage = ImageFileOf(parent.Get(), "");
  const THandle ownImage = ImageFileOf(GetCurrentProcess(), ModulePath());
  return parentImage.Valid() && ownImage.Valid() && SameFile(parentImage.Get(), ownImage.Get());
}

}  // namespace

std::string ServerRequestPath(const std::string& commandLine, const char* switchWord) {
  size_t i = 0;
  if (i < commandLine.size() && commandLine[i] == '"') {
    const auto close = commandLine.find('"', 1);
    i = close == std::string::npos ? commandLine.size() : close + 1;
  } else {
    while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t') ++i;
  }
  while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
  const std::string word = switchWord;
  if (commandLine.compare(i, word.size(), word) != 0) return {};
  std::string path = commandLine.substr(i + word.size());
  while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  return path;
}

void HandleServerRequest(const char* commandLine) {
  if (!commandLine) return;
  for (const auto& [word, entryPoint] : {std::pair{kRegisterSwitch, "DllRegisterServer"},
                                         std::pair{kUnregisterSwitch, "DllUnregisterServer"}}) {
    const std::string path = ServerRequestPath(commandLine, word);
    if (path.empty()) continue;
    if (!RequestedBySetup()) ExitProcess(kChildRefused);
    CallServerAndEnd(path, entryPoint);
  }
}

os::TComponentOutcome RunServerChild(const char* switchWord, const std::string& path,
                                     const std::function<void()>& whileWaiting, const TWin32FileSystem* files) {
  const std::string program = ModulePath();
  std::string commandLine = "\"" + program + "\" " + switchWord + "\"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  const DWORD creation = files ? CREATE_SUSPENDED : 0;
  if (program.empty() || !CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, creation,
                                         nullptr, nullptr, &startup, &started))
    return {os::TComponentResult::NotRun, GetLastError()};
  const THandle process(started.hProcess);
  const THandle thread(started.hThread);
  if (files) {
    if (!RunsHeldFile(process.Get(), program, *files)) {
      TerminateProcess(process.Get(), ERROR_FILE_INVALID);
      WaitForSingleObject(process.Get(), INFINITE);
      return {os::TComponentResult::NotRun, ERROR_FILE_INVALID};
    }
    ResumeThread(thread.Get());
  }
  while (WaitForSingleObject(process.Get(), kWaitStepMs) == WAIT_TIMEOUT)
    if (whileWaiting) whileWaiting();
  DWORD code = 0;
  if (!GetExitCodeProcess(process.Get(), &code)) return {os::TComponentResult::NotRun, GetLastError()};
  return OutcomeOf(code);
}

os::TComponentOutcome TWin32SystemChanges::RegisterComponent(const std::string& path,
                                                             const std::function<void()>& whileWaiting) {
  return RunServerChild(kRegisterSwitch, path, whileWaiting, files_);
}

}  // namespace orv::win32
