/*
 * Takes the uninstaller from its command line to its exit code. The switches are split and parsed,
 * the log file is opened only when /LOG names one, and the uninstall information is loaded from
 * the running program's own bytes. The removal then runs here when silent or without a UI backend,
 * or through RunInteractiveUninstall otherwise. Each way out, including damaged information, hands
 * the exit code to the host's ReleaseInstalledProgram before returning.
 */
#include "uninstall/uninstall_program.h"

#include "base/exit_codes.h"
#include "base/install_log.h"
#include "base/text.h"
#include "uninstall/removal_run.h"
#include "uninstall/uninstall_source.h"
#include "uninstall/uninstall_interactive.h"

namespace orv {

namespace {

// Splits on spaces and tabs outside quotes and drops the quote characters. Because a quote sets
// any, "" yields an empty argument: a "b c" "" gives a, b c and an empty string.
std::vector<std::string> Arguments(const std::string& commandLine) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false, any = false;
  for (char c : commandLine) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) out.push_back(current);
  return out;
}

constexpr const char* kCaption = "Uninstall";

}  // namespace

TUninstallOptions ParseUninstallOptions(const std::string& commandLine) {
  TUninstallOptions options;
  const auto arguments = Arguments(commandLine);
  // Starts at 1 to skip the program's own name.
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string upper = UpperAscii(arguments[i]);
    if (upper == "/S") options.silent = true;
    else if (upper.rfind("/LOG=", 0) == 0) options.logFile = arguments[i].substr(5);
  }
  return options;
}

int RunUninstall(os::TOs os, os::TRemoval& removal, ui::TBackend* ui, TUninstallHost& host) {
  const TUninstallOptions options = ParseUninstallOptions(os.process.CommandLine());
  TInstallLog log;
  if (!options.logFile.empty()) log.Open(os.files.Open(options.logFile, os::TOpenMode::Create), os.system);
  log.Write("command line: ", Quoted(os.process.CommandLine()));
  const std::string program = host.InstalledProgram();
  TUninstallSource source;
  std::string problem;
  // It starts as a failure, so when the running program cannot be opened the failure branch runs
  // with the problem text set just below.
  TSourceResult loaded = TSourceResult::TrailerDamaged;
  if (auto running = host.OpenRunningProgram()) loaded = LoadUninstallSource(os.files, *running, program, source, problem);
  else problem = "the uninstaller's own file could not be read";
  if (loaded != TSourceResult::Loaded) {
    log.Write("uninstall information: ", problem, "; nothing removed");
    // In a silent run the problem goes only to the install log.
    if (!options.silent)
      os.process.MessageBox(os.process.ApplicationWindow(),
                            "The program cannot be uninstalled: " + problem + ". Nothing was removed.", kCaption,
                            os::kMbOk | os::kMbIconError);
    host.ReleaseInstalledProgram(kExitCorrupt);
    return kExitCorrupt;
  }
  log.Write("uninstall log: ", Quoted(source.logPath), ", installation folder ", Quoted(source.installFolder));
  // Without a UI backend the run is silent even when /S was not given.
  if (options.silent || !ui) {
    TRemover remover(os, removal, log, source.log, source.installFolder, program, source.logPath, nullptr);
    remover.RemoveAll();
    const int code = remover.Outcome().failures ? kExitItemsFailed : kExitFinished;
    host.ReleaseInstalledProgram(code);
    remover.RemoveOwnFiles();
    log.Write("exit code ", code);
    return code;
  }
  const int code = RunInteractiveUninstall(os, removal, *ui, log, source, program, host);
  log.Write("exit code ", code);
  return code;
}

}  // namespace orv
