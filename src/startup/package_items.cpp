/*
 * Reads the package appended to the setup's own file and hands out its items. Item 0's data
 * becomes the setup record data, bitmap kinds stay in memory, and every other kind is written to
 * the work folder. RunSetup creates the work folder before calling LoadPackage. Both exits clean
 * the work folder before ending the process.
 */
#include "startup/package_items.h"

#include "startup/exit_codes.h"

namespace orv {

bool IsBitmapKind(int kind) {
  return kind == 4 || kind == 5 || kind == 7 || kind == 8 || kind == 9;
}

namespace {

void PlaceItems(TSetupState& state) {
  auto& items = state.package.items;
  // Item 0 is always taken as the setup record, whatever its kind.
  if (!items.empty()) state.setupRecordData = std::move(items[0].data);
  for (size_t i = 1; i < items.size(); ++i) {
    const int kind = items[i].kind;
    if (IsBitmapKind(kind)) {
      // A later item of the same bitmap kind replaces an earlier one.
      state.bitmaps[kind] = std::move(items[i].data);
    } else {
      state.workFolder.WriteWorkFile(kind, items[i].data);
    }
  }
  // Item data is not kept after placement; the package keeps only its layout.
  items.clear();
}

}  // namespace

void LoadPackage(TSetupState& state) {
  auto file = state.os.files.Open(state.os.files.ModulePath(), os::TOpenMode::Read);
  if (!file) CorruptPackageExit(state);
  const TPackageReadResult result =
      ReadPackage(*file, state.package, [&state] { state.os.process.PumpMessages(); });
  // The file is closed before its items are placed.
  file.reset();
  if (result.error != TPackageError::None) CorruptPackageExit(state);
  PlaceItems(state);
}

void EndSetup(TSetupState& state, int code) {
  state.workFolder.Cleanup(state.record.settings.Integer(26));
  os::Terminate(state.os.process, code);
}

void CorruptPackageExit(TSetupState& state) {
  state.workFolder.Cleanup(state.record.settings.Integer(26));
  // A fixed message is shown, because the language messages come from the package and may not
  // exist when it is damaged.
  state.os.process.MessageBox(state.os.process.ApplicationWindow(), kCorruptMessage, "Error",
                              os::kMbOk | os::kMbIconError);
  os::Terminate(state.os.process, kExitCorrupt);
}

}  // namespace orv
