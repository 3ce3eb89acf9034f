// Writes an installed file without ever leaving half of it behind: the
// content goes to a temporary file in the target's folder, which replaces the
// target in one move only once it is complete. Until then, and after any
// failure, the old file stands as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/os.h"

namespace orv {

enum class TWriteOutcome {
  Installed,
  NotCreated,        // the temporary file could not be created
  NotWritten,        // writing failed, for example on a full disk
  NotReplaced,       // the target could not be replaced (locked, a folder)
  TimesNotSet,       // installed, but its times could not be set
  AttributesNotSet,  // installed, but its attributes could not be set
};
// True when the target holds the new content.
bool InPlace(TWriteOutcome outcome);
const char* Describe(TWriteOutcome outcome);

class TTargetWriter {
 public:
  TTargetWriter(os::TFileSystem& files, std::string target)
      : files_(files), target_(std::move(target)) {}
  // Removes the temporary file unless it became the target.
  ~TTargetWriter() { Abandon(); }
  TTargetWriter(const TTargetWriter&) = delete;
  TTargetWriter& operator=(const TTargetWriter&) = delete;

  // Creates the temporary file with the attributes the file is to have;
  // the target's folder must exist.
  bool Begin(uint32_t attributes);
  // Appends to the content; after the first failure nothing more is written.
  // The content reaches the file in large pieces: every write call costs
  // the system far more than the bytes it carries.
  void Write(const void* data, size_t size);
  // Gives the finished content its times, moves it over the target (a
  // read-only target is made writable first, and stays read-only when it
  // cannot be replaced) and sets the attributes that could not be given at
  // creation. existing is what the target was before: its attributes, or
  // kNoAttributes.
  TWriteOutcome Finish(os::TFileTime time, uint32_t existing);
  // Drops the temporary file; the target is left as it was.
  void Abandon();

  const std::string& TemporaryPath() const { return temporary_; }

 private:
  bool ReplaceTarget(uint32_t existing);
  void Flush();

  os::TFileSystem& files_;
  std::string target_;
  std::string temporary_;
  std::unique_ptr<os::TNewFile> stream_;
  uint32_t attributes_ = 0;
  std::vector<uint8_t> pending_;
  bool failed_ = false;
};

}  // namespace orv
