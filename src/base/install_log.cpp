#include "base/install_log.h"

#include <cstdio>

namespace orv {

bool TInstallLog::Open(std::unique_ptr<TStream> stream, TClock& clock) {
  stream_ = std::move(stream);
  clock_ = &clock;
  return stream_ != nullptr;
}

void TInstallLog::WriteLine(const std::string& text) {
  const TLocalTime t = clock_->LocalTime();
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d  ", t.year, t.month,
                t.day, t.hour, t.minute, t.second, t.millisecond);
  const std::string line = stamp + text + "\r\n";
  // A log that can no longer be written is given up rather than left half
  // written line by line.
  if (stream_->Write(line.data(), static_cast<int64_t>(line.size())) !=
      static_cast<int64_t>(line.size()))
    stream_.reset();
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace orv
