#include <gtest/gtest.h>

#include "os/sim/sim.h"
#include "os/long_path.h"

namespace orv {
namespace {

// A machine whose shell shows translated names: the folder "Program Files" is
// displayed as "Programme", and it has the short alias PROGRA~1.
class LongPathTest : public ::testing::Test {
 protected:
  LongPathTest() {
    machine.files.WriteFile("C:\\Program Files\\Common Files\\readme.txt", {});
    machine.system.AddShortName("C:\\Program Files", "PROGRA~1");
    machine.system.AddShortName("C:\\Program Files\\Common Files", "COMMON~1");
    machine.system.displayNames["C:\\PROGRAM FILES"] = "Programme";
    machine.system.displayNames["C:\\PROGRAM FILES\\COMMON FILES"] = "Gemeinsame Dateien";
  }
  sim::TSimMachine machine;
};

TEST_F(LongPathTest, ExistingComponentsTakeTheirFileSystemNames) {
  struct Case { std::string given, expected; };
  const Case cases[] = {
      {"C:\\PROGRA~1\\Maker\\App", "C:\\Program Files\\Maker\\App"},
      {"c:\\program files\\maker", "c:\\Program Files\\maker"},  // the drive stays as typed
      {"C:\\PROGRA~1\\COMMON~1\\readme.txt", "C:\\Program Files\\Common Files\\readme.txt"},
      {"C:\\PROGRA~1\\", "C:\\Program Files\\"},
      // Everything from the first missing component on stays as given, so the
      // last given component is always there.
      {"C:\\Missing\\PROGRA~1\\App", "C:\\Missing\\PROGRA~1\\App"},
      {"D:\\Apps\\Product", "D:\\Apps\\Product"},
      {"", ""},
      {"C:", "C:"},
      // A wildcard is never looked up: it would report another entry's name.
      {"C:\\Progra*\\App", "C:\\Progra*\\App"},
      {"\\\\server\\share\\App", "\\\\server\\share\\App"},
  };
  for (const auto& c : cases) EXPECT_EQ(LongFormOfPath(machine.system, c.given), c.expected) << c.given;
}

TEST_F(LongPathTest, DisplayNamesAreNotUsed) {
  // The shell would show the translated name; the destination must name the
  // real folder.
  EXPECT_EQ(machine.system.DisplayName("C:\\PROGRA~1"), "Programme");
  const std::string converted = LongFormOfPath(machine.system, "C:\\PROGRA~1\\COMMON~1\\App");
  EXPECT_EQ(converted, "C:\\Program Files\\Common Files\\App");
  EXPECT_EQ(converted.find("Programme"), std::string::npos);
}

}  // namespace
}  // namespace orv
