/*
 * Turns file times into UTC calendar fields and uses them, with an entry's overwrite mode, to
 * choose whether the entry's file replaces what is at its target. DecideReplace reads the target's
 * attributes and, in the replace-older mode, its last write time. Writes and Describe turn the
 * chosen decision into whether the file is written and into the text the install log shows.
 */
#include "engine/file_entry.h"

namespace orv {

namespace {

// File times count 100-nanosecond ticks, so 10000 of them make a millisecond. Ticks below a
// millisecond are dropped, so two times that differ only there compare equal.
constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kMillisecondsPerDay = 86400000;

// The civil date of a day counted from 1 January 1601, in the proleptic
// Gregorian calendar that file times use.
void DateOfDay(int64_t day, TCalendarTime& calendar) {
  // Days from 1 March 0000 to 1 January 1601, so that leap days end each
  // 400-year era and the year starts in March.
  const int64_t shifted = day + 584694;
  // Traced for day 0: shifted is 584694, era 4, dayOfEra 306, yearOfEra 0, dayOfYear 306 and
  // monthIndex 10, which gives day 1, month 1 and year 1600 + 1, that is 1 January 1601.
  const int64_t era = shifted / 146097;
  const int64_t dayOfEra = shifted - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 is March
  calendar.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  calendar.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  // January and February belong to the March-based year before, so they get the extra year.
  calendar.year = static_cast<int>(yearOfEra + era * 400 + (calendar.month <= 2 ? 1 : 0));
}

}  // namespace

TCalendarTime CalendarTimeOf(os::TFileTime time) {
  TCalendarTime calendar;
  if (time < 0) return calendar;
  const int64_t milliseconds = time / kTicksPerMillisecond;
  // Both the day count and the time of day come from the whole milliseconds. 15000000 ticks are
  // 1500 ms: day 0, second 1, millisecond 500.
  DateOfDay(milliseconds / kMillisecondsPerDay, calendar);
  int64_t ofDay = milliseconds % kMillisecondsPerDay;
  calendar.millisecond = static_cast<int>(ofDay % 1000);
  ofDay /= 1000;
  calendar.second = static_cast<int>(ofDay % 60);
  ofDay /= 60;
  calendar.minute = static_cast<int>(ofDay % 60);
  calendar.hour = static_cast<int>(ofDay / 60);
  return calendar;
}

bool Writes(TReplaceDecision decision) {
  switch (decision) {
    case TReplaceDecision::WriteNew:
    case TReplaceDecision::Replace:
    case TReplaceDecision::ReplaceOlder:
    case TReplaceDecision::ReplaceUnreadable:
      return true;
    case TReplaceDecision::KeepExisting:
    case TReplaceDecision::KeepNotNewer:
    case TReplaceDecision::KeepUnknownMode:
      return false;
  }
  // Reached only by a value outside the listed decisions, and such a value writes nothing.
  return false;
}

const char* Describe(TReplaceDecision decision) {
  switch (decision) {
    case TReplaceDecision::WriteNew: return "new file";
    case TReplaceDecision::Replace: return "replaces the existing file";
    case TReplaceDecision::ReplaceOlder: return "replaces an older file";
    case TReplaceDecision::ReplaceUnreadable: return "replaces a file whose time cannot be read";
    case TReplaceDecision::KeepExisting: return "kept the existing file";
    case TReplaceDecision::KeepNotNewer: return "kept the existing file, which is not older";
    case TReplaceDecision::KeepUnknownMode: return "kept the existing file (unknown overwrite mode)";
  }
  return "";
}

TReplaceDecision DecideReplace(os::TFileSystem& files, const std::string& target, int32_t mode,
                               os::TFileTime time, uint32_t& existing) {
  // existing is filled before any return, so the caller sees the target's state even when the file
  // is kept.
  existing = files.Attributes(target);
  // A folder of that name is no file: the file is written, and fails there.
  if (existing == os::kNoAttributes || (existing & os::kAttributeDirectory)) return TReplaceDecision::WriteNew;
  switch (mode) {
    case kKeepExisting: return TReplaceDecision::KeepExisting;
    case kAlwaysReplace: return TReplaceDecision::Replace;
    // Only this mode goes on to compare times. Any mode other than these three keeps the file.
    case kReplaceOlder: break;
    default: return TReplaceDecision::KeepUnknownMode;
  }
  os::TFileTime lastWrite = 0;
  if (!files.LastWriteTime(target, lastWrite)) return TReplaceDecision::ReplaceUnreadable;
  // The defaulted comparison orders the fields from year down to millisecond, so equal times keep
  // the existing file.
  return CalendarTimeOf(time) > CalendarTimeOf(lastWrite) ? TReplaceDecision::ReplaceOlder
                                                          : TReplaceDecision::KeepNotNewer;
}

}  // namespace orv
