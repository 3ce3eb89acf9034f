// The bit-flip campaign over the example installer: for every byte of the
// package appended to the setup program, one bit of it flipped, the setup
// program's own start-up and silent installation run on a fresh simulated
// machine. Every flip must either install exactly what the intact package
// installs, or end with exit code 2 before the machine changed at all.
//
// Usage: orv_bitflip [--stride N] [--first OFFSET] [--count N] [--verbose] [--show-log]
//   --stride N     flips every Nth byte of the package (default 1: all of them)
//   --first OFFSET the first package offset flipped (default 0)
//   --count N      flips at most N bytes
//   --verbose      prints each flip of the third kind as it is found
//   --show-log     prints the install log of the intact package's run first
// Prints the counts of each outcome and the offsets of the flips that ended
// otherwise; exits 1 when there are any, 2 on a bad command line or when the
// intact package does not install.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/startup.h"
#include "base/exit_codes.h"
#include "builder.h"
#include "manifest.h"
#include "os/sim/sim.h"
#include "ui/headless/headless_backend.h"

namespace orv::bitflip {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

struct TMachine : sim::TSimMachine {
  ui::headless::THeadlessBackend ui;
};

// Everything a run can change on the machine, in a form that compares.
struct TSnapshot {
  int exitCode = -1;
  std::map<std::string, std::string> files;  // host path below the root -> what the file is
  std::vector<std::string> registry;         // one line per value, sorted
  std::vector<std::string> changes;          // system changes, in order
  std::vector<std::string> messageBoxes;
  bool operator==(const TSnapshot&) const = default;
};

std::string Hex(const TBytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// The Windows path a host path below the root stands for.
std::string WindowsPath(const fs::path& relative) {
  std::string path;
  bool first = true;
  for (const auto& part : relative) {
    if (first) {
      path = part == "UNC" ? "\\" : part.string() + ":";
      first = false;
    } else {
      path += "\\" + part.string();
    }
  }
  return path;
}

// Files by content, attributes and the creation time the run set (the host
// cannot hold the creation time, so the simulation keeps it: it is the
// package's time for an extracted file, and 0 for a file the run only wrote).
// The setup program itself is the flipped input: a run compares it with what
// was placed instead.
void SnapshotFiles(TMachine& machine, TSnapshot& snapshot) {
  const fs::path program = machine.files.HostPath(machine.files.modulePath);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(machine.root, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->path() == program) continue;
    const fs::path relative = fs::relative(it->path(), machine.root);
    if (it->is_directory()) {
      snapshot.files[relative.string()] = "folder";
      continue;
    }
    const std::string windows = WindowsPath(relative);
    std::ifstream in(it->path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    snapshot.files[relative.string()] = "attributes " + std::to_string(machine.files.Attributes(windows)) +
                                        ", created " + std::to_string(machine.files.CreationTime(windows)) +
                                        ", content " + content;
  }
}

void SnapshotKey(os::TRegistry& registry, os::TRegRoot root, const std::string& path,
                 std::vector<std::string>& lines) {
  auto key = registry.OpenForReading(root, path);
  if (!key) return;
  const std::string name = std::to_string(root) + "\\" + path;
  lines.push_back(name + " (key)");
  for (const auto& value : key->ValueNames()) {
    os::TRegValue data;
    const bool read = key->QueryValue(value, data);
    lines.push_back(name + " [" + value + "] " +
                    (read ? std::to_string(static_cast<int>(data.type)) + " " + Hex(data.data) : "unreadable"));
  }
  for (const auto& sub : key->SubkeyNames()) SnapshotKey(registry, root, path.empty() ? sub : path + "\\" + sub, lines);
}

void SnapshotRegistry(TMachine& machine, TSnapshot& snapshot) {
  for (os::TRegRoot root = os::kRegRootBase; os::IsPredefinedRoot(root); ++root)
    SnapshotKey(machine.registry, root, "", snapshot.registry);
  std::sort(snapshot.registry.begin(), snapshot.registry.end());
}

void SnapshotChanges(TMachine& machine, TSnapshot& snapshot) {
  for (const auto& event : machine.changes.events) snapshot.changes.push_back(event);
  for (const auto& link : machine.changes.links) {
    const os::TShellLink& l = link.link;
    snapshot.changes.push_back("link " + link.path + " -> " + l.target + " " + l.arguments + " | " + l.description +
                               " | " + l.workingFolder + " | " + l.iconFile + "," + std::to_string(l.iconIndex));
  }
  for (const auto& launched : machine.process.launched) snapshot.changes.push_back("WinExec " + launched);
  for (const auto& run : machine.changes.executions)
    snapshot.changes.push_back("execute " + run.request.file + " " + run.request.parameters);
  for (const auto& box : machine.process.messageBoxes) snapshot.messageBoxes.push_back(box.caption + ": " + box.text);
}

TSnapshot Snapshot(TMachine& machine, int exitCode) {
  TSnapshot snapshot;
  snapshot.exitCode = exitCode;
  SnapshotFiles(machine, snapshot);
  SnapshotRegistry(machine, snapshot);
  SnapshotChanges(machine, snapshot);
  return snapshot;
}

// A change is anything but reading an INI value.
bool ChangedNothing(const TSnapshot& run, const TSnapshot& pristine) {
  if (run.files != pristine.files || run.registry != pristine.registry) return false;
  return std::all_of(run.changes.begin(), run.changes.end(),
                     [](const std::string& c) { return c.rfind("GetPrivateProfileString ", 0) == 0; });
}

struct TRun {
  TSnapshot before, after;
};

constexpr const char* kLogPath = "C:\\install.log";

// The setup program with its package on a fresh machine, started silently;
// with the install log on, log receives it.
TRun RunInstaller(const TBytes& installer, std::string* log = nullptr) {
  TMachine machine;
  // The example's command runs the system's command processor.
  machine.files.WriteFile(machine.files.systemFolder + "\\cmd.exe", {'M', 'Z'});
  machine.files.WriteFile(machine.files.modulePath, installer);
  machine.process.commandLine = "\"C:\\Downloads\\setup.exe\" /S";
  if (log) machine.process.commandLine += std::string(" /LOG=") + kLogPath;
  TRun run;
  run.before = Snapshot(machine, -1);
  int code = -1;
  try {
    RunSetup(machine.Os(), machine.ui);
  } catch (const os::TProcessEnded& end) {
    code = end.code;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "exception: %s\n", error.what());
    code = -2;
  }
  run.after = Snapshot(machine, code);
  if (machine.files.ReadFile(machine.files.modulePath) != installer) run.after.changes.push_back("setup program changed");
  if (log) {
    const TBytes bytes = machine.files.ReadFile(kLogPath);
    log->assign(bytes.begin(), bytes.end());
  }
  return run;
}

TBytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The example installer as the package tool builds it, over a stand-in for
// the setup program (only the package behind it is flipped).
TBytes BuildExample(size_t& packageStart) {
  const fs::path folder = fs::temp_directory_path() / ("orv-bitflip-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  TBytes stub(1024);
  uint32_t state = 99;
  for (auto& byte : stub) byte = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  {
    std::ofstream out(folder / "stub.exe", std::ios::binary);
    out.write(reinterpret_cast<const char*>(stub.data()), static_cast<std::streamsize>(stub.size()));
  }
  const auto result = tool::BuildInstaller(tool::LoadManifest(fs::path(ORV_SOURCE_DIR) / "examples/manifest.json"),
                                           folder / "stub.exe", folder / "setup.exe");
  TBytes installer = ReadFile(folder / "setup.exe");
  fs::remove_all(folder);
  if (!result.diskFiles.empty()) throw std::runtime_error("the example has disk files; the campaign flips one file");
  packageStart = stub.size();
  return installer;
}

struct TOptions {
  size_t stride = 1;
  size_t first = 0;
  size_t count = SIZE_MAX;
  bool verbose = false;
  bool showLog = false;
};

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto number = [&](size_t& into) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      const unsigned long long value = std::strtoull(argv[++i], &end, 10);
      if (!end || *end) return false;
      into = static_cast<size_t>(value);
      return true;
    };
    if (arg == "--stride") {
      if (!number(options.stride) || options.stride == 0) return false;
    } else if (arg == "--first") {
      if (!number(options.first)) return false;
    } else if (arg == "--count") {
      if (!number(options.count)) return false;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--show-log") {
      options.showLog = true;
    } else {
      return false;
    }
  }
  return true;
}

