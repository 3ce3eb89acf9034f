// The uninstaller on the simulated machine: packages installed by the engine
// and removed again, the machine compared with its state before; what the log
// does not list, special folders and whatever lies behind a planted link
// stay; a damaged trailer or a missing log removes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "base/exit_codes.h"
#include "format/uninstall_log_reader.h"
#include "install_fixture.h"
#include "os/sim/removal.h"
#include "uninstall/uninstall_program.h"
#include "uninstall/uninstall_source.h"

namespace orv {
namespace {

using test::Bytes;

constexpr int64_t kTime = 133604118152500000;

// The smallest image ExecutableImageEnd takes for a program: one section of
// 64 bytes at offset 128.
std::vector<uint8_t> FakeProgram() {
  std::vector<uint8_t> image(192, 0);
  image[0] = 'M';
  image[1] = 'Z';
  image[0x3C] = 64;
  image[64] = 'P';
  image[65] = 'E';
  image[64 + 6] = 1;          // one section
  image[88 + 16] = 64;        // its size
  image[88 + 20] = 128;       // where it lies
  for (size_t i = 128; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i);
  return image;
}

// The uninstaller's entry as the tests see it: the installed program runs
// from its own file.
class TSimHost : public TUninstallHost {
 public:
  TSimHost(sim::TSimMachine& machine, std::string program) : machine_(machine), program_(std::move(program)) {}
  std::string InstalledProgram() override { return program_; }
  std::unique_ptr<TStream> OpenRunningProgram() override {
    return machine_.files.Open(program_, os::TOpenMode::Read);
  }
  void ReleaseInstalledProgram(int code) override { released.push_back(code); }
  std::vector<int> released;

 private:
  sim::TSimMachine& machine_;
  std::string program_;
};

// Everything the tests compare: the files and folders of the whole machine
// with their content, and the registry.
struct TMachineState {
  std::map<std::string, std::string> tree;  // host path -> content ("<folder>" for folders)
  std::vector<std::string> registry;
  std::vector<std::string> fonts;
  bool operator==(const TMachineState&) const = default;
};

// A package's variations: where it installs, whether it carries a trailer.
struct TPackageCase {
  const char* name;
  const char* folder;  // the installation folder
  bool trailer;
};

class UninstallTest : public test::InstallTest, public ::testing::WithParamInterface<TPackageCase> {
 protected:
  UninstallTest() {
    machine.process.commandLine = "Uninstall.exe /S";
    auto& record = package.package.record;
    auto& s = record.settings;
    package.files = {{"@$&%04\\a.txt", 1, kTime, 1, 32, Bytes("alpha")},
                     {"@$&%04\\Sub\\Deep\\b.txt", 1, kTime, 1, 33, Bytes("read-only beta")},
                     {"@$&%04\\Uninstall.exe", 1, kTime, 1, 32, FakeProgram()},
                     {"@$&%04\\a.dll", 1, kTime, 1, 32, Bytes("component")},
                     {"@$&%04\\nwn.ttf", 1, kTime, 1, 32, Bytes("font")},
                     {"@$&%04\\keep.txt", 1, kTime, 0, 32, Bytes("not for the uninstaller")}};
    s.Set(56, "1");
    s.Set(49, "1");
    s.Set(91, "@$&%04\\Uninstall.exe");
    s.Set(92, "@$&%04\\Uninstall.ini");
    s.Set(27, "Branding");
    s.Set(75, "Northwind Notes Uninstall");
    SetList(kSectionFolders, 93, {{"@$&%04\\Data\\Logs", "1"}, {"@$&%04\\Data\\Cache", "0"}});
    SetList(kSectionRegistryEntries, 50,
            {{"1", "Software\\Northwind\\Notes\\Settings", "Size", "12", "2", "1", "1"},
             {"1", "Software\\Northwind\\Notes", "Folder", "@$&%04", "0", "1", "1"},
             {"1", "Software", "Northwind Marker", "x", "0", "1", "1"},
             {"2", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Northwind Notes", "DisplayName",
              "Northwind Notes", "0", "1", "1"}});
    SetList(kSectionUninstallKeys, 96, {{"1", "Software\\Northwind\\Notes\\Runtime", "Last"}});
    SetList(kSectionIniEntries, 24,
            {{"@$&%04\\notes.ini", "Main", "Folder", "@$&%04", "1", "1"},
             {"C:\\Windows\\shared.ini", "Northwind", "Path", "@$&%04", "1", "1"}});
    SetList(kSectionComponents, 20, {{"@$&%04\\a.dll", "1"}});
    SetList(kSectionFonts, 31, {{"Northwind (TrueType)", "@$&%04\\nwn.ttf"}});
    SetList(kSectionShortcuts, 54,
            {{"1", "Northwind Notes.lnk", "@$&%04\\a.txt", "", "", "", "0", ""},
             {"4", "@$&%04\\Links\\Readme.lnk", "@$&%04\\a.txt", "", "", "", "0", ""}});
    for (int count : {25, 40, 45}) s.Set(count, "0");
  }

