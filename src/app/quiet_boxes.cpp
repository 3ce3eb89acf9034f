/*
 * Answers each message box at once from its button flags instead of showing it, and writes the box
 * and the answer taken to the install log once a log is set.
 */
#include "app/quiet_boxes.h"

namespace orv {

namespace {

// The low four bits of the flags pick the buttons a box offers.
constexpr unsigned kButtonsMask = 0xF;

const char* AnswerName(int answer) {
  switch (answer) {
    case os::kIdOk: return "OK";
    case os::kIdCancel: return "Cancel";
    case os::kIdYes: return "Yes";
    case os::kIdNo: return "No";
  }
  return "?";
}

}  // namespace

int UnattendedAnswer(unsigned flags) {
  switch (flags & kButtonsMask) {
    case os::kMbOkCancel: return os::kIdCancel;
    case os::kMbYesNo: return os::kIdNo;
    default: return os::kIdOk;
  }
}

int TQuietBoxes::MessageBox(os::TWindow, const std::string& text, const std::string& caption, unsigned flags) {
  const int answer = UnattendedAnswer(flags);
  if (log_) log_->Write("message box not shown: ", Quoted(caption), ": ", Quoted(text), "; answered ", AnswerName(answer));
  return answer;
}

}  // namespace orv
