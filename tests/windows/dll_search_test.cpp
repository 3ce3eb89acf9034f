// The DLL search restriction: a DLL planted beside the program or in the
// current folder is loaded before it and not after it; system DLLs still are.
#include <gtest/gtest.h>

#include "os/win32/dll_search.h"
#include "os/win32/file_system.h"
#include "base/win32/windows_api.h"
#include "scratch_folder.h"

namespace orv::win32 {
namespace {

// Built beside the test program by the test build.
constexpr const char* kPlantedDll = "orvplant.dll";

bool Loads(const std::string& name) {
  HMODULE module = LoadLibraryA(name.c_str());
  if (module) FreeLibrary(module);
  return module != nullptr;
}

// The restriction cannot be undone within a process, so one test looks at
// the search before and after it.
TEST(DllSearch, PlantedDllsAreFoundBeforeTheRestrictionAndNotAfter) {
  TWin32FileSystem files;
  const std::string beside = os::FolderOf(files.ModulePath()) + kPlantedDll;
  ASSERT_TRUE(files.FileExists(beside)) << beside;
  test::TScratchFolder current;
  ASSERT_TRUE(CopyFileA(beside.c_str(), (current / "orvcwd.dll").c_str(), FALSE));
  ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));

  struct TCase {
    const char* where;
    const char* name;
  };
  const TCase planted[] = {{"beside the program", kPlantedDll}, {"in the current folder", "orvcwd.dll"}};
  for (const auto& c : planted) EXPECT_TRUE(Loads(c.name)) << "before, " << c.where;

  RestrictDllSearch();

  for (const auto& c : planted) EXPECT_FALSE(Loads(c.name)) << "after, " << c.where;
  for (const char* system : {"shell32.dll", "comctl32.dll", "ole32.dll", "winmm.dll", "advapi32.dll"})
    EXPECT_TRUE(Loads(system)) << system;

  char temp[MAX_PATH + 1];
  GetTempPathA(sizeof temp, temp);
  SetCurrentDirectoryA(temp);  // so that the scratch folder can go
}

}  // namespace
}  // namespace orv::win32
