/*
 * Builds the ready page's plain text from TSummaryChoices. The destination heading and folder
 * always come first. The start-menu section follows when it applies, and the shortcuts section
 * last, each one after a blank line.
 */
#include "wizard/ready_summary.h"

namespace orv {

namespace {

constexpr const char* kIndent = "    ";
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kGap = "\r\n\r\n";

// Messages of the summary's headings and of the shortcut check boxes.
constexpr int kDestinationHeading = 43;
constexpr int kStartMenuHeading = 44;
constexpr int kShortcutsHeading = 45;
constexpr int kDesktopCaption = 31;
constexpr int kStartMenuCaption = 32;
constexpr int kQuickLaunchCaption = 33;

// The checked and visible shortcut boxes, one a line; the last without a
// line end.
std::string ShortcutLines(const TMessages& messages, const TSummaryChoices& choices) {
  std::string lines;
  // A box counts only when it is both checked and visible, so a checked box the package does not
  // offer is left out.
  if (choices.desktop.checked && choices.desktop.visible)
    lines += kIndent + messages.Message(kDesktopCaption) + kLineEnd;
  if (choices.startMenu.checked && choices.startMenu.visible)
    lines += kIndent + messages.Message(kStartMenuCaption) + kLineEnd;
  if (choices.quickLaunch.checked && choices.quickLaunch.visible)
    lines += kIndent + messages.Message(kQuickLaunchCaption);
  return lines;
}

}  // namespace

std::string ReadySummary(const TMessages& messages, const TSummaryChoices& choices) {
  std::string text = messages.Message(kDestinationHeading) + kIndent + choices.destination;
  // Needs the package's start-menu shortcuts and an unticked no-shortcuts box.
  if (choices.startMenuShortcuts && !choices.noShortcuts)
    text += kGap + messages.Message(kStartMenuHeading) + kIndent + choices.startMenuFolder;
  const std::string shortcuts = choices.shortcutOptions ? ShortcutLines(messages, choices) : std::string();
  // When no box qualifies the lines are empty, so the shortcuts heading is left out too.
  if (!shortcuts.empty()) text += kGap + messages.Message(kShortcutsHeading) + shortcuts;
  return text;
}

}  // namespace orv
