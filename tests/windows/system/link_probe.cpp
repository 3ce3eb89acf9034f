// Reads shortcut files back through the shell's link object and prints what
// each holds, one JSON object a line; "folders" prints the special folders
// the installation places shortcuts in.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// IPersistFile::Load takes only a wide name, so the ANSI path is converted to UTF-16. The path is
// also returned unchanged, but the caller ignores it.
std::string Wide(const char* path, std::wstring& wide) {
  wchar_t buffer[MAX_PATH * 2] = {};
  MultiByteToWideChar(CP_ACP, 0, path, -1, buffer, MAX_PATH * 2);
  wide = buffer;
  return path;
}

void PrintLink(const char* path) {
  IShellLinkA* link = nullptr;
  IPersistFile* file = nullptr;
  std::wstring wide;
  Wide(path, wide);
  // The chain stops at the first failing step and leaves loaded false. The fields then print from
  // their zeroed buffers as empty strings, so a missing or unreadable file still yields one line
  // of output.
  bool loaded = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                           reinterpret_cast<void**>(&link))) &&
                SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                SUCCEEDED(file->Load(wide.c_str(), STGM_READ));
  char target[MAX_PATH * 2] = {}, arguments[1024] = {}, folder[MAX_PATH * 2] = {}, icon[MAX_PATH * 2] = {},
       description[1024] = {};
  int iconIndex = 0;
  if (loaded) {
    // SLGP_RAWPATH gives the target as stored, without expanding environment variables.
    link->GetPath(target, sizeof target, nullptr, SLGP_RAWPATH);
    link->GetArguments(arguments, sizeof arguments);
    link->GetWorkingDirectory(folder, sizeof folder);
    link->GetIconLocation(icon, sizeof icon, &iconIndex);
    link->GetDescription(description, sizeof description);
  }
  std::printf("{\"path\": %s, \"loaded\": %s, \"target\": %s, \"arguments\": %s, \"folder\": %s, \"icon\": %s, "
              "\"index\": %d, \"description\": %s}\n",
              Json(path).c_str(), loaded ? "true" : "false", Json(target).c_str(), Json(arguments).c_str(),
              Json(folder).c_str(), Json(icon).c_str(), iconIndex, Json(description).c_str());
  // Releases whichever interfaces were obtained, whether or not the load succeeded.
  if (file) file->Release();
  if (link) link->Release();
}

void PrintFolders() {
  // Each number is printed as a key, with the folder path the shell returns for it as the value.
  const int folders[] = {0, 2, 11, 20, 26, 38};
  std::printf("{");
  for (size_t i = 0; i < sizeof folders / sizeof folders[0]; ++i) {
    char path[MAX_PATH] = {};
    // A failed lookup leaves path zeroed, which prints as an empty string.
    SHGetFolderPathA(nullptr, folders[i], nullptr, 0, path);
    std::printf("%s\"%d\": %s", i ? ", " : "", folders[i], Json(path).c_str());
  }
  std::printf("}\n");
}

}  // namespace

int main(int argc, char** argv) {
  // CoCreateInstance in PrintLink needs COM initialised on this thread first.
  CoInitialize(nullptr);
  if (argc == 2 && std::string(argv[1]) == "folders") {
    PrintFolders();
  } else {
    for (int i = 1; i < argc; ++i) PrintLink(argv[i]);
  }
  std::fflush(stdout);
  CoUninitialize();
  return 0;
}
