// orvdrive: the GUI automation driver of the end-to-end tests. It runs in the
// same Wine prefix as the program under test, finds its windows, reads and
// sets their texts and presses their buttons, and prints what it sees as one
// JSON object per line. Exit codes: 0 done, 1 not found or timed out, 2 usage.
//
//   orvdrive temp                              the temporary folder (GetTempPathA)
//   orvdrive windows [FILTER]                  top-level windows
//   orvdrive wait [FILTER] [--timeout MS] [--interval MS] [--announce]
//                                              the first matching top-level window, looked
//                                              for every interval (default 50 ms); announce:
//                                              print {"waiting": true} first, once looking
//   orvdrive gone HWND [--timeout MS]          wait until a window no longer exists
//   orvdrive children HWND [--brief]           every descendant window; brief: without
//                                              the texts and check states
//   orvdrive text HWND                         a window's text
//   orvdrive settext HWND TEXT                 set a window's text (WM_SETTEXT)
//   orvdrive click HWND                        press a button (BM_CLICK, posted)
//   orvdrive press HWND CAPTION                press the button of a window by caption
//   orvdrive close HWND                        ask a window to close (WM_CLOSE, posted)
//   orvdrive items HWND                        a drop-down list's items and selection
//   orvdrive pick HWND INDEX                   select a drop-down list's item as a user
//                                              would (its owner hears of the change)
//   orvdrive key HWND VK...                    post key presses (virtual-key codes in decimal)
//                                              to a window, each down and up
//   orvdrive syscommand HWND minimize|restore  the caption's minimise or restore (posted)
//   orvdrive probe PATH...                     hold files open and dump them on request
//   orvdrive terminate --exe NAME              end every process of that program (a test's
//                                              cleanup after a failure)
//   orvdrive measure FACE HEIGHT WEIGHT WIDTH TEXT
//                                              the pixels TEXT takes in that font (its height
//                                              as CreateFont takes it), on one line, or
//                                              wrapped at WIDTH pixels when WIDTH is not 0;
//                                              with the screen's DPI and check-box size
//   orvdrive openwrite PATH                    try to open a file for writing, sharing everything
//   orvdrive rename FROM TO                    try to rename a file or folder
//   orvdrive access PATH                       the driver's token and the path's access list
// FILTER: --exe NAME, --class CLASS, --title TEXT, --visible
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "file_checks.h"
#include "file_probe.h"
#include "json_line.h"
#include "window_query.h"

namespace orv::drive {

namespace {

constexpr int kDone = 0, kNotFound = 1, kUsage = 2;

struct TArguments {
  std::vector<std::string> positional;
  TWindowFilter filter;
  DWORD timeoutMs = 10000;
  DWORD intervalMs = 50;
  bool brief = false;
  bool announce = false;
};

// Options may stand anywhere; everything else is positional.
bool ParseArguments(int argc, char** argv, TArguments& out) {
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    const bool hasValue = i + 1 < argc;
    if (word == "--visible") {
      out.filter.visibleOnly = true;
    } else if (word == "--brief") {
      out.brief = true;
    } else if (word == "--announce") {
      out.announce = true;
    } else if (word == "--interval" && hasValue) {
      out.intervalMs = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 10));
    } else if (word == "--exe" && hasValue) {
      out.filter.exe = argv[++i];
    } else if (word == "--class" && hasValue) {
      out.filter.klass = argv[++i];
    } else if (word == "--title" && hasValue) {
      out.filter.title = argv[++i];
    } else if (word == "--timeout" && hasValue) {
      out.timeoutMs = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 10));
    } else if (word.rfind("--", 0) == 0) {
      return false;
    } else {
      out.positional.push_back(word);
    }
  }
  return true;
}

HWND HandleArgument(const std::string& text) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(text.c_str(), nullptr, 0)));
}

void PrintWindow(HWND window) { std::printf("%s\n", Describe(window).c_str()); }

