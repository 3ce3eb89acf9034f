// The install log ("/LOG=path"): plain-text lines with a time stamp, one per
// event, for deployment engineers. Off unless asked for, and then a single
// branch per event: no file and no text is made.
#pragma once

#include <concepts>
#include <memory>
#include <string>

#include "base/stream.h"

namespace orv {

struct TLocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Where the log's time stamps come from: the system's clock, or a test's.
class TClock {
 public:
  virtual ~TClock() = default;
  virtual TLocalTime LocalTime() = 0;
};

class TInstallLog {
 public:
  // Starts the log in a stream just made for it (an existing file of that
  // name replaced); false when there is none, and the setup then runs without
  // a log.
  bool Open(std::unique_ptr<TStream> stream, TClock& clock);
  // Ends the log; every line written so far is in the file.
  void Close() { stream_.reset(); }
  bool On() const { return stream_ != nullptr; }

  // Writes one line made of the parts (texts and numbers). Nothing is built
  // when the log is off.
  template <class... TParts>
  void Write(const TParts&... parts) {
    if (!stream_) return;
    std::string line;
    (Append(line, parts), ...);
    WriteLine(line);
  }

 private:
  static void Append(std::string& line, const std::string& text) { line += text; }
  static void Append(std::string& line, const char* text) { line += text; }
  static void Append(std::string& line, char c) { line += c; }
  static void Append(std::string& line, bool flag) { line += flag ? "yes" : "no"; }
  template <std::integral T>
  static void Append(std::string& line, T number) { line += std::to_string(number); }
  void WriteLine(const std::string& text);

  std::unique_ptr<TStream> stream_;
  TClock* clock_ = nullptr;
};

// A text as it appears in the log: in double quotes, with control characters
// shown as \xNN so that one event stays one line.
std::string Quoted(const std::string& text);

}  // namespace orv
