// The simulated machine's system services: a configurable version, user
// language and administrator state, a list of top-level windows that records
// close requests, shell names of paths, and a fixed clock.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "os/os.h"

namespace orv::sim {

class TSimFileSystem;

// The special folders of a freshly set-up simulated machine, by CSIDL number.
std::map<int, std::string> DefaultSpecialFolders();

// GetVersion numbers of a few systems, for tests.
constexpr uint32_t kVersion95 = 0x80000004u | (0u << 8);
constexpr uint32_t kVersion98 = 0x80000004u | (10u << 8);
constexpr uint32_t kVersionMe = 0x80000004u | (90u << 8);
constexpr uint32_t kVersionNt4 = 0x4u;
constexpr uint32_t kVersion2000 = 0x5u;
constexpr uint32_t kVersionXp = 0x5u | (1u << 8);
constexpr uint32_t kVersion2003 = 0x5u | (2u << 8);
constexpr uint32_t kVersionVista = 0x6u;
constexpr uint32_t kVersion7 = 0x6u | (1u << 8);
constexpr uint32_t kVersion8 = 0x6u | (2u << 8);
constexpr uint32_t kVersion10 = 0xAu;

struct TSimWindow {
  os::TWindow handle;
  std::string title;
  bool ours = false;
  // Closes at once when asked (removed from the list), as a program that
  // handles the request before the next look would.
  bool closesWhenAsked = false;
};

class TSimSystem : public os::TSystem {
 public:
  explicit TSimSystem(TSimFileSystem& files) : files_(files) {}

  uint32_t Version() override { return version; }
  uint16_t UserLanguage() override { return userLanguage; }
  bool IsAdministrator() override { return administrator; }
  std::vector<os::TTopWindow> TopLevelWindows() override;
  void PostCloseRequest(os::TWindow window) override;
  bool LongFileName(const std::string& path, std::string& name) override;
  std::string DisplayName(const std::string& path) override;
  bool ShellOpen(os::TWindow owner, const std::string& target) override;
  os::TLocalTime LocalTime() override { return localTime; }
  std::string ShortPathName(const std::string& path) override;
  std::string UserName() override { return userName; }
  std::string ComputerName() override { return computerName; }
  std::string SpecialFolder(int csidl) override;
  // The folder dialog: records the call and gives the next answer; with
  // none left the user cancels.
  bool BrowseForFolder(os::TWindow owner, const std::string& prompt, std::string& folder) override;

  uint32_t version = kVersionXp;
  uint16_t userLanguage = 1033;
  bool administrator = true;
  std::vector<TSimWindow> windows;  // top of the Z-order first
  std::vector<os::TWindow> closeRequests;
  // Gives an existing entry a short (8.3) alias that names it in any path.
  void AddShortName(const std::string& longPath, const std::string& alias);
  // Names the shell shows: upper-cased path -> display name. Without an entry
  // the display name is the file name.
  std::map<std::string, std::string> displayNames;
  std::vector<std::string> shellOpened;
  os::TLocalTime localTime{2024, 5, 17, 9, 30, 15, 250};
  std::string userName = "user";
  std::string computerName = "SIMPC";
  struct TBrowseCall {
    os::TWindow owner;
    std::string prompt;
    std::string folder;  // the folder it opened on
  };
  std::vector<TBrowseCall> browseCalls;
  std::deque<std::string> browseAnswers;  // folders the user picks, in order
  // Special folders by CSIDL number; a number missing here has no folder.
  std::map<int, std::string> specialFolders = DefaultSpecialFolders();

 private:
  std::string Resolve(const std::string& path) const;
  std::string ShortNameOf(const std::string& longFolder, const std::string& name) const;
  TSimFileSystem& files_;
  // Upper-cased long parent path + "\" + alias -> the entry's long name.
  std::map<std::string, std::string> shortNames_;
};

}  // namespace orv::sim
