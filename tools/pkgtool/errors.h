// The tool's exit codes and the one error type that carries a message and the
// code to end with; main turns every error into a line on stderr and that code.
#pragma once

#include <stdexcept>
#include <string>

namespace orv::tool {

enum TExitCode : int {
  kExitOk = 0,
  kExitUsage = 1,    // bad command line, bad manifest, unreadable input, unwritable output
  kExitDamaged = 2,  // the installer (or one of its disk files) is damaged or incomplete
};

class TToolError : public std::runtime_error {
 public:
  TToolError(TExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
  TExitCode Code() const { return code_; }

 private:
  TExitCode code_;
};

// A manifest mistake, named by the path of the field in the manifest
// ("files[2].time", "settings.67").
class TManifestError : public TToolError {
 public:
  TManifestError(const std::string& field, const std::string& message)
      : TToolError(kExitUsage, field + ": " + message), field_(field) {}
  const std::string& Field() const { return field_; }

 private:
  std::string field_;
};

// The installer is damaged: exit code 2.
inline TToolError Damaged(const std::string& message) { return TToolError(kExitDamaged, message); }

}  // namespace orv::tool