// What differs between two snapshots, in a few words, for the report.
std::string Difference(const TSnapshot& a, const TSnapshot& b) {
  std::string text;
  if (a.exitCode != b.exitCode) text += " exit " + std::to_string(b.exitCode) + " (expected " + std::to_string(a.exitCode) + ")";
  for (const auto& [path, what] : b.files) {
    const auto it = a.files.find(path);
    if (it == a.files.end()) text += " new " + path;
    else if (it->second != what) text += " changed " + path;
  }
  for (const auto& [path, what] : a.files)
    if (!b.files.count(path)) text += " missing " + path;
  if (a.registry != b.registry) text += " registry differs";
  if (a.changes != b.changes) text += " system changes differ";
  if (a.messageBoxes != b.messageBoxes) text += " message boxes differ";
  return text;
}

int Main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: orv_bitflip [--stride N] [--first OFFSET] [--count N] [--verbose] [--show-log]\n");
    return 2;
  }
  size_t packageStart = 0;
  const TBytes intact = BuildExample(packageStart);
  const size_t packageSize = intact.size() - packageStart;
  if (options.showLog) {
    std::string log;
    RunInstaller(intact, &log);
    std::printf("%s\n", log.c_str());
  }
  const TRun reference = RunInstaller(intact);
  const int intactCode = reference.after.exitCode;
  if (intactCode != kExitFinished && intactCode != kExitItemsFailed) {
    std::fprintf(stderr, "the intact example ended with %d\n", intactCode);
    return 2;
  }
  std::printf("example installer: %zu bytes, package %zu bytes from offset %zu; intact run ends with %d\n",
              intact.size(), packageSize, packageStart, intactCode);
  std::printf("flipping bit (offset %% 8) of every %zu%s byte from package offset %zu\n", options.stride,
              options.stride == 1 ? "" : "th", options.first);
  std::fflush(stdout);

  size_t flips = 0, same = 0, refused = 0, other = 0;
  std::vector<std::string> others;
  std::vector<size_t> harmless;  // the offsets of the first kind: bytes nothing reads, or reads to the same end
  const auto start = std::chrono::steady_clock::now();
  for (size_t offset = options.first; offset < packageSize && flips < options.count; offset += options.stride) {
    TBytes damaged = intact;
    damaged[packageStart + offset] ^= static_cast<uint8_t>(1u << (offset % 8));
    const TRun run = RunInstaller(damaged);
    ++flips;
    if (run.after == reference.after) {
      ++same;
      harmless.push_back(offset);
    } else if (run.after.exitCode == kExitCorrupt && ChangedNothing(run.after, run.before)) {
      ++refused;
    } else {
      ++other;
      const std::string line = "package offset " + std::to_string(offset) + " (file offset " +
                               std::to_string(packageStart + offset) + ", bit " + std::to_string(offset % 8) +
                               "):" + Difference(reference.after, run.after);
      others.push_back(line);
      if (options.verbose) std::printf("%s\n", line.c_str());
    }
    if (flips % 1000 == 0) {
      std::fprintf(stderr, "%zu flips...\n", flips);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("flips: %zu in %.1f s\n", flips, seconds);
  std::printf("(a) installed exactly what the intact package installs: %zu\n", same);
  if (!harmless.empty() && harmless.size() <= 64) {
    std::printf("    at package offsets");
    for (const size_t offset : harmless) std::printf(" %zu", offset);
    std::printf("\n");
  }
  std::printf("(b) exit 2 before any change:                           %zu\n", refused);
  std::printf("(c) anything else:                                      %zu\n", other);
  for (const auto& line : others) std::printf("  %s\n", line.c_str());
  return other == 0 ? 0 : 1;
}

}  // namespace orv::bitflip

int main(int argc, char** argv) {
  try {
    return orv::bitflip::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orv_bitflip: %s\n", error.what());
    return 2;
  }
}
