// A simulated machine with the headless GUI beside it: what the program's
// entry hands the start-up, for the tests that run the whole program.
#pragma once

#include <string>
#include <vector>

#include "os/sim/sim.h"
#include "ui/headless/headless_backend.h"

namespace orv::test {

struct TSimSetupMachine : sim::TSimMachine {
  // A test drives the forms it shows through onModal and the user's actions.
  ui::headless::THeadlessBackend ui;
};

// The work folders in the temporary folder: every folder whose name starts
// with "$inst", each run's own name.
inline std::vector<std::string> WorkFolders(sim::TSimFileSystem& files) {
  std::vector<std::string> found;
  for (const auto& name : files.ListFolders(files.tempPath))
    if (name.rfind("$inst", 0) == 0) found.push_back(name);
  return found;
}

}  // namespace orv::test
