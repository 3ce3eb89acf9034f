// A program the tests' packages start: waits the given milliseconds, then
// writes a marker file with its parameters, its current folder and whether a
// probed path existed when it started. Started without parameters, it writes
// "orvmarker-started.txt" into its current folder, holding its own path.
//   orvmarker <marker file> [milliseconds] [path to probe]
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int WriteStartedMarker() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  FILE* out = std::fopen("orvmarker-started.txt", "wb");
  if (!out) return 3;
  std::fprintf(out, "%s", self);
  std::fclose(out);
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words) return 2;
  if (count < 2) return WriteStartedMarker();
  const std::wstring marker = words[1];
  const DWORD wait = count > 2 ? static_cast<DWORD>(_wtoi(words[2])) : 0;
  const bool probed = count > 3 && GetFileAttributesW(words[3]) != INVALID_FILE_ATTRIBUTES;
  Sleep(wait);
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  FILE* out = _wfopen(marker.c_str(), L"wb");
  if (!out) return 3;
  std::fprintf(out, "command line: %s\r\nfolder: %s\r\nprobe: %s\r\n", GetCommandLineA(), folder,
               count > 3 ? (probed ? "exists" : "missing") : "none");
  std::fclose(out);
  return 7;
}
