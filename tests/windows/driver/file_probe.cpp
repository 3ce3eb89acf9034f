#include "file_probe.h"

#include <iostream>

#include "json_line.h"
#include "os/win32/handle.h"

namespace orv::drive {

namespace {

// Reading only, and sharing everything: the watched process may replace,
// write and delete the file as if the probe were not there.
win32::THandle Watch(const std::string& path) {
  return win32::THandle(CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string ReadFromStart(HANDLE file) {
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  std::string content;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
  return content;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

void Dump(const std::vector<std::string>& paths, const std::vector<win32::THandle>& handles) {
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string content = ReadFromStart(handles[i].Get());
    TJsonLine()
        .Add("path", paths[i])
        .Add("size", static_cast<int64_t>(content.size()))
        .Add("hex", Hex(content))
        .Print();
  }
}

}  // namespace

int ProbeFiles(const std::vector<std::string>& paths) {
  std::vector<win32::THandle> handles;
  for (const auto& path : paths) {
    handles.push_back(Watch(path));
    if (!handles.back().Valid()) {
      TJsonLine().Add("error", "cannot open " + path).Print();
      return 1;
    }
  }
  TJsonLine().Add("ready", true).Print();
  std::string command;
  while (std::getline(std::cin, command)) {
    while (!command.empty() && (command.back() == '\r' || command.back() == ' ')) command.pop_back();
    if (command == "quit") break;
    if (command == "dump") Dump(paths, handles);
  }
  return 0;
}

}  // namespace orv::drive