// A button's caption as the user reads it: without the ampersand of its
// keyboard shortcut.
std::string Readable(std::string caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

int Temp(const TArguments&) {
  char path[MAX_PATH + 1] = {};
  GetTempPathA(sizeof path, path);
  TJsonLine().Add("temp", std::string(path)).Print();
  return kDone;
}

int Windows(const TArguments& args) {
  for (HWND window : TopLevelWindows(args.filter)) PrintWindow(window);
  return kDone;
}

int Wait(const TArguments& args) {
  const DWORD start = GetTickCount();
  if (args.announce) {
    TJsonLine().Add("waiting", true).Print();
    std::fflush(stdout);
  }
  do {
    const auto found = TopLevelWindows(args.filter);
    if (!found.empty()) {
      PrintWindow(found.front());
      std::fflush(stdout);
      return kDone;
    }
    Sleep(args.intervalMs);
  } while (GetTickCount() - start < args.timeoutMs);
  return kNotFound;
}

int Gone(const TArguments& args) {
  HWND window = HandleArgument(args.positional.at(0));
  const DWORD start = GetTickCount();
  while (IsWindow(window)) {
    if (GetTickCount() - start >= args.timeoutMs) return kNotFound;
    Sleep(50);
  }
  return kDone;
}

int Children(const TArguments& args) {
  HWND window = HandleArgument(args.positional.at(0));
  if (!IsWindow(window)) return kNotFound;
  for (HWND child : Descendants(window)) std::printf("%s\n", Describe(child, args.brief).c_str());
  return kDone;
}

int Text(const TArguments& args) {
  HWND window = HandleArgument(args.positional.at(0));
  if (!IsWindow(window)) return kNotFound;
  TJsonLine().Add("text", TextOf(window)).Print();
  return kDone;
}

int SetText(const TArguments& args) {
  HWND window = HandleArgument(args.positional.at(0));
  if (!IsWindow(window)) return kNotFound;
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args.positional.at(1).c_str()),
                      SMTO_ABORTIFHUNG, 2000, &result);
  return kDone;
}

// Posted, not sent: a button that opens a modal box would otherwise keep the
// driver waiting until the box is closed.
int Click(const TArguments& args) {
  HWND window = HandleArgument(args.positional.at(0));
  if (!IsWindow(window)) return kNotFound;
  return PostMessageA(window, BM_CLICK, 0, 0) ? kDone : kNotFound;
}

int Press(const TArguments& args) {
  HWND window = HandleArgument(args.positional.at(0));
  const std::string& caption = args.positional.at(1);
  for (HWND child : Descendants(window)) {
    if (ClassOf(child) == "Button" && _stricmp(Readable(TextOf(child)).c_str(), caption.c_str()) == 0) {
      PrintWindow(child);
      return PostMessageA(child, BM_CLICK, 0, 0) ? kDone : kNotFound;
    }
  }
  return kNotFound;
}

int Close(const TArguments& args) {
  HWND window = HandleArgument(args.positional.at(0));
  if (!IsWindow(window)) return kNotFound;
  return PostMessageA(window, WM_CLOSE, 0, 0) ? kDone : kNotFound;
}

// An item's text in the ANSI code page. Read through the wide messages: across
// processes the system converts those whole, where the narrow ones may come
// back cut to a character.
std::string ItemText(HWND list, LRESULT index) {
  const auto length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(wide.data()));
  wide.resize(wcslen(wide.c_str()));
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text.data(), size, nullptr, nullptr);
  text.resize(std::strlen(text.c_str()));
  return text;
}

int Items(const TArguments& args) {
  HWND list = HandleArgument(args.positional.at(0));
  if (!IsWindow(list)) return kNotFound;
  const auto count = SendMessageA(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    TJsonLine().Add("index", static_cast<int64_t>(i)).Add("item", ItemText(list, i)).Print();
  TJsonLine().Add("selected", static_cast<int64_t>(SendMessageA(list, CB_GETCURSEL, 0, 0))).Print();
  return kDone;
}

// Selecting by message tells nobody, unlike a user's choice: the owner is sent
// the notification a user's selection would raise.
int Pick(const TArguments& args) {
  HWND list = HandleArgument(args.positional.at(0));
  if (!IsWindow(list)) return kNotFound;
  const auto index = std::strtol(args.positional.at(1).c_str(), nullptr, 10);
  if (SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0) == CB_ERR) return kNotFound;
  const auto id = static_cast<WORD>(GetDlgCtrlID(list));
  PostMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  return kDone;
}

