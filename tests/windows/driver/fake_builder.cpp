// Stands in for the builder that test mode starts: it notes that it ran, with
// its command line and current folder, in orvanta-ran.txt beside itself.
#include <string>

#include "base/win32/windows_api.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
  char self[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string marker = self;
  marker = marker.substr(0, marker.find_last_of('\\') + 1) + "orvanta-ran.txt";
  char current[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  const std::string note = std::string("command line: ") + GetCommandLineA() +
                           "\r\ncurrent folder: " + current + "\r\nshow: " + std::to_string(show) +
                           "\r\n";
  HANDLE file = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, note.data(), static_cast<DWORD>(note.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
