// One JSON object per output line: how the driver reports to the Python tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace orv::drive {

class TJsonLine {
 public:
  TJsonLine& Add(const char* key, const std::string& value) {
    Key(key);
    text_ += Quoted(value);
    return *this;
  }
  TJsonLine& Add(const char* key, const char* value) { return Add(key, std::string(value)); }
  TJsonLine& Add(const char* key, int64_t value) {
    Key(key);
    text_ += std::to_string(value);
    return *this;
  }
  TJsonLine& Add(const char* key, bool value) {
    Key(key);
    text_ += value ? "true" : "false";
    return *this;
  }
  TJsonLine& AddRaw(const char* key, const std::string& json) {
    Key(key);
    text_ += json;
    return *this;
  }
  std::string Text() const { return "{" + text_ + "}"; }
  void Print() {
    std::printf("%s\n", Text().c_str());
    std::fflush(stdout);
  }

  // Texts are 8-bit ANSI; bytes above 127 are passed as \u00XX (their Latin-1
  // reading), which keeps every line valid JSON whatever the code page.
  static std::string Quoted(const std::string& value) {
    std::string out = "\"";
    for (unsigned char c : value) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20 || c >= 0x7F) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        out += escaped;
      } else {
        out += static_cast<char>(c);
      }
    }
    return out + "\"";
  }

 private:
  void Key(const char* key) {
    if (!text_.empty()) text_ += ',';
    text_ += Quoted(key) + ':';
  }
  std::string text_;
};

}  // namespace orv::drive
