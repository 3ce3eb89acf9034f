#include "os/win32/removal.h"

#include <objbase.h>

#include "base/win32/windows_api.h"
#include "os/win32/handle.h"

namespace orv::win32 {

namespace {

// Exit codes of an unregistration child, apart from HRESULTs and exception
// codes as for the registration child.
constexpr DWORD kChildDone = 0;
constexpr DWORD kChildNotLoaded = 0x20000001;
constexpr DWORD kChildNoEntryPoint = 0x20000002;
constexpr DWORD kWaitStepMs = 50;
constexpr DWORD kLoadSearchDllLoadDir = 0x00000100;
constexpr DWORD kLoadSearchSystem32 = 0x00000800;
constexpr DWORD kLoadAlteredSearchPath = 0x00000008;

using TServerCall = HRESULT(STDAPICALLTYPE*)();

HKEY Root(os::TRegRoot root) { return reinterpret_cast<HKEY>(static_cast<uintptr_t>(root)); }

LONG WINAPI EndOnException(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

[[noreturn]] void UnregisterAndEnd(const std::string& path) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(EndOnException);
  CoInitialize(nullptr);
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  const bool newerSearch = kernel32 && GetProcAddress(kernel32, "SetDefaultDllDirectories");
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr,
                                  newerSearch ? kLoadSearchDllLoadDir | kLoadSearchSystem32 : kLoadAlteredSearchPath);
  if (!module) ExitProcess(kChildNotLoaded);
  auto call = reinterpret_cast<TServerCall>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
  DWORD code = kChildNoEntryPoint;
  if (call) {
    const HRESULT result = call();
    code = SUCCEEDED(result) ? kChildDone : static_cast<DWORD>(result);
  }
  FreeLibrary(module);
  CoUninitialize();
  ExitProcess(code);
}

std::string ModulePath() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length < MAX_PATH ? length : 0);
}

// The path after the switch, which is the first argument after the program.
std::string UnregistrationPath(const std::string& commandLine) {
  size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    const auto close = commandLine.find('"', 1);
    i = close == std::string::npos ? commandLine.size() : close + 1;
  } else {
    while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t') ++i;
  }
  while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
  const std::string word = kUnregisterSwitch;
  if (commandLine.compare(i, word.size(), word) != 0) return {};
  std::string path = commandLine.substr(i + word.size());
  while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  return path;
}

}  // namespace

void HandleUnregistrationRequest(const char* commandLine) {
  if (!commandLine) return;
  const std::string path = UnregistrationPath(commandLine);
  if (!path.empty()) UnregisterAndEnd(path);
}

bool TWin32Removal::DeleteRegistryValue(os::TRegRoot root, const std::string& key, const std::string& name) {
  if (!os::IsPredefinedRoot(root)) return false;
  HKEY opened = nullptr;
  const LONG open = RegOpenKeyExA(Root(root), key.c_str(), 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &opened);
  if (open == ERROR_FILE_NOT_FOUND) return true;
  if (open != ERROR_SUCCESS) return false;
  const LONG deleted = RegDeleteValueA(opened, name.c_str());
  RegCloseKey(opened);
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

os::TKeyRemoval TWin32Removal::RemoveEmptyKey(os::TRegRoot root, const std::string& key) {
  if (!os::IsPredefinedRoot(root) || key.empty()) return os::TKeyRemoval::Failed;
  HKEY opened = nullptr;
  const LONG open = RegOpenKeyExA(Root(root), key.c_str(), 0, KEY_QUERY_VALUE, &opened);
  if (open == ERROR_FILE_NOT_FOUND) return os::TKeyRemoval::Missing;
  if (open != ERROR_SUCCESS) return os::TKeyRemoval::Failed;
  DWORD subkeys = 0, values = 0;
  const LONG info = RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                     nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(opened);
  if (info != ERROR_SUCCESS) return os::TKeyRemoval::Failed;
  if (subkeys || values) return os::TKeyRemoval::NotEmpty;
  // RegDeleteKey removes only a key without subkeys, so a subkey made in the
  // meantime keeps it.
  return RegDeleteKeyA(Root(root), key.c_str()) == ERROR_SUCCESS ? os::TKeyRemoval::Removed
                                                                  : os::TKeyRemoval::Failed;
}

os::TComponentOutcome TWin32Removal::UnregisterComponent(const std::string& path,
                                                         const std::function<void()>& whileWaiting) {
  const std::string program = ModulePath();
  std::string commandLine = "\"" + program + "\" " + kUnregisterSwitch + "\"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  if (program.empty() || !CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                         nullptr, &startup, &started))
    return {os::TComponentResult::NotRun, GetLastError()};
  const THandle process(started.hProcess);
  const THandle thread(started.hThread);
  while (WaitForSingleObject(process.Get(), kWaitStepMs) == WAIT_TIMEOUT)
    if (whileWaiting) whileWaiting();
  DWORD code = 0;
  if (!GetExitCodeProcess(process.Get(), &code)) return {os::TComponentResult::NotRun, GetLastError()};
  if (code == kChildDone) return {os::TComponentResult::Registered, 0};
  if (code == kChildNotLoaded) return {os::TComponentResult::NotLoaded, 0};
  if (code == kChildNoEntryPoint) return {os::TComponentResult::NoEntryPoint, 0};
  if ((code & 0xC0000000u) == 0xC0000000u) return {os::TComponentResult::Crashed, code};
  return {code & 0x80000000u ? os::TComponentResult::Refused : os::TComponentResult::Crashed, code};
}

bool TWin32Removal::DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key) {
  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str())) return false;
  char buffer[4] = {};
  if (GetPrivateProfileSectionA(section.c_str(), buffer, sizeof buffer, file.c_str()) == 0)
    WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());  // flushes the system's cache
  return true;
}

bool TWin32Removal::UnloadFontResource(const std::string& file) { return RemoveFontResourceA(file.c_str()) != 0; }

bool TWin32Removal::DeleteAtRestart(const std::string& path) {
  return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

uint32_t TWin32Removal::LinkAttributes(const std::string& path) {
  // GetFileAttributes does not follow a link at the end of the path: a
  // junction reports itself with its reparse bit.
  return GetFileAttributesA(path.c_str());
}

}  // namespace orv::win32
