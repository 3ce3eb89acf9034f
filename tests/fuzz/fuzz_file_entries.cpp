// Fuzzes the file entries and their times: an entry's five texts read as the
// extraction reads them, its time turned into calendar fields, and the
// replace decision against an existing file of another time. The calendar
// must be exact to the millisecond: it decides whether a file is replaced.
#include <cstdint>
#include <string>

#include "engine/file_entry.h"
#include "format/entry_fields.h"
#include "fuzz_common.h"
#include "os/sim/sim.h"

namespace orv {
namespace {


constexpr int64_t kTicksPerMillisecond = 10000;

// Days from 1 January 1601 to the given date, counted day by day through
// whole years: slow, but plainly right.
int64_t DaysTo(const TCalendarTime& c) {
  auto leap = [](int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // Whole 400-year eras first (146097 days each), then single years.
  int64_t year = 1601, days = 0;
  days += (c.year - year) / 400 * 146097;
  year += (c.year - year) / 400 * 400;
  for (; year < c.year; ++year) days += leap(year) ? 366 : 365;
  days += kBefore[c.month - 1] + (c.month > 2 && leap(c.year) ? 1 : 0) + c.day - 1;
  return days;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The fields lie in their ranges and add up to the time again, to the
// millisecond; a time before 1601 is all zeros.
void CheckCalendar(os::TFileTime time) {
  const TCalendarTime c = CalendarTimeOf(time);
  if (time < 0) {
    FUZZ_REQUIRE(c == TCalendarTime{});
    return;
  }
  FUZZ_REQUIRE(c.year >= 1601 && c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= DaysInMonth(c.year, c.month));
  FUZZ_REQUIRE(c.hour >= 0 && c.hour < 24 && c.minute >= 0 && c.minute < 60 && c.second >= 0 && c.second < 60);
  FUZZ_REQUIRE(c.millisecond >= 0 && c.millisecond < 1000);
  const int64_t ms = ((DaysTo(c) * 24 + c.hour) * 60 + c.minute) * 60000 + c.second * 1000 + c.millisecond;
  FUZZ_REQUIRE(ms == time / kTicksPerMillisecond);
}

// A file system that answers only what the replace decision asks: a file's
// attributes and its last write time, straight from the input.
class TAnsweringFiles : public sim::TSimFileSystem {
 public:
  TAnsweringFiles() : TSimFileSystem("/nonexistent-orv-fuzz") {}
  uint32_t Attributes(const std::string&) override { return attributes; }
  bool LastWriteTime(const std::string&, os::TFileTime& time) override {
    time = lastWrite;
    return readable;
  }
  uint32_t attributes = os::kNoAttributes;
  os::TFileTime lastWrite = 0;
  bool readable = true;
};

std::string TimeText(FuzzedDataProvider& input) {
  // Mostly numbers, so that the time reaches the calendar in every range.
  if (input.ConsumeBool()) return std::to_string(input.ConsumeIntegral<int64_t>());
  return fuzz::TakeText(input, 40);
}

}  // namespace
}  // namespace orv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  FuzzedDataProvider input(data, size);
  namespace f = field::file;
  TEntryList list(f::Count, 1);
  list.Texts() = {fuzz::TakeText(input), fuzz::TakeText(input, 12), TimeText(input), fuzz::TakeText(input, 12),
                  fuzz::TakeText(input, 12)};
  if (input.ConsumeBool()) list.Texts().resize(input.ConsumeIntegralInRange<size_t>(0, f::Count));
  const TFileEntry entry = ReadFileEntry(list, 0);
  FUZZ_REQUIRE(entry.target == list.Text(0, f::Target));
  FUZZ_REQUIRE(entry.time == ReadInteger64(list.Text(0, f::Time)));

  TAnsweringFiles files;
  files.attributes = input.ConsumeBool() ? os::kNoAttributes : input.ConsumeIntegral<uint32_t>();
  files.lastWrite = input.ConsumeIntegral<int64_t>();
  files.readable = input.ConsumeBool();
  CheckCalendar(entry.time);
  CheckCalendar(files.lastWrite);
  // Calendar order is the order of the times to the millisecond.
  if (entry.time >= 0 && files.lastWrite >= 0) {
    FUZZ_REQUIRE((CalendarTimeOf(entry.time) > CalendarTimeOf(files.lastWrite)) ==
            (entry.time / kTicksPerMillisecond > files.lastWrite / kTicksPerMillisecond));
  }
  uint32_t existing = 0;
  const TReplaceDecision decision = DecideReplace(files, entry.target, entry.mode, entry.time, existing);
  FUZZ_REQUIRE(existing == files.attributes);
  FUZZ_REQUIRE(*Describe(decision) != '\0');
  // A file is kept only where one exists; a file that exists is replaced
  // only by the modes that say so.
  if (files.attributes == os::kNoAttributes || (files.attributes & os::kAttributeDirectory))
    FUZZ_REQUIRE(decision == TReplaceDecision::WriteNew);
  else if (Writes(decision))
    FUZZ_REQUIRE(entry.mode == kAlwaysReplace || entry.mode == kReplaceOlder);
  return 0;
}
