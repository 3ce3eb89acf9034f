/*
 * Converts between FILETIME tick counts and three other forms: signed decimal text, ISO 8601 UTC
 * text and the host file clock. ISO parsing reads fixed-width fields in a strict order, checks
 * their ranges, and turns the date into days since 1970, which are then shifted to 1601.
 * Formatting reverses this with floor division, so negative times still give a valid date. Host
 * times go through the system clock, with its 1970 count moved to 1601 by a fixed tick offset.
 */
#include "file_time.h"

#include <chrono>
#include <cstdio>
#include <limits>

namespace orv::tool {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's
// days_from_civil).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February are counted as months of the year before; e.g. (1970, 1, 1) gives 0 and
  // (1970, 3, 1) gives 59.
  y -= m <= 2;
  // Rounds toward negative infinity for years below 0, which plain division does not.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct TCivil {
  int64_t year, month, day;
};

// The inverse of DaysFromCivil: day 0 is 1970-01-01 and negative days fall before it.
TCivil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  // Adds one to the year for January and February, undoing the shift of months.
  return {yoe + era * 400 + (m <= 2), m, d};
}

int DaysInMonth(int64_t year, int64_t month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 1900 is not a leap year, 2000 is.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // month must already be 1..12; FileTimeFromIso checks that before the call in its condition.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads exactly count digits at position i.
bool ReadDigits(const std::string& text, size_t& i, int count, int64_t& value) {
  value = 0;
  for (int k = 0; k < count; ++k, ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    // No sign or spaces are accepted, and i stays past the digits read even when it fails partway.
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool Expect(const std::string& text, size_t& i, char c) {
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

// The optional ".fraction" part, in ticks.
bool ReadFraction(const std::string& text, size_t& i, int64_t& ticks) {
  ticks = 0;
  // No dot means no fraction, which succeeds.
  if (i >= text.size() || text[i] != '.') return true;
  ++i;
  int digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    // An eighth digit fails rather than being rounded.
    if (digits >= 7) return false;
    ticks = ticks * 10 + (text[i] - '0');
  }
  // Scales to ticks: ".5" gives 5000000, and ".1234567" stays 1234567.
  for (int k = digits; k < 7; ++k) ticks *= 10;
  // A dot with no digits after it fails.
  return digits > 0;
}

}  // namespace

std::optional<int64_t> ParseFileTime(const std::string& text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  // At most 19 digits after the sign, so value cannot wrap in 64 unsigned bits; an empty text or a
  // lone "-" fails.
  if (i >= text.size() || text.size() - i > 19) return std::nullopt;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  // Rejects magnitudes above the int64 maximum, which also rejects the int64 minimum, whose
  // magnitude is one more.
  if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

std::optional<int64_t> FileTimeFromIso(const std::string& iso) {
  size_t i = 0;
  int64_t year, month, day, hour, minute, second, fraction;
  // The whole text must match: no offset other than Z, no spaces, nothing trailing.
  const bool ok = ReadDigits(iso, i, 4, year) && Expect(iso, i, '-') && ReadDigits(iso, i, 2, month) &&
                  Expect(iso, i, '-') && ReadDigits(iso, i, 2, day) && Expect(iso, i, 'T') &&
                  ReadDigits(iso, i, 2, hour) && Expect(iso, i, ':') && ReadDigits(iso, i, 2, minute) &&
                  Expect(iso, i, ':') && ReadDigits(iso, i, 2, second) && ReadFraction(iso, i, fraction) &&
                  Expect(iso, i, 'Z') && i == iso.size();
  // Years before 1601 are refused, so results are never negative; second 60 is refused as well.
  if (!ok || year < 1601 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  // e.g. 1970-01-01T00:00:00Z gives 134774 days times 864000000000 ticks, which is
  // 116444736000000000.
  const int64_t days = DaysFromCivil(year, month, day) + kUnixEpochDays;
  return days * kTicksPerDay + ((hour * 60 + minute) * 60 + second) * kTicksPerSecond + fraction;
}

std::string IsoFromFileTime(int64_t fileTime) {
  int64_t days = fileTime / kTicksPerDay;
  int64_t rest = fileTime % kTicksPerDay;
  // Floor division: -1 gives day -1 and rest kTicksPerDay - 1, printed as
  // 1600-12-31T23:59:59.9999999Z.
  if (rest < 0) rest += kTicksPerDay, --days;
  const TCivil date = CivilFromDays(days - kUnixEpochDays);
  const int64_t seconds = rest / kTicksPerSecond;
  char text[64];
  // %04lld pads but never truncates, so years past 9999 print with more digits.
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%07lldZ",
                static_cast<long long>(date.year), static_cast<long long>(date.month),
                static_cast<long long>(date.day), static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                static_cast<long long>(rest % kTicksPerSecond));
  return text;
}

namespace {

using TTicks = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;
// The Unix epoch as a FILETIME, used to shift counts between the two epochs.
constexpr int64_t kUnixEpochTicks = kUnixEpochDays * kTicksPerDay;

}  // namespace

std::optional<int64_t> HostFileTime(const std::filesystem::path& path) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  // Converted to system time, whose epoch is 1970, then counted in ticks and shifted to 1601.
  const auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration_cast<TTicks>(system.time_since_epoch()).count() + kUnixEpochTicks;
}

bool SetHostFileTime(const std::filesystem::path& path, int64_t fileTime) {
  // The host clock counts nanoseconds in 64 bits: about 292 years either side
  // of 1970. Times beyond that are left unset rather than wrapped.
  constexpr int64_t kReach = int64_t{290} * 365 * kTicksPerDay;
  // 290 years of 365 days stays a margin inside the host clock's reach.
  if (fileTime < kUnixEpochTicks - kReach || fileTime > kUnixEpochTicks + kReach) return false;
  const int64_t sinceUnix = fileTime - kUnixEpochTicks;
  const std::chrono::sys_time<TTicks> system{TTicks{sinceUnix}};
  const auto time = std::chrono::file_clock::from_sys(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
  std::error_code error;
  std::filesystem::last_write_time(path, time, error);
  return !error;
}

}  // namespace orv::tool
