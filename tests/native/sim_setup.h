// A simulated machine with the headless GUI beside it: what the program's
// entry hands the start-up, for the tests that run the whole program.
#pragma once

#include "os/sim/sim.h"
#include "ui/headless/headless_backend.h"

namespace orv::test {

struct TSimSetupMachine : sim::TSimMachine {
  // A test drives the forms it shows through onModal and the user's actions.
  ui::headless::THeadlessBackend ui;
};

}  // namespace orv::test
