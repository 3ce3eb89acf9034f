// A file entry of the setup record (target, overwrite mode, time, uninstall
// flag, attributes) and the decision whether an existing target is replaced.
#pragma once

#include <cstdint>
#include <string>

#include "os/os.h"
#include "format/setup_record.h"

namespace orv {

enum TOverwriteMode : int32_t { kKeepExisting = 0, kAlwaysReplace = 1, kReplaceOlder = 2 };

struct TFileEntry {
  std::string target;  // as stored, with folder macros
  int32_t mode = kKeepExisting;
  os::TFileTime time = 0;
  bool uninstall = false;  // listed for the uninstaller
  uint32_t attributes = 0;
};

TFileEntry ReadFileEntry(const TEntryList& files, int32_t index);

// A signed decimal 64-bit number as the record stores file times: optional
// sign, digits up to the first other character, wrapping; 0 without digits.
int64_t ReadInteger64(const std::string& text);

// A file time as calendar fields in UTC, down to the millisecond; a time
// before 1601 reads as all zeros.
struct TCalendarTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  auto operator<=>(const TCalendarTime&) const = default;
};
TCalendarTime CalendarTimeOf(os::TFileTime time);

enum class TReplaceDecision {
  WriteNew,           // no file there
  Replace,            // always replace
  ReplaceOlder,       // the package's file is newer
  ReplaceUnreadable,  // the existing file's time cannot be read
  KeepExisting,       // keep an existing file
  KeepNotNewer,       // the package's file is not newer
  KeepUnknownMode,    // a mode this program does not know keeps the file
};
bool Writes(TReplaceDecision decision);
const char* Describe(TReplaceDecision decision);

// Whether the entry's file goes to the target, an expanded path; existing
// receives what the target is now (its attributes, or kNoAttributes). Times
// are compared as calendar times to the millisecond, as the package was built.
TReplaceDecision DecideReplace(os::TFileSystem& files, const std::string& target, int32_t mode,
                               os::TFileTime time, uint32_t& existing);

}  // namespace orv