// As the keyboard would deliver them to the window with the focus: the
// program's message loop sees each key go down and come up.
int Key(const TArguments& args) {
  HWND window = HandleArgument(args.positional.at(0));
  if (!IsWindow(window)) return kNotFound;
  for (size_t i = 1; i < args.positional.size(); ++i) {
    const auto key = static_cast<WPARAM>(std::strtoul(args.positional[i].c_str(), nullptr, 10));
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
  }
  return kDone;
}

int SysCommand(const TArguments& args) {
  HWND window = HandleArgument(args.positional.at(0));
  const std::string& what = args.positional.at(1);
  if (!IsWindow(window) || (what != "minimize" && what != "restore")) return kNotFound;
  return PostMessageA(window, WM_SYSCOMMAND, what == "minimize" ? SC_MINIMIZE : SC_RESTORE, 0) ? kDone : kNotFound;
}

int Probe(const TArguments& args) { return ProbeFiles(args.positional); }
int OpenWrite(const TArguments& args) { return TryOpenForWriting(args.positional.at(0)); }
int Rename(const TArguments& args) { return TryRename(args.positional.at(0), args.positional.at(1)); }
int Access(const TArguments& args) { return PrintAccess(args.positional.at(0)); }

int Terminate(const TArguments& args) {
  if (args.filter.exe.empty()) return kUsage;
  for (DWORD processId : ProcessesOf(args.filter.exe)) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if (!process) continue;
    TerminateProcess(process, 99);
    CloseHandle(process);
    TJsonLine().Add("terminated", static_cast<int64_t>(processId)).Print();
  }
  return kDone;
}

int Measure(const TArguments& args) {
  const int height = std::atoi(args.positional.at(1).c_str());
  const int weight = std::atoi(args.positional.at(2).c_str());
  const int width = std::atoi(args.positional.at(3).c_str());
  const std::string& text = args.positional.at(4);
  HDC screen = GetDC(nullptr);
  HFONT font = CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           args.positional.at(0).c_str());
  HGDIOBJ old = SelectObject(screen, font);
  RECT extent{0, 0, width, 0};
  DrawTextA(screen, text.c_str(), -1, &extent,
            DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | (width ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(screen, old);
  DeleteObject(font);
  TJsonLine()
      .Add("width", static_cast<int64_t>(extent.right))
      .Add("height", static_cast<int64_t>(extent.bottom))
      .Add("dpi", static_cast<int64_t>(GetDeviceCaps(screen, LOGPIXELSY)))
      .Add("check", static_cast<int64_t>(GetSystemMetrics(SM_CXMENUCHECK)))
      .Print();
  ReleaseDC(nullptr, screen);
  return kDone;
}

struct TCommand {
  size_t positional;  // how many positional arguments it needs at least
  std::function<int(const TArguments&)> run;
};

const std::map<std::string, TCommand>& Commands() {
  static const std::map<std::string, TCommand> commands = {
      {"temp", {0, Temp}},     {"windows", {0, Windows}},   {"wait", {0, Wait}},
      {"gone", {1, Gone}},     {"children", {1, Children}}, {"text", {1, Text}},
      {"settext", {2, SetText}}, {"click", {1, Click}},     {"press", {2, Press}},
      {"close", {1, Close}},   {"probe", {1, Probe}},       {"terminate", {0, Terminate}},
      {"items", {1, Items}},   {"pick", {2, Pick}},         {"key", {2, Key}},
      {"syscommand", {2, SysCommand}}, {"measure", {5, Measure}}, {"openwrite", {1, OpenWrite}},
      {"rename", {2, Rename}},
      {"access", {1, Access}},
  };
  return commands;
}

}  // namespace

int Main(int argc, char** argv) {
  // Rectangles and measures in the screen's pixels, as the program under test
  // (aware of the DPI) places its windows, not in the 96-DPI units Windows
  // would report to a program that is not. The function is Vista's.
  using TSetAware = BOOL(WINAPI*)();
  if (auto setAware = reinterpret_cast<TSetAware>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDPIAware"))))
    setAware();
  if (argc < 2) return kUsage;
  const auto command = Commands().find(argv[1]);
  TArguments args;
  if (command == Commands().end() || !ParseArguments(argc, argv, args) ||
      args.positional.size() < command->second.positional) {
    std::fprintf(stderr, "orvdrive: bad command line (see the head of orvdrive.cpp)\n");
    return kUsage;
  }
  return command->second.run(args);
}

}  // namespace orv::drive

int main(int argc, char** argv) { return orv::drive::Main(argc, argv); }