  void SetList(TSection section, int countSetting, const std::vector<std::vector<std::string>>& entries) {
    auto& record = package.package.record;
    const int32_t fields = entries.empty() ? 1 : static_cast<int32_t>(entries[0].size());
    record.lists[section] = TEntryList(fields, static_cast<int32_t>(entries.size()));
    auto& texts = record.lists[section].Texts();
    texts.clear();
    for (const auto& entry : entries) texts.insert(texts.end(), entry.begin(), entry.end());
    record.settings.Set(countSetting, std::to_string(entries.size()));
  }

  // What was on the machine before: a shared INI file with a section of its
  // own, a registry key the package also writes into, a folder of the user.
  void Furnish() {
    machine.files.WriteFile("C:\\Windows\\shared.ini", Bytes("[Other]\r\nKeep=1\r\n"));
    machine.registry.SetString(os::kHkeyCurrentUser, "Software\\Other", "Keep", "1");
    // The system's own Uninstall key is there, empty, as on a fresh system.
    machine.registry.CreateKey(os::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    machine.registry.CreateKey(os::kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts");
    for (const auto& [csidl, folder] : machine.system.specialFolders) os::CreateFolders(machine.files, folder);
    os::CreateFolders(machine.files, "C:\\Program Files");
  }

  TMachineState State() {
    TMachineState state;
    const auto root = machine.files.HostPath("C:\\");
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
      const std::string name = std::filesystem::relative(it->path(), root).string();
      // The setup program's work files and the installer itself.
      if (name.rfind("Users/user/Temp", 0) == 0 || name.rfind("Downloads", 0) == 0) continue;
      if (it->is_directory()) {
        state.tree[name] = "<folder>";
      } else {
        std::ifstream in(it->path(), std::ios::binary);
        state.tree[name] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    state.registry = machine.registry.Snapshot();
    state.fonts = machine.changes.fonts;
    return state;
  }

  // Installs the package into the case's folder; the program's path.
  std::string Install() {
    if (!GetParam().trailer) package.package.record.settings.Set(49, "0");
    Prepare();
    state->destinationFolder = GetParam().folder;
    test::TRecordingPage page(state->record.settings);
    EXPECT_EQ(EndCode([&] { ActOn(RunInstallation(*state, &page), &page); }), -1);
    return std::string(GetParam().folder) + "Uninstall.exe";
  }

  int Uninstall(const std::string& program) {
    TSimHost host(machine, program);
    const int code = RunUninstall(machine.Os(), removal, nullptr, host);
    released = host.released;
    return code;
  }

  sim::TSimRemoval removal{machine};
  std::vector<int> released;
};

TEST_P(UninstallTest, LeavesTheMachineAsBeforeSaveWhatTheUserAdded) {
  Furnish();
  const TMachineState before = State();
  const std::string program = Install();
  const std::string folder = GetParam().folder;
  ASSERT_TRUE(machine.files.FileExists(folder + "Uninstall.ini"));
  ASSERT_TRUE(machine.registry.KeyExists(os::kHkeyCurrentUser, "Software\\Northwind\\Notes\\Settings"));
  ASSERT_FALSE(machine.changes.fonts.empty());
  // Machine-wide state the user changed meanwhile: a file in the
  // installation folder, and a value of their own under the product's key.
  machine.files.WriteFile(folder + "Sub\\mine.txt", Bytes("the user's"));
  machine.registry.SetString(os::kHkeyCurrentUser, "Software\\Northwind", "Theirs", "1");

  EXPECT_EQ(Uninstall(program), kExitFinished);
  EXPECT_EQ(released, std::vector<int>{kExitFinished});

  TMachineState after = State();
  // What the user added stays, with the folders that hold it; what the
  // package installed without the uninstall flag stays too.
  const std::string host = std::filesystem::relative(machine.files.HostPath(folder),
                                                     machine.files.HostPath("C:\\")).string();
  EXPECT_EQ(after.tree.at(host + "/Sub/mine.txt"), "the user's");
  EXPECT_EQ(after.tree.at(host + "/keep.txt"), "not for the uninstaller");
  EXPECT_FALSE(after.tree.count(host + "/Sub/Deep")) << "emptied folders go, up to the one that holds something";
  EXPECT_FALSE(after.tree.count(host + "/Data/Logs"));
  EXPECT_TRUE(after.tree.count(host + "/Data/Cache")) << "a folder the log does not list stays";
  EXPECT_TRUE(machine.registry.KeyExists(os::kHkeyCurrentUser, "Software\\Northwind"));
  EXPECT_FALSE(machine.registry.KeyExists(os::kHkeyCurrentUser, "Software\\Northwind\\Notes"));
  for (const std::string& kept : {host + "/Sub/mine.txt", host + "/Sub", host, host + "/keep.txt", host + "/Data",
                                  host + "/Data/Cache"})
    after.tree.erase(kept);
  machine.registry.DeleteValue(os::kHkeyCurrentUser, "Software\\Northwind", "Theirs");
  machine.registry.DeleteEmptyKey(os::kHkeyCurrentUser, "Software\\Northwind");
  after.registry = machine.registry.Snapshot();
  // Everything else is exactly as before.
  const TMachineState& expected = before;
  for (const auto& [path, content] : after.tree)
    if (!expected.tree.count(path)) ADD_FAILURE() << "left behind: " << path;
  for (const auto& [path, content] : expected.tree)
    if (!after.tree.count(path)) ADD_FAILURE() << "removed though not installed: " << path;
    else EXPECT_EQ(after.tree.at(path), content) << path;
  EXPECT_EQ(after.registry, before.registry);
  EXPECT_EQ(after.fonts, before.fonts);
  EXPECT_EQ(removal.unregistrations, std::vector<std::string>{folder + "a.dll"});
}

TEST_P(UninstallTest, AFileTheLogDoesNotListKeepsItsFolder) {
  Furnish();
  const TMachineState before = State();
  const std::string program = Install();
  EXPECT_EQ(Uninstall(program), kExitFinished);
  TMachineState after = State();
  const std::string host = std::filesystem::relative(machine.files.HostPath(GetParam().folder),
                                                     machine.files.HostPath("C:\\")).string();
  EXPECT_EQ(after.tree.count(host + "/keep.txt"), 1u);
  for (const std::string& kept : {host + "/keep.txt", host + "/Data", host + "/Data/Cache", host})
    after.tree.erase(kept);
  EXPECT_EQ(after.tree, before.tree);
  EXPECT_EQ(after.registry, before.registry);
  EXPECT_EQ(after.fonts, before.fonts);
  EXPECT_TRUE(machine.files.FolderExists(GetParam().folder));
}

TEST_P(UninstallTest, ALockedFileIsDeletedAtTheRestartWithItsFolders) {
  Furnish();
  const std::string program = Install();
  const std::string folder = GetParam().folder;
  machine.files.lockedFiles.push_back(folder + "Sub\\Deep\\b.txt");
  EXPECT_EQ(Uninstall(program), kExitFinished);
  EXPECT_EQ(removal.deletedAtRestart,
            (std::vector<std::string>{folder + "Sub\\Deep\\b.txt", folder + "Sub\\Deep", folder + "Sub"}));
  EXPECT_FALSE(machine.files.FileExists(folder + "a.txt"));
}

// Everything on the machine after the installation stays when the
// uninstaller cannot trust what it reads: it says so and ends with 2.
TEST_P(UninstallTest, ADamagedTrailerOrAMissingLogRemovesNothing) {
  const std::string program = Install();
  const std::string folder = GetParam().folder;
  const std::vector<uint8_t> installed = machine.files.ReadFile(program);
  const std::string log(reinterpret_cast<const char*>(machine.files.ReadFile(folder + "Uninstall.ini").data()),
                        machine.files.ReadFile(folder + "Uninstall.ini").size());
  const std::vector<std::pair<const char*, std::function<void()>>> damages = {
      {"path length past the program", [&] {
         auto bytes = installed;
         bytes.push_back(0xFF);
         bytes.push_back(0x7F);
         machine.files.WriteFile(program, bytes);
       }},
      {"log missing", [&] { machine.files.DeleteFile(folder + "Uninstall.ini"); }},
      {"log cut short", [&] {
         machine.files.WriteFile(folder + "Uninstall.ini", Bytes(log.substr(0, log.size() / 2)));
       }},
      {"count of files edited", [&] {
         std::string edited = log;
         edited.replace(edited.find("\r\n39="), 6, "\r\n39=9");
         machine.files.WriteFile(folder + "Uninstall.ini", Bytes(edited));
       }},
  };
  for (const auto& [what, damage] : damages) {
    if (!GetParam().trailer && std::string(what) == "path length past the program") continue;
    SCOPED_TRACE(what);
    machine.files.WriteFile(program, installed);
    machine.files.WriteFile(folder + "Uninstall.ini", Bytes(log));
    damage();
    const TMachineState before = State();
    machine.process.commandLine = "Uninstall.exe";
    machine.process.messageBoxes.clear();
    EXPECT_EQ(Uninstall(program), kExitCorrupt);
    EXPECT_EQ(State(), before);
    ASSERT_EQ(machine.process.messageBoxes.size(), 1u);
    EXPECT_NE(machine.process.messageBoxes[0].text.find("Nothing was removed"), std::string::npos);
    machine.process.commandLine = "Uninstall.exe /S";
    machine.process.messageBoxes.clear();
    EXPECT_EQ(Uninstall(program), kExitCorrupt);
    EXPECT_TRUE(machine.process.messageBoxes.empty()) << "silent";
  }
}

// A link planted below the installation folder in place of a folder the
// installation made leads elsewhere: nothing behind it is removed, and the
// link itself stays.
TEST_P(UninstallTest, NothingBehindAPlantedLinkIsRemoved) {
  const std::string program = Install();
  const std::string folder = GetParam().folder;
  os::CreateFolders(machine.files, "C:\\Elsewhere\\Deep");
  machine.files.WriteFile("C:\\Elsewhere\\Deep\\b.txt", Bytes("someone else's"));
  std::filesystem::remove_all(machine.files.HostPath(folder + "Sub"));
  std::filesystem::create_directory_symlink(machine.files.HostPath("C:\\Elsewhere"), machine.files.HostPath(folder) / "Sub");
  EXPECT_EQ(Uninstall(program), kExitItemsFailed);
  EXPECT_EQ(machine.files.ReadFile("C:\\Elsewhere\\Deep\\b.txt"), Bytes("someone else's"));
  EXPECT_TRUE(std::filesystem::is_symlink(machine.files.HostPath(folder) / "Sub"));
  EXPECT_FALSE(machine.files.FileExists(folder + "a.txt"));
}

TEST_P(UninstallTest, TheCancelQuestionAnsweredYesRemovesNothing) {
  const std::string program = Install();
  const TMachineState before = State();
  machine.process.commandLine = "Uninstall.exe";
  machine.process.messageBoxAnswers = {os::kIdCancel, os::kIdYes};
  test::TSimSetupMachine* sim = &machine;
  TSimHost host(machine, program);
  EXPECT_EQ(RunUninstall(machine.Os(), removal, &sim->ui, host), kExitCancelled);
  EXPECT_EQ(State(), before);
}

const TPackageCase kPackages[] = {
    {"ProgramFiles", "C:\\Program Files\\Northwind Notes\\", true},
    {"NoTrailer", "C:\\Program Files\\Northwind Notes\\", false},
    {"BlanksAndAnsi", "C:\\Program Files\\N\xf6rd  Tools \xe9t\xe9\\", true},
    {"FirstLevel", "C:\\Northwind\\", true},
};

INSTANTIATE_TEST_SUITE_P(Packages, UninstallTest, ::testing::ValuesIn(kPackages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv
