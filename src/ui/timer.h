// A timer of a form: its handler runs on the user-interface thread, between
// messages, every interval while it is enabled.
#pragma once

#include <functional>

namespace orv::ui {

class TForm;

class TTimer {
 public:
  TTimer(TForm& form, int id) : form_(form), id_(id) {}
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int Id() const { return id_; }
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned milliseconds);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  std::function<void()> onTimer;

 private:
  void Changed();

  TForm& form_;
  int id_;
  unsigned interval_ = 1000;
  bool enabled_ = false;
};

}  // namespace orv::ui
