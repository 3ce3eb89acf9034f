// The decision whether a file entry's file replaces what its target holds
// now, made by comparing file times as calendar times.
#pragma once

#include <cstdint>
#include <string>

#include "os/os.h"
#include "format/entry_records.h"

namespace orv {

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
