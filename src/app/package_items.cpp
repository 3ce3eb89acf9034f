/*
 * Loads the package stored in the program file and sorts its items. LoadPackage reads the package
 * through ReadPackage, which is given a callback that pumps the process's messages. A missing file
 * or any read error ends the run with the corrupt-package exit. After that, the trailer layout is
 * logged and PlaceItems sorts the items: item 0 becomes the setup record data, bitmap kinds stay
 * in memory keyed by kind, every other kind is written as a work file, and the item list is
 * emptied.
 */
#include "app/package_items.h"


namespace orv {

bool IsBitmapKind(int kind) {
  return kind == 4 || kind == 5 || kind == 7 || kind == 8 || kind == 9;
}

namespace {

void LogLayout(TSetupState& state) {
  const TPackageTrailer& t = state.package.trailer;
  state.log.Write("package: ", static_cast<int>(t.itemCount), " items, ", t.blockSizeCount,
                  " block sizes, setup data at ", t.setupOffset, " (", t.setupStoredSize,
                  " bytes stored), file data at ", t.fileOffset, " (", t.fileStoredSize,
                  " bytes stored)");
}

void PlaceItems(TSetupState& state) {
  auto& items = state.package.items;
  // Moving the data avoids a copy; with no items the record data is left as it was, and the log
  // line still reports its size.
  if (!items.empty()) state.setupRecordData = std::move(items[0].data);
  state.log.Write("item 0: setup record, ", state.setupRecordData.size(), " bytes");
  for (size_t i = 1; i < items.size(); ++i) {
    const int kind = items[i].kind;
    const size_t size = items[i].data.size();
    if (IsBitmapKind(kind)) {
      // Keyed by kind, so a later item of the same kind replaces an earlier one.
      state.bitmaps[kind] = std::move(items[i].data);
      state.log.Write("item ", i, ": kind ", kind, ", ", size, " bytes, kept in memory");
    } else {
      // A work file that cannot be written is only logged; loading carries on.
      const bool written = state.workFolder.WriteWorkFile(kind, items[i].data);
      state.log.Write("item ", i, ": kind ", kind, ", ", size, " bytes, work file ",
                      written ? "written" : "could not be written");
    }
  }
  items.clear();
}

}  // namespace

void LoadPackage(TSetupState& state) {
  TStream* file = state.ProgramFile();
  // CorruptPackageExit ends the process, so the dereference below is reached only with a file.
  if (!file) CorruptPackageExit(state);
  const TPackageReadResult result =
      ReadPackage(*file, state.package, [&state] { state.os.process.PumpMessages(); });
  if (result.error != TPackageError::None) {
    state.log.Write("package: ", result.Describe());
    CorruptPackageExit(state);
  }
  LogLayout(state);
  PlaceItems(state);
}

}  // namespace orv
