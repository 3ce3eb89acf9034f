// pkgtool: builds installers from a manifest and reads them back (inspect,
// verify, extract). Turns every error into one line on stderr and an exit code.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "builder.h"
#include "errors.h"
#include "extractor.h"
#include "inspector.h"
#include "manifest.h"
#include "text_codec.h"
#include "verifier.h"

namespace orv::tool {

namespace {

// Printed for help, --help and -h alike.
constexpr const char* kHelp =
    "usage: pkgtool COMMAND ...\n"
    "\n"
    "  build MANIFEST SETUP OUTPUT   append the package that MANIFEST (JSON) describes to a copy of\n"
    "                                the setup program SETUP, written as OUTPUT; continuation disk\n"
    "                                files (per-file layout) go next to OUTPUT\n"
    "  inspect [--json] INSTALLER    list the trailer, block sizes, items, all settings and every list\n"
    "  verify INSTALLER              check every CRC, decode every block to its end (disk files are\n"
    "                                looked for next to INSTALLER), check the settings checksum\n"
    "  extract INSTALLER FOLDER      write the files under their target paths (folder macros kept,\n"
    "                                as in FOLDER/@$&%04/app.exe) and the items under FOLDER/items\n"
    "  help                          this text\n"
    "\n"
    "Texts in the package are Windows-1252; the manifest and the JSON listing are UTF-8.\n"
    "A failed build leaves no output file and no disk file behind.\n"
    "\n"
    "exit codes:\n"
    "  0  done\n"
    "  1  bad command line, bad manifest (the message names the field), unreadable input or\n"
    "     unwritable output\n"
    "  2  the installer or one of its disk files is damaged (the message names the block, the\n"
    "     chunk and the file offset)\n";

using TArgs = std::vector<std::string>;

// Adds a pointer to the help and throws with kExitUsage. Being noreturn lets callers such as Run
// end without a return statement after calling it.
[[noreturn]] void Usage(const std::string& message) { throw TToolError(kExitUsage, message + " (see pkgtool help)"); }

// The count includes the command name itself; for example, verify needs exactly 2 arguments:
// "verify" and INSTALLER.
void RequireArgs(const TArgs& args, size_t count, const char* form) {
  if (args.size() != count) Usage(std::string("usage: pkgtool ") + form);
}

// The manifest is fully parsed and checked by LoadManifest before BuildInstaller starts, so
// manifest errors are reported before any output is written.
int Build(const TArgs& args) {
  RequireArgs(args, 4, "build MANIFEST SETUP OUTPUT");
  const TManifest manifest = LoadManifest(args[1]);
  const TBuildResult result = BuildInstaller(manifest, args[2], args[3]);
  std::printf("built %s: %u items, %d files, %s\n", args[3].c_str(), result.trailer.itemCount,
              static_cast<int>(manifest.fileSources.size()), manifest.layout == TLayout::Single ? "single block" : "one block per file");
  for (const auto& disk : result.diskFiles) std::printf("  disk file %s\n", disk.string().c_str());
  return kExitOk;
}

int Inspect(const TArgs& args) {
  // --json is recognised only as the first argument with exactly three arguments. "inspect X
  // --json" has three arguments but args[1] is not --json, so RequireArgs fails it.
  const bool asJson = args.size() == 3 && args[1] == "--json";
  if (!asJson) RequireArgs(args, 2, "inspect [--json] INSTALLER");
  const std::string listing = asJson ? InspectJson(args[2]) : InspectText(args[1]);
  // fwrite writes the listing's full byte count rather than printing it as a C string.
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  return kExitOk;
}

int Verify(const TArgs& args) {
  RequireArgs(args, 2, "verify INSTALLER");
  std::printf("%s\n", VerifyInstaller(args[1]).c_str());
  return kExitOk;
}

int Extract(const TArgs& args) {
  RequireArgs(args, 3, "extract INSTALLER FOLDER");
  // Targets are stored in Windows-1252 and converted to UTF-8 for printing, padded to 40 columns.
  for (const auto& file : ExtractInstaller(args[1], args[2]))
    std::printf("%-40s -> %s (%lld bytes)\n", Utf8FromAnsi(file.target).c_str(), file.path.generic_string().c_str(),
                static_cast<long long>(file.size));
  return kExitOk;
}

int Help(const TArgs&) {
  std::fputs(kHelp, stdout);
  return kExitOk;
}

struct TCommand {
  const char* name;
  int (*run)(const TArgs&);
};

// Help is reachable under three names.
constexpr TCommand kCommands[] = {
    {"build", Build}, {"inspect", Inspect}, {"verify", Verify}, {"extract", Extract},
    {"help", Help},   {"--help", Help},     {"-h", Help},
};

// The first exact name match wins. The handler receives the whole argument vector, command name
// included, which is why RequireArgs counts it.
int Run(const TArgs& args) {
  if (args.empty()) Usage("no command given");
  for (const auto& command : kCommands)
    if (args[0] == command.name) return command.run(args);
  // Usage throws, so control never reaches the end of Run.
  Usage("unknown command \"" + args[0] + "\"");
}

}  // namespace

}  // namespace orv::tool

int main(int argc, char** argv) {
  using namespace orv::tool;
  try {
    // argv + 1 skips the program name.
    return Run(TArgs(argv + 1, argv + argc));
  } catch (const TToolError& error) {
    std::fprintf(stderr, "pkgtool: %s\n", error.what());
    return error.Code();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pkgtool: %s\n", error.what());
    return kExitUsage;
  }
}
