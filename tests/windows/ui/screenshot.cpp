#include "screenshot.h"

#include <cstdlib>
#include <string>

#include "base/win32/windows_api.h"

namespace orv {

namespace {

constexpr int kWaitSteps = 200;
constexpr DWORD kWaitStepMs = 100;

// Wine shows the host's root as drive Z:.
std::string WindowsPathOf(const std::string& hostPath) {
  std::string path = "Z:" + hostPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// Wine starts host programs as it starts Windows ones, so ImageMagick runs on
// the display the test's windows are on. Their ends cannot be waited for, so
// the picture is written under another name and renamed when complete.
bool SaveScreenshot(const char* fileName) {
  const char* folder = std::getenv("ORV_ARTIFACTS");
  if (!folder || !*folder) return false;
  const std::string target = std::string(folder) + "/" + fileName;
  const std::string partial = target + ".partial.png";
  DeleteFileA(WindowsPathOf(target).c_str());
  std::string command = "/bin/sh -c \"mkdir -p '" + std::string(folder) + "' && import -window root '" +
                        partial + "' && mv '" + partial + "' '" + target + "'\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int step = 0; step < kWaitSteps; ++step) {
    if (Exists(WindowsPathOf(target))) return true;
    Sleep(kWaitStepMs);
  }
  return false;
}

}  // namespace orv
