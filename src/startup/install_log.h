// The install log ("/LOG=path"): plain-text lines with a time stamp, one per
// event, for deployment engineers. Off unless asked for, and then a single
// branch per event: no file and no text is made.
#pragma once

#include <concepts>
#include <memory>
#include <string>

#include "os/os.h"
#include "package/stream.h"

namespace orv {

class TInstallLog {
 public:
  // Starts the log in a new file (an existing one is replaced); false when the
  // file cannot be created, and the setup then runs without a log.
  bool Open(os::TFileSystem& files, os::TSystem& clock, const std::string& path);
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
  os::TSystem* clock_ = nullptr;
};

// A text as it appears in the log: in double quotes, with control characters
// shown as \xNN so that one event stays one line.
std::string Quoted(const std::string& text);

}  // namespace orv
