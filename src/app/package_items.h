// Reading the package appended to the program's own file, and handing each
// package item to where it lives: the setup record and the bitmaps in memory,
// every other item as a work file.
#pragma once

#include "app/setup_state.h"

namespace orv {

constexpr const char* kCorruptMessage =
    "The setup files are corrupted. Please obtain a new copy of the program.";

// Item kinds kept in memory as bitmaps.
bool IsBitmapKind(int kind);

// Reads the package from the program's own file. A package that cannot be read
// whole ends the process through the corrupt-package exit.
void LoadPackage(TSetupState& state);

}  // namespace orv
