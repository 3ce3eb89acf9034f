#include "window_query.h"

#include <tlhelp32.h>

#include <algorithm>
#include <map>

#include "json_line.h"

namespace orv::drive {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && _stricmp(a.c_str(), b.c_str()) == 0;
}

bool Matches(HWND window, const TWindowFilter& filter) {
  if (filter.visibleOnly && !IsWindowVisible(window)) return false;
  if (!filter.klass.empty() && ClassOf(window) != filter.klass) return false;
  if (!filter.title.empty() && TextOf(window) != filter.title) return false;
  if (filter.exe.empty()) return true;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return SameIgnoringCase(ExeOfProcess(processId), filter.exe);
}

BOOL CALLBACK Collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::string RectJson(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  char json[64];
  std::snprintf(json, sizeof json, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
  return json;
}

}  // namespace

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
    return std::string();
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 2000, &copied);
  text.resize(std::min<size_t>(copied, length));
  return text;
}

namespace {

struct TProcessEntry {
  DWORD id;
  std::string exe;  // file name only
};

std::vector<TProcessEntry> RunningProcesses() {
  std::vector<TProcessEntry> processes;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    std::string exe = entry.szExeFile;
    const auto slash = exe.find_last_of("\\/");
    if (slash != std::string::npos) exe = exe.substr(slash + 1);
    processes.push_back({entry.th32ProcessID, exe});
  }
  CloseHandle(snapshot);
  return processes;
}

}  // namespace

// Asked once per process: a window description asks for every window, and a
// snapshot of the processes costs far more than the window's own questions.
std::string ExeOfProcess(DWORD processId) {
  static std::map<DWORD, std::string> known;
  const auto found = known.find(processId);
  if (found != known.end()) return found->second;
  std::string exe;
  for (const auto& process : RunningProcesses())
    if (process.id == processId) exe = process.exe;
  known.emplace(processId, exe);
  return exe;
}

std::vector<DWORD> ProcessesOf(const std::string& exe) {
  std::vector<DWORD> ids;
  for (const auto& process : RunningProcesses())
    if (SameIgnoringCase(process.exe, exe)) ids.push_back(process.id);
  return ids;
}

std::vector<HWND> TopLevelWindows(const TWindowFilter& filter) {
  std::vector<HWND> all;
  EnumWindows(&Collect, reinterpret_cast<LPARAM>(&all));
  std::vector<HWND> matching;
  for (HWND window : all)
    if (Matches(window, filter)) matching.push_back(window);
  return matching;
}

std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, &Collect, reinterpret_cast<LPARAM>(&children));
  return children;
}

namespace {

// A check box's or radio button's state; false for other windows.
bool ButtonChecked(HWND window) {
  const auto type = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & BS_TYPEMASK;
  const bool checkable = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                         type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
  if (ClassOf(window) != "Button" || !checkable) return false;
  DWORD_PTR state = 0;
  SendMessageTimeoutA(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
  return state == BST_CHECKED;
}

}  // namespace

std::string Describe(HWND window, bool brief) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  TJsonLine line;
  line.Add("hwnd", static_cast<int64_t>(reinterpret_cast<uintptr_t>(window)))
      .Add("parent", static_cast<int64_t>(reinterpret_cast<uintptr_t>(GetParent(window))))
      .Add("owner", static_cast<int64_t>(reinterpret_cast<uintptr_t>(GetWindow(window, GW_OWNER))))
      .Add("class", ClassOf(window));
  if (!brief) line.Add("text", TextOf(window));
  line.Add("id", static_cast<int64_t>(GetDlgCtrlID(window)))
      .Add("visible", IsWindowVisible(window) != FALSE)
      .Add("enabled", IsWindowEnabled(window) != FALSE)
      .Add("iconic", IsIconic(window) != FALSE)
      .Add("style", static_cast<int64_t>(static_cast<uint32_t>(GetWindowLongA(window, GWL_STYLE))));
  if (!brief) line.Add("checked", ButtonChecked(window));
  line.AddRaw("rect", RectJson(window))
      .Add("pid", static_cast<int64_t>(processId))
      .Add("exe", ExeOfProcess(processId));
  return line.Text();
}

}  // namespace orv::drive
