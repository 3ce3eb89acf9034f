// Fuzzes the extraction: the record walk of the single block, decoded ahead
// on its thread, and the per-file blocks gathered across the setup program
// and its disk files by the block size list, on a simulated machine. The
// input is the setup program, then up to three disk files, each with a
// 2-byte length before it. Whatever they hold, the extraction must end
// (finished, damaged, or cancelled at an insert-disk prompt), leave no
// temporary file behind, and every file it lists for the uninstaller must be
// there.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/file_stream.h"
#include "base/text.h"
#include "engine/extraction.h"
#include "engine/installed_files.h"
#include "engine/macros.h"
#include "engine/progress.h"
#include "engine/run_context.h"
#include "format/entry_records.h"
#include "format/layout.h"
#include "fuzz_common.h"
#include "os/sim/sim.h"

namespace orv {
namespace {


// A temporary file of the target writer ("~setupN.tmp") anywhere on the
// machine, other than a file the package itself names so.
bool TemporaryFileLeft(const std::filesystem::path& root, const std::set<std::string>& packageNames) {
  static const std::regex kTemporary("~setup[0-9]+\\.tmp", std::regex::icase);
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (std::regex_match(name, kTemporary) && !packageNames.count(UpperAscii(name))) {
      std::fprintf(stderr, "left behind: %s\n", it->path().c_str());
      return true;
    }
  }
  return false;
}

std::set<std::string> PackageFileNames(TRunContext& state) {
  std::set<std::string> names;
  const TEntryList& files = state.record.lists[kSectionFiles];
  for (int32_t i = 0; i < HeldEntries(files); ++i)
    names.insert(UpperAscii(os::FileNameOf(ExpandMacros(state, ReadFileEntry(files, i).target))));
  return names;
}

}  // namespace
}  // namespace orv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  FuzzedDataProvider input(data, size);
  const fuzz::TBytes setup = fuzz::TakePart(input);
  sim::TSimMachine machine;
  machine.files.WriteFile(machine.files.modulePath, setup);
  for (int disk = 2; disk <= 4 && input.remaining_bytes() > 0; ++disk)
    machine.files.WriteFile("C:\\Downloads\\disk" + std::to_string(disk) + ".pak", fuzz::TakePart(input));
  // The user answers the first insert-disk prompt with OK, then cancels.
  machine.process.messageBoxAnswers = {os::kIdOk};
  machine.process.messageBoxAnswers.resize(64, os::kIdCancel);

  TRunContext state(machine.Os());
  // ORV_FUZZ_LOG names a host file that receives the install log, to follow
  // a finding's run.
  const char* logFile = std::getenv("ORV_FUZZ_LOG");
  if (logFile) state.log.Open(TStdFileStream::Open(logFile, "wb"), machine.system);
  {
    auto file = machine.files.Open(machine.files.modulePath, os::TOpenMode::Read);
    if (!file || ReadPackage(*file, state.package).error != TPackageError::None) return 0;
  }
  TRecordReader reader(std::move(state.package.items[0].data));
  state.package.items.clear();
  state.record.ReadAll(reader);
  state.messages.Install(state.record.lists[kSectionMessages], 0);
  state.destinationFolder = "C:\\Target\\";
  FUZZ_REQUIRE(state.workFolder.Create());
  TProgress progress(machine.process, state.log, nullptr);
  progress.SetMaximum(100);
  TInstalledFiles installed;
  TExtractionResult result;
  try {
    result = ExtractFiles(state, progress, installed, machine.process.ApplicationWindow());
  } catch (const std::filesystem::filesystem_error&) {
    // Only the simulated machine throws these: its host cannot hold a name
    // longer than 255 bytes, which a target may ask for. Such an input lies
    // outside what the simulation can model.
    return 0;
  }
  FUZZ_REQUIRE(result.failures >= 0);
  if (result.end == TStepEnd::Finished) {
    for (const auto& path : installed.Paths()) FUZZ_REQUIRE(machine.files.FileExists(path));
  } else {
    FUZZ_REQUIRE(result.end == TStepEnd::Damaged || !machine.process.messageBoxes.empty());
  }
  state.log.Close();
  FUZZ_REQUIRE(!TemporaryFileLeft(machine.root, PackageFileNames(state)));
  return 0;
}
